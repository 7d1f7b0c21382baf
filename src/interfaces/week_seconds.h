#ifndef SARVANE_WEEK_SECONDS_H
#define SARVANE_WEEK_SECONDS_H

#include <cstdint>

constexpr double secondsPerWeek = 604800.0;

// Seconds from GPS week `from` to week `to`. The difference of two 16-bit
// weeks times 604800 need not fit 32 bits; in double it is exact.
inline double secondsBetweenWeeks(std::uint16_t to, std::uint16_t from)
{
    return static_cast<double>(static_cast<int>(to) - static_cast<int>(from)) * secondsPerWeek;
}

#endif
