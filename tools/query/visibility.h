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
//
// `evaluated` counts the satellites that xsat3 serves at t, above the mask
// or not: when it is 0 there are no data at t, which an empty list of rows
// alone would not tell from a sky with nothing above the mask.
struct VisibleSky {
    std::vector<VisibleRow> rows;
    int evaluated = 0;
};
// The rows carry `system`, the system of the handle's directory.
VisibleSky visibleSatellites(SarvaneHandle* orbits, RefusalFinder& reasons, char system,
                             const double receiver[3], const Gps_Time& t, double mask);

// Why no satellite could be evaluated at t: the reason of the first
// satellite (in PRN order) that the file looked for does not simply leave
// out, as a single xsat3 query of it would be told.
RefusalReason emptySkyReason(RefusalFinder& reasons, const Gps_Time& t);

#endif
