#ifndef SARVANE_SATELLITE_STATE_H
#define SARVANE_SATELLITE_STATE_H

#include "sarvane.h"

// Position, velocity and clock offset of satellite prn at t (the layout of
// xsat7's state), each given where it is available, and the periodic
// relativistic clock term -2 r.v / c^2 (s) when `relativity` is not null.
// Returns the SARVANE_STATE_* bits (sarvane_c.h) of the parts written;
// the others stay untouched. Where position, velocity and clock are all
// given they are xsat7's answer, bit for bit.
int satelliteState(Sarvane& orbits, int prn, const Gps_Time& t, double state[7], double* relativity);

// Whether the class got its engine: one whose engine could not be
// allocated answers every query with 0.
bool hasEngine(Sarvane& orbits);

#endif
