#ifndef SARVANE_GEOMETRIC_RANGE_H
#define SARVANE_GEOMETRIC_RANGE_H

#include "sarvane_c.h"

// The reception geometry without a measured pseudorange, for n queries
// (PRN, GPS week and seconds of the reception time, receiver X, Y, Z in m
// Earth-fixed, 3 per query): the satellite's xsat3 position at the reception
// time, then xecf3 with the straight-line distance from the receiver to that
// position standing in for the pseudorange.
//
// Outputs, per query: atReception (3 values), the xsat3 position at t;
// standIn, that distance (m); range, sinElevation and pos (3 values), the
// xecf3 answer (pos: the satellite at transmission time, Earth-fixed in the
// frame of reception). status: 1 when xecf3 answered, 2 when only xsat3
// did (a flagged clock refuses the transmission time: atReception and
// standIn are written), 0 when neither did (nothing is written).
enum GeometricRangeStatus { geometricRangeNone = 0, geometricRangeAnswered = 1, geometricRangeAtReception = 2 };

void geometricRangeGeometry(SarvaneHandle* orbits, int n, const int* prn, const int* week,
                            const double* seconds, const double* receivers, double* atReception,
                            double* standIn, double* range, double* sinElevation, double* pos, int* status);

#endif
