#ifndef SARVANE_EPH_ECF_H
#define SARVANE_EPH_ECF_H

#include "eph_raw.h"

// The satellite as a receiver sees it: from a pseudorange measured at a
// reception time, the satellite at transmission time in the Earth-fixed
// frame of the reception time, the range corrected for the Earth's
// rotation, the sine of the elevation and the range rate.
class EphEcf : public virtual EphRaw {
public:
    virtual int xecf3(double pseudorange, const double* receiver, int prn, const Gps_Time& t, double& range,
                      double& sinElevation, double* pos) = 0;
    virtual int xecf7(double pseudorange, const double* receiver, int prn, const Gps_Time& t, double& range,
                      double& rangeRate, double& sinElevation, double* state7) = 0;
    virtual int rangeRate(int prn, const Gps_Time& t, const double* receiver, const double* satellite,
                          double& range, double& rate) = 0;
};

#endif
