#ifndef SARVANE_GPS_TIME_H
#define SARVANE_GPS_TIME_H

#include <cstdint>
#include <string>
#include <string_view>

// GPS time as a whole number of 10-nanosecond ticks since the GPS epoch,
// 1980-01-06 00:00:00. SP3 gives seconds with eight decimals, so every SP3
// epoch is exact in ticks and spacing tests are exact integer arithmetic.
using GpsTicks = std::int64_t;

constexpr GpsTicks ticksPerSecond = 100000000;
// A tick in whole nanoseconds, for hosts that count time in nanoseconds.
constexpr GpsTicks nanosecondsPerTick = 1000000000 / ticksPerSecond;
static_assert(nanosecondsPerTick * ticksPerSecond == 1000000000, "whole nanoseconds per tick");
constexpr GpsTicks ticksPerDay = 86400 * ticksPerSecond;
constexpr GpsTicks ticksPerWeek = 7 * ticksPerDay;
constexpr int gpsEpochMjd = 44244;

// A date and time of the GPS time scale (no leap seconds).
struct CalendarTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    GpsTicks secondTicks = 0; // ticks into the minute
};

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int year, int month, int day);

// Whether the fields form a real date and time of the years 1980 to 2999
// (second below 60).
bool isValidCalendar(const CalendarTime& c);

GpsTicks gpsTicksFromCalendar(const CalendarTime& c);
CalendarTime calendarFromGpsTicks(GpsTicks t);

// floor(a / b) and the matching remainder in [0, b), for b > 0.
inline std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
inline std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

inline double ticksToSeconds(GpsTicks t) { return static_cast<double>(t) / ticksPerSecond; }

// "2019-04-07 00:15:00", with the decimals of the second when it has any.
std::string formatCalendar(const CalendarTime& c);
// "2019-04-11T12:00:00" (a space may stand for the T), with up to eight
// decimals of the second; false, with c unchanged, for any other text or a
// date that isValidCalendar refuses.
bool parseIsoTime(const std::string& text, CalendarTime& c);
// "2019-04-11T12:00:00", with the decimals of the second when it has any.
std::string formatIsoTime(const CalendarTime& c);
// Seconds with as many decimals as they need: "900", "0.5", "-1800".
std::string formatSeconds(GpsTicks t);

// Why a file on another time scale than GPS time (its three-letter code,
// "GAL", "BDT", ...) cannot be taken over: ": the clocks of a file in ...",
// to follow "only GPS time is read"; empty for a code that names no scale.
std::string whyTimeScaleIsNotTakenOver(std::string_view code);

#endif
