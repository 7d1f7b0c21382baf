#include "leap_seconds.h"

namespace {

struct LeapStep {
    int year;
    int month; // the step takes effect at 00:00:00 UTC on the first of this month
    int gpsMinusUtc;
};

// The leap seconds since the GPS epoch, as announced in IERS Bulletin C
// (also listed in the IERS file Leap_Second.dat): each entry is GPS - UTC
// from that date on. GPS - UTC is TAI - UTC - 19 s. No leap second has been
// announced after 2017-01-01; add an entry here when one is.
constexpr LeapStep leapSteps[] = {
    {1981, 7, 1},  {1982, 7, 2},  {1983, 7, 3},  {1985, 7, 4},  {1988, 1, 5},  {1990, 1, 6},
    {1991, 1, 7},  {1992, 7, 8},  {1993, 7, 9},  {1994, 7, 10}, {1996, 1, 11}, {1997, 7, 12},
    {1999, 1, 13}, {2006, 1, 14}, {2009, 1, 15}, {2012, 7, 16}, {2015, 7, 17}, {2017, 1, 18},
};

GpsTicks stepUtcTicks(const LeapStep& s)
{
    CalendarTime c;
    c.year = s.year;
    c.month = s.month;
    c.day = 1;
    return gpsTicksFromCalendar(c);
}

} // namespace

int gpsMinusUtcAtUtc(GpsTicks utcTicks)
{
    int offset = 0;
    for (const LeapStep& s : leapSteps)
        if (utcTicks >= stepUtcTicks(s))
            offset = s.gpsMinusUtc;
    return offset;
}

int gpsMinusUtcAtGps(GpsTicks gpsTicks)
{
    // The step's instant in GPS time is its UTC date plus the new offset.
    int offset = 0;
    for (const LeapStep& s : leapSteps)
        if (gpsTicks >= stepUtcTicks(s) + s.gpsMinusUtc * ticksPerSecond)
            offset = s.gpsMinusUtc;
    return offset;
}

GpsTicks gpsFromUtc(GpsTicks utcTicks) { return utcTicks + gpsMinusUtcAtUtc(utcTicks) * ticksPerSecond; }

GpsTicks utcFromGps(GpsTicks gpsTicks) { return gpsTicks - gpsMinusUtcAtGps(gpsTicks) * ticksPerSecond; }
