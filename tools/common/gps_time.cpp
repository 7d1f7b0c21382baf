/*
 * Converts between calendar fields and ticks by way of a day count, and reads and writes times as
 * text. daysFromCivil and civilFromDays undo each other, both counting years from 1 March, and
 * gpsEpochDays shifts their 1970 day zero to the GPS one. The conversions do not check their
 * input, whereas parseIsoTime passes its fields through isValidCalendar before handing them out.
 * No leap seconds enter the arithmetic, so a day is ticksPerDay long throughout.
 */
#include "gps_time.h"

#include <cstdio>

namespace {

// Howard Hinnant's algorithms for the proleptic Gregorian calendar.
void civilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    // Moves day zero from 1970-01-01 to 0000-03-01, the start of a 400-year era of 146097 days.
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // The corrections take out the leap days passed so far in the era, so that dividing by 365
    // gives a year from 0 to 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. The 153 stands for the days in five months from March, whose
    // 31, 30, 31, 30, 31 pattern repeats.
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

const std::int64_t gpsEpochDays = daysFromCivil(1980, 1, 6);

} // namespace

std::int64_t daysFromCivil(int year, int month, int day)
{
    // January and February belong to the year before, which puts the leap day at the end of the
    // counted year.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = month > 2 ? month - 3 : month + 9;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1980-01-06, y is 1979, era 4, yoe 379, mp 10, doy 311 and doe 138737, so the result is
    // 584388 + 138737 - 719468 = 3657.
    return era * 146097 + doe - 719468;
}

bool isValidCalendar(const CalendarTime& c)
{
    static const int monthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it indexes monthDays. February allows 29 here, and the leap-year
    // test below settles that day.
    if (c.year < 1980 || c.year > 2999 || c.month < 1 || c.month > 12 || c.day < 1 ||
        c.day > monthDays[c.month - 1])
        return false;
    const bool leap = (c.year % 4 == 0 && c.year % 100 != 0) || c.year % 400 == 0;
    if (c.month == 2 && c.day == 29 && !leap)
        return false;
    return c.hour >= 0 && c.hour < 24 && c.minute >= 0 && c.minute < 60 && c.secondTicks >= 0 &&
           c.secondTicks < 60 * ticksPerSecond;
}

GpsTicks gpsTicksFromCalendar(const CalendarTime& c)
{
    const std::int64_t days = daysFromCivil(c.year, c.month, c.day) - gpsEpochDays;
    return days * ticksPerDay + (c.hour * 3600 + c.minute * 60) * ticksPerSecond + c.secondTicks;
}

CalendarTime calendarFromGpsTicks(GpsTicks t)
{
    CalendarTime c;
    // Floor division keeps times before the epoch right: tick -1 falls on day -1, 1980-01-05, at
    // 23:59:59.99999999.
    civilFromDays(gpsEpochDays + floorDiv(t, ticksPerDay), c.year, c.month, c.day);
    const GpsTicks ofDay = floorMod(t, ticksPerDay);
    c.hour = static_cast<int>(ofDay / (3600 * ticksPerSecond));
    c.minute = static_cast<int>(ofDay / (60 * ticksPerSecond) % 60);
    c.secondTicks = ofDay % (60 * ticksPerSecond);
    return c;
}

std::string formatSeconds(GpsTicks t)
{
    const char* sign = t < 0 ? "-" : "";
    // Negating as unsigned also works for the smallest 64-bit value, whose magnitude has no signed
    // counterpart.
    const std::uint64_t magnitude = t < 0 ? 0 - static_cast<std::uint64_t>(t) : static_cast<std::uint64_t>(t);
    const std::uint64_t whole = magnitude / ticksPerSecond;
    std::uint64_t fraction = magnitude % ticksPerSecond;
    char text[48];
    if (fraction == 0) {
        std::snprintf(text, sizeof text, "%s%llu", sign, static_cast<unsigned long long>(whole));
        return text;
    }
    // Trailing zeros go while digits keeps the width for leading ones: 5000000 ticks become
    // fraction 5 with 2 digits, printed as "0.05".
    int digits = 8;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    std::snprintf(text, sizeof text, "%s%llu.%0*llu", sign, static_cast<unsigned long long>(whole), digits,
                  static_cast<unsigned long long>(fraction));
    return text;
}

