#ifndef SARVANE_EPH_ECF_RAW_H
#define SARVANE_EPH_ECF_RAW_H

#include "eph_ecf.h"

// The reception geometry on top of whatever supplies EphRaw in the final
// object.
//
// Units and frames: positions in metres and velocities in m/s, Earth-centred
// and Earth-fixed; times as Gps_Time; the satellite array is X, Y, Z (3
// doubles) or X, Y, Z, VX, VY, VZ, clock offset in s (7 doubles, the layout
// of posVelClock). The receiver is only read. Only the low 8 bits p of a PRN
// select the satellite; the whole PRN is passed on.
//
// The computation, each operation rounded once in the order written (the
// order fixes the answers to the bit and is kept):
//   sent     = (t - pseudorange (1/c)) - clock(t)   the transmission time;
//                                                    one clock, taken at t;
//                                                    no iteration, no
//                                                    normalisation of sent
//   S        = position(sent) or posVelClock(sent)
//   S', range, L = earthRotation(S, R)              (earth_rotation.h)
//   Z'       = RZ k,   k = (a/b)^2 of the ellipsoid
//   N        = sqrt((Z'^2 + RY^2) + RX^2)
//   sine     = ((LZ Z' + LY RY) + LX RX) / (N range),   1.0 when range or N is 0
//   rate     = ((LZ VZ + LY VY) + LX VX) / range,       0.0 when range is 0
//   range   -= 0.886 m for p 1 to 37
// The sine is of the elevation above the ellipsoid horizon, with the range
// before the 0.886 m reduction in its denominator; the velocity is not
// rotated. 1/c and k are stored and multiplied; the divisions by N range
// and by range are true divisions.
class EphEcfRaw : public virtual EphRaw, public virtual EphEcf {
public:
    // 1 when done. 0 with nothing written when the pseudorange or a receiver
    // coordinate is not finite, when the clock at t cannot be had (also a
    // flagged clock), when an answer would not be finite, and for xecf3 when
    // p is not 1 to 64, 101 to 110 or 131 to 165; 0 with only the sine of
    // elevation written, as -0.5, when the satellite cannot be evaluated at
    // the transmission time.
    // xecf7 has no PRN test; its range rate is m/s.
    int xecf3(double pseudorange, const double* receiver, int prn, const Gps_Time& t, double& range,
              double& sinElevation, double* pos) override;
    int xecf7(double pseudorange, const double* receiver, int prn, const Gps_Time& t, double& range,
              double& rangeRate, double& sinElevation, double* state7) override;
    // The plain distance r = |S - R| (no Earth rotation, no clock) and the
    // rate ((DZ VZ + DY VY) + DX VX) / r along it, with the velocity taken at
    // t - r (1/c); 0.0 for coincident positions. On 0 (no velocity) the range
    // holds r, without the reduction.
    int rangeRate(int prn, const Gps_Time& t, const double* receiver, const double* satellite, double& range,
                  double& rate) override;

    // The geometry of a satellite at transmission time sent: the computation
    // above from S on.
    int ecfGeometry3(int prn, const Gps_Time& sent, const double* receiver, double& sinElevation, double& range,
                     double* pos);
    int ecfGeometry7(int prn, const Gps_Time& sent, const double* receiver, double& sinElevation, double& range,
                     double& rangeRate, double* state7);

private:
    // The transmission time of a pseudorange received at t, with the
    // satellite clock taken at t; false when the clock is not available.
    bool transmissionTime(double pseudorange, int prn, const Gps_Time& t, Gps_Time& sent);
};

#endif
