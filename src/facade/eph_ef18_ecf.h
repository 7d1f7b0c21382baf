#ifndef SARVANE_EPH_EF18_ECF_H
#define SARVANE_EPH_EF18_ECF_H

#include "eph_ecf_raw.h"
#include "eph_ef18_file.h"

// The engine behind the facade: the EF18 source, the interpolator and the
// reception geometry joined by virtual inheritance, so that each interface
// exists once and every call lands in the one part that supplies it (the
// geometry's EphRaw calls reach the interpolator, whose raw-sample calls
// reach the EF18 source). Windows are built even when a clock sample is
// missing.
class EphEf18Ecf : public virtual EphEf18File, public virtual EphEcfRaw {
public:
    EphEf18Ecf() : EphRawInterpol(false), EphEf18File(true) {}
    ~EphEf18Ecf() override = default;
};

#endif
