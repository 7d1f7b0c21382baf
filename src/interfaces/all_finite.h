#ifndef SARVANE_ALL_FINITE_H
#define SARVANE_ALL_FINITE_H

#include <cmath>

// Whether all n values are finite: no answer of 1 may hold a NaN or an
// infinity, so every query that can overflow tests its answer here.
inline bool allFinite(const double* values, int n)
{
    for (int k = 0; k < n; ++k)
        if (!std::isfinite(values[k]))
            return false;
    return true;
}

#endif
