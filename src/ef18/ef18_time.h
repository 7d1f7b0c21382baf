#ifndef SARVANE_EF18_TIME_H
#define SARVANE_EF18_TIME_H

#include <cmath>
#include <cstdint>

#include "ef18_header.h"
#include "sarvane_gps_time.h"
#include "week_seconds.h"

// Time arithmetic of the EF18 source. Reciprocals are stored and multiplied.
constexpr double secondsPerDay = 86400.0;
constexpr double perWeek = 1.6534391534391535e-06;    // 1/604800
constexpr double perDay = 1.1574074074074073e-05;     // 1/86400
constexpr double perHalfDay = 2.3148148148148147e-05; // 1/43200
static_assert(perWeek == 1 / secondsPerWeek && perDay == 1 / secondsPerDay && perHalfDay == 1 / 43200.0,
              "the nearest doubles to the reciprocals");

// The low 16 bits of a whole number held in a double, of any magnitude:
// the week of a count of weeks.
inline int low16(double whole)
{
    constexpr double weeks = maxGpsWeek + 1.0;
    double m = std::fmod(whole, weeks);
    if (m < 0)
        m += weeks;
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

// The same instant with its seconds folded into one week, and the day of
// the week (0 to 6). False, with nothing written, when the seconds are not
// finite. Every sample read and the file choice of a request start here.
inline bool normalizeWeekTime(const Gps_Time& t, Gps_Time& out, int& day)
{
    if (!std::isfinite(t.seconds))
        return false;
    // Field by field: a whole-struct copy would read back, in one wide load,
    // the two separate stores the caller just made, and stall on them.
    const double s = t.seconds;
    out.seconds = s;
    out.week = t.week;
    if (s < 0 || s >= secondsPerWeek) {
        const double r = s < 0 ? std::fmod(s, secondsPerWeek) + secondsPerWeek : std::fmod(s, secondsPerWeek);
        out.seconds = r;
        out.week = static_cast<std::uint16_t>(out.week + low16(std::floor((s - r) * perWeek + 0.5)));
    }
    // The seconds now lie in [0, 604800], so the truncation is the floor, 0 to 7.
    const int d = static_cast<int>(out.seconds * perDay);
    day = d > 6 ? 6 : d;
    return true;
}

// epochCount - 1 as an unsigned 32-bit number, and the last epoch of a file
// in seconds of its gpsWeek.
inline double epochsAfterFirst(const Ef18Header& h) { return static_cast<std::uint32_t>(h.epochCount - 1); }
inline double lastEpochSeconds(const Ef18Header& h)
{
    return h.weekSeconds + epochsAfterFirst(h) * h.epochInterval;
}

// The epoch nearest to `offset` seconds after a file's first epoch,
// floor(offset / interval + 0.5), when it lies in [0, count): true, with k
// set to it.
//
// The quotient is taken from the reciprocal where that cannot change k.
// Wherever k can lie in range, |offset / interval| < 2^33, and the rounded
// quotient and the product with the rounded reciprocal differ by less than
// 2^-17; so when the product plus 0.5 lies further than 2^-10 from every
// whole number, both have the same floor. Near a whole number (requests
// half-way between epochs), for an interval whose reciprocal is not a
// normal number, and for NaN, it divides.
// inverse is 1 / interval, for callers that keep it.
inline bool nearestEpoch(double offset, double interval, double inverse, std::uint32_t count, double& k)
{
    constexpr double margin = 0x1p-10;
    const double n = static_cast<double>(count);
    if (std::isnormal(inverse)) {
        const double y = offset * inverse + 0.5;
        if (y <= -margin || y >= n + margin)
            return false;
        if (y >= margin) {
            const double whole = static_cast<double>(static_cast<std::uint32_t>(y)); // y < 2^32 here
            const double part = y - whole;
            if (part >= margin && part <= 1 - margin) {
                k = whole; // below n, as y < n + margin
                return true;
            }
        }
    }
    k = std::floor(offset / interval + 0.5);
    return k >= 0.0 && k < n;
}

inline bool nearestEpoch(double offset, double interval, std::uint32_t count, double& k)
{
    return nearestEpoch(offset, interval, 1 / interval, count, k);
}

#endif
