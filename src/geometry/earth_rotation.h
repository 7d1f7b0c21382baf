#ifndef SARVANE_EARTH_ROTATION_H
#define SARVANE_EARTH_ROTATION_H

// The satellite position S, given in the Earth-fixed frame of the
// transmission time, turned into the Earth-fixed frame of the reception time
// at the receiver R (both in metres), to first order in the angle the Earth
// turns while the signal travels:
//
//   D = S - R,   rho0 = sqrt((DZ^2 + DY^2) + DX^2)   the straight distance
//   q = RY SX - RX SY                                 (R x S)_z
//   theta = (q (omega/c) + rho0) (-omega/c)           minus the turn omega tau
//   SX' = SX - theta SY,   SY' = SY + theta SX,   SZ' = SZ
//   range = rho0 - theta (q / rho0)
//   lineOfSight = S' - R
//
// with the light time tau = (rho0 + q omega/c) / c. The range is the first-
// order length of S' - R: rho0 plus the Sagnac term q omega/c, plus a term of
// second order. Each operation is rounded once, in the order written (SX' and
// SY' from the values before the turn); this order fixes the answers to the
// bit and is kept as it is. satellite[0..1] are rewritten in place; range and
// lineOfSight[0..2] are written.
//
// Valid range: the neglected terms grow with the square of the turn. For GPS
// orbits (radius 26000 to 27100 km) above the horizon of a receiver on the
// ellipsoid, tau is at most 0.088 s and the turn at most 6.4e-6 rad; the
// position then stays within 0.56 mm and the range within 0.11 mm of the
// exact turn through omega tau with the exact light time
// (tests/geometry/earth_rotation_test.cpp), and on real orbits within 1 mm
// (tests/end_to_end/reception_geometry_test.cpp). Beyond that the position
// error grows as |S_xy| (omega tau)^2 / 2.
void earthRotation(double* satellite, const double* receiver, double& range, double* lineOfSight);

#endif
