#ifndef SARVANE_EPH_RAW_TRANS_H
#define SARVANE_EPH_RAW_TRANS_H

#include "eph_raw.h"
#include "eph_raw_direct.h"

// Joins the two interfaces: an implementation of one may call the other on
// the same object without knowing which class supplies it.
class EphRawTrans : public virtual EphRaw, public virtual EphRawDirect {
public:
    ~EphRawTrans() override = default;
};

#endif
