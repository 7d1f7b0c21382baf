#ifndef SARVANE_EPH_ECF_RAW_H
#define SARVANE_EPH_ECF_RAW_H

#include "eph_ecf.h"

// The reception geometry on top of whatever supplies EphRaw in the final
// object.
class EphEcfRaw : public virtual EphRaw, public virtual EphEcf {
public:
    int xecf3(double pseudorange, const double* receiver, int prn, const Gps_Time& t, double& range,
              double& sinElevation, double* pos) override;
    int xecf7(double pseudorange, const double* receiver, int prn, const Gps_Time& t, double& range,
              double& rangeRate, double& sinElevation, double* state7) override;
    int rangeRate(int prn, const Gps_Time& t, const double* receiver, const double* satellite, double& range,
                  double& rate) override;

    // The geometry of a satellite at transmission time T.
    int ecfGeometry3(int prn, const Gps_Time& T, const double* receiver, double& sinElevation, double& range,
                     double* pos);
    int ecfGeometry7(int prn, const Gps_Time& T, const double* receiver, double& sinElevation, double& range,
                     double& rangeRate, double* state7);

private:
    // The transmission time of a pseudorange received at t, with the
    // satellite clock taken at t; false when the clock is not available.
    bool transmissionTime(double pseudorange, int prn, const Gps_Time& t, Gps_Time& T);
};

#endif
