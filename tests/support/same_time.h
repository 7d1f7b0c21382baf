#ifndef SARVANE_TEST_SAME_TIME_H
#define SARVANE_TEST_SAME_TIME_H

#include "sarvane.h"

// Both fields equal, the seconds bit for bit.
inline bool sameTime(const Gps_Time& a, const Gps_Time& b)
{
    return a.week == b.week && a.seconds == b.seconds;
}

#endif
