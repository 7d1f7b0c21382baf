#ifndef SARVANE_EF18_TIME_H
#define SARVANE_EF18_TIME_H

#include <cmath>
#include <cstdint>

#include "ef18_header.h"
#include "week_seconds.h"

// Time arithmetic of the EF18 source. Reciprocals are stored and multiplied.
constexpr double secondsPerDay = 86400.0;
constexpr double perWeek = 1.6534391534391535e-06;    // 1/604800
constexpr double perDay = 1.1574074074074073e-05;     // 1/86400
constexpr double perHalfDay = 2.3148148148148147e-05; // 1/43200
static_assert(perWeek == 1 / secondsPerWeek && perDay == 1 / secondsPerDay && perHalfDay == 1 / 43200.0,
              "the nearest doubles to the reciprocals");

// The low 16 bits of a whole number held in a double, of any magnitude.
inline int low16(double whole)
{
    double m = std::fmod(whole, 65536.0);
    if (m < 0)
        m += 65536.0;
    return static_cast<int>(m);
}

// A whole number held in a double, reduced modulo 7 into 0 to 6.
inline int mod7(double whole)
{
    double m = std::fmod(whole, 7.0);
    if (m < 0)
        m += 7.0;
    return static_cast<int>(m);
}

// epochCount - 1 as an unsigned 32-bit number, and the last epoch of a file
// in seconds of its gpsWeek.
inline double epochsAfterFirst(const Ef18Header& h) { return static_cast<std::uint32_t>(h.epochCount - 1); }
inline double lastEpochSeconds(const Ef18Header& h) { return h.weekSeconds + epochsAfterFirst(h) * h.epochInterval; }

#endif
