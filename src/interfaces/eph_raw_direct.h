#ifndef SARVANE_EPH_RAW_DIRECT_H
#define SARVANE_EPH_RAW_DIRECT_H

#include "sarvane_gps_time.h"

// A source of raw samples at its own epochs. The window start and end name
// the interval for which the interpolator takes the sample. Objects are
// never deleted through this interface, so it has no virtual destructor.
class EphRawDirect {
public:
    // First and last epoch of the data around t and the epoch spacing
    // (0: no fixed spacing). The caller zeroes the outputs beforehand.
    virtual int span(int prn, const Gps_Time& t, Gps_Time* first, Gps_Time* last, double* interval) = 0;
    // Forget what is cached for the satellite.
    virtual void reset(int prn) = 0;
    virtual int rawPosition(int prn, const Gps_Time& t, const Gps_Time& windowStart, const Gps_Time& windowEnd,
                            double* xyz) = 0;
    virtual int rawPosVelClock(int prn, const Gps_Time& t, const Gps_Time& windowStart,
                               const Gps_Time& windowEnd, double* state7) = 0;
    virtual int rawVelocity(int prn, const Gps_Time& t, const Gps_Time& windowStart, const Gps_Time& windowEnd,
                            double* vxyz) = 0;
    virtual int rawClock(int prn, const Gps_Time& t, const Gps_Time& windowStart, const Gps_Time& windowEnd,
                         double* offset) = 0;
    virtual int rawClockDrift(int prn, const Gps_Time& t, const Gps_Time& windowStart,
                              const Gps_Time& windowEnd, double* drift) = 0;
    virtual int rawRelativity(int prn, const Gps_Time& t, const Gps_Time& windowStart,
                              const Gps_Time& windowEnd, double* correction) = 0;

protected:
    ~EphRawDirect() = default;
};

#endif
