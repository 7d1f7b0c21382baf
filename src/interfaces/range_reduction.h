#ifndef SARVANE_RANGE_REDUCTION_H
#define SARVANE_RANGE_REDUCTION_H

// The corrected range of xecf3 and xecf7 is this much shorter than the
// distance for PRN 1 to 37 (m); hosts that want the distance add it back.
constexpr double rangeReduction = 0.886;

constexpr bool reducedRange(int prn) { return prn >= 1 && prn <= 37; }

#endif
