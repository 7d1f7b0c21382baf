#ifndef SARVANE_WEEK_SECONDS_H
#define SARVANE_WEEK_SECONDS_H

#include <cstdint>
#include <limits>

constexpr double secondsPerWeek = 604800.0;

// GPS weeks are 16-bit counts: 0 to maxGpsWeek (65535). A week beyond
// them would be taken modulo 65536 and stand for another week.
constexpr int maxGpsWeek = std::numeric_limits<std::uint16_t>::max();
constexpr bool isGpsWeek(long long week) { return week >= 0 && week <= maxGpsWeek; }

// Seconds from GPS week `from` to week `to`. The difference of two 16-bit
// weeks times 604800 need not fit 32 bits; in double it is exact.
inline double secondsBetweenWeeks(std::uint16_t to, std::uint16_t from)
{
    return static_cast<double>(static_cast<int>(to) - static_cast<int>(from)) * secondsPerWeek;
}

#endif
