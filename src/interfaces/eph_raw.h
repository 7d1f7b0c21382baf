#ifndef SARVANE_EPH_RAW_H
#define SARVANE_EPH_RAW_H

#include "sarvane_gps_time.h"

// Satellite state at any GPS time. Only the low 8 bits of a PRN select the
// satellite; the whole value is passed on when a request is forwarded.
// Every operation returns 1 when done and 0 when the satellite or the time
// cannot be served, and then leaves its output untouched.
class EphRaw {
public:
    virtual ~EphRaw() = default;
    virtual int position(int prn, const Gps_Time& t, double* xyz) = 0;
    virtual int posVelClock(int prn, const Gps_Time& t, double* state7) = 0;
    virtual int velocity(int prn, const Gps_Time& t, double* vxyz) = 0;
    virtual int clock(int prn, const Gps_Time& t, double* offset) = 0;
    virtual int clockDrift(int prn, const Gps_Time& t, double* drift) = 0;
    virtual int relativity(int prn, const Gps_Time& t, double* correction) = 0;
    // Whether the satellite can be served at t; writes nothing.
    virtual int available(int prn, const Gps_Time& t) = 0;
};

#endif
