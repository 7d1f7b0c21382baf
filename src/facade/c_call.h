#ifndef SARVANE_C_CALL_H
#define SARVANE_C_CALL_H

#include <cstdint>

#include "sarvane.h"
#include "week_seconds.h"

// What the C interfaces share.

// The time of a C query; false for a week that the 16-bit field cannot
// hold, which would otherwise be taken modulo 65536 and answer for another
// week.
inline bool gpsTime(int week, double seconds, Gps_Time& t)
{
    if (!isGpsWeek(week))
        return false;
    t.seconds = seconds;
    t.week = static_cast<std::uint16_t>(week);
    return true;
}

// Runs `call` and gives its result, or 0 for an exception, which must not
// cross into a C caller.
template <typename Call> int guarded(Call call) noexcept
{
    try {
        return call();
    } catch (...) {
        return 0;
    }
}

#endif