std::string formatCalendar(const CalendarTime& c)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:", c.year, c.month, c.day, c.hour, c.minute);
    std::string second = formatSeconds(c.secondTicks);
    // formatSeconds does not pad, so 5.5 s needs a zero in front to give "05.5".
    if (c.secondTicks < 10 * ticksPerSecond)
        second.insert(0, "0");
    return text + second;
}

bool parseIsoTime(const std::string& text, CalendarTime& c)
{
    // Fixed digit positions: YYYY-MM-DDTHH:MM:SS, then .d to .dddddddd.
    static const char pattern[] = "dddd-dd-ddTdd:dd:dd";
    const std::size_t fixed = sizeof pattern - 1;
    // Accepts 19 characters, or 21 to 28 with a fraction; 20 would be a point without digits.
    if (text.size() < fixed || text.size() == fixed + 1 || text.size() > fixed + 9)
        return false;
    for (std::size_t i = 0; i < fixed; ++i) {
        const char want = pattern[i];
        const char got = text[i];
        const bool ok = want == 'd'   ? got >= '0' && got <= '9'
                        : want == 'T' ? got == 'T' || got == ' '
                                      : got == want;
        if (!ok)
            return false;
    }
    GpsTicks fraction = 0;
    if (text.size() > fixed) {
        if (text[fixed] != '.')
            return false;
        GpsTicks scale = ticksPerSecond;
        for (std::size_t i = fixed + 1; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            // The scale falls to 1 at the eighth decimal, so no digit is lost: ".25" adds 20000000
            // and 5000000 ticks.
            scale /= 10;
            fraction += (text[i] - '0') * scale;
        }
    }
    const auto field = [&](std::size_t at, std::size_t digits) {
        int v = 0;
        for (std::size_t i = at; i < at + digits; ++i)
            v = v * 10 + (text[i] - '0');
        return v;
    };
    // Filled separately so that c stays unchanged when the date is refused.
    CalendarTime t;
    t.year = field(0, 4);
    t.month = field(5, 2);
    t.day = field(8, 2);
    t.hour = field(11, 2);
    t.minute = field(14, 2);
    t.secondTicks = field(17, 2) * ticksPerSecond + fraction;
    if (!isValidCalendar(t))
        return false;
    c = t;
    return true;
}

std::string formatIsoTime(const CalendarTime& c)
{
    std::string text = formatCalendar(c);
    // Index 10 is the space after the ten-character date, which holds for years of up to four
    // digits.
    text[10] = 'T';
    return text;
}

namespace {

// The time scales SP3 and RINEX name besides GPS time. None is taken over: the
// clocks of a file are offsets from its own time scale, and every one of
// these differs from GPS time by more than whole seconds (a few to some
// tens of nanoseconds, which the file does not give), so its clocks cannot
// become offsets from GPS time exactly, even where its epochs could.
struct OtherTimeScale {
    const char* code;
    const char* relation; // how its epochs relate to GPS time
};
constexpr OtherTimeScale otherTimeScales[] = {
    {"GAL", "Galileo System Time, whose epochs are GPS time's"},
    {"QZS", "QZSS time, whose epochs are GPS time's"},
    {"IRN", "NavIC time, whose epochs are GPS time's"},
    {"BDT", "BeiDou Time, GPS time less 14 s"},
    {"TAI", "TAI, GPS time plus 19 s"},
    {"UTC", "UTC, GPS time less the leap seconds"},
    {"GLO", "GLONASS time, UTC plus 3 h"},
};

} // namespace

std::string whyTimeScaleIsNotTakenOver(std::string_view code)
{
    // A code not in the table, "GPS" included, gives an empty string.
    for (const OtherTimeScale& scale : otherTimeScales)
        if (code == scale.code)
            return std::string(": the clocks of a file in ") + scale.relation +
                   ", are offsets from that scale, which differs from GPS time by nanoseconds that the file "
                   "does not give";
    return {};
}
