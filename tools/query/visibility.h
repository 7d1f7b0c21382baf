#ifndef SARVANE_VISIBILITY_H
#define SARVANE_VISIBILITY_H

#include <vector>

#include "query_output.h"
#include "refusal_reason.h"
#include "sarvane_c.h"

// The satellites (PRN 1 to 64) at or above the elevation mask (degrees) as
// seen from the receiver (m, Earth-fixed) at reception time t, highest
// first (PRN order among equals).
//
// Each satellite's position is xecf3's: the satellite at transmission time,
// Earth-fixed in the frame of reception, for the geometric range from its
// xsat3 position at t standing in for a measured pseudorange. Azimuth,
// elevation and range are lookAngles from the receiver to that position.
// A satellite that xsat3 serves but xecf3 refuses (a flagged clock) is
// listed from its xsat3 position at t, with the reason of the refusal.
std::vector<VisibleRow> visibleSatellites(SarvaneHandle* orbits, RefusalFinder& reasons,
                                          const double receiver[3], const Gps_Time& t, double mask);

#endif
