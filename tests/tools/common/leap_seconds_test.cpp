#include "leap_seconds.h"

#include <gtest/gtest.h>

namespace {

GpsTicks at(const char* iso)
{
    CalendarTime c;
    EXPECT_TRUE(parseIsoTime(iso, c)) << iso;
    return gpsTicksFromCalendar(c);
}

constexpr GpsTicks s = ticksPerSecond;

} // namespace

// Each step of the table takes effect at 00:00:00 UTC of its date, which is
// that date plus the new offset in GPS time.
TEST(LeapSeconds, OffsetsAtAndAroundTheSteps)
{
    struct Case {
        const char* utc;
        int gpsMinusUtc;
    };
    for (const Case& c :
         {Case{"1980-01-06T00:00:00", 0}, Case{"1981-06-30T23:59:59.99999999", 0},
          Case{"1981-07-01T00:00:00", 1}, Case{"1999-01-01T00:00:00", 13}, Case{"2005-12-31T23:59:59", 13},
          Case{"2006-01-01T00:00:00", 14}, Case{"2016-12-31T23:59:59", 17}, Case{"2017-01-01T00:00:00", 18},
          Case{"2019-04-11T12:00:00", 18}, Case{"2026-12-24T00:00:00", 18}}) {
        const GpsTicks utc = at(c.utc);
        EXPECT_EQ(gpsMinusUtcAtUtc(utc), c.gpsMinusUtc) << c.utc;
        const GpsTicks gps = gpsFromUtc(utc);
        EXPECT_EQ(gps, utc + c.gpsMinusUtc * s) << c.utc;
        EXPECT_EQ(gpsMinusUtcAtGps(gps), c.gpsMinusUtc) << c.utc;
        EXPECT_EQ(utcFromGps(gps), utc) << c.utc;
    }
    // The GPS seconds 00:00:17 of 2017-01-01 are still UTC 2016-12-31
    // 23:59:59 (the inserted 23:59:60 has no ticks of its own).
    EXPECT_EQ(gpsMinusUtcAtGps(at("2017-01-01T00:00:17")), 17);
    EXPECT_EQ(gpsMinusUtcAtGps(at("2017-01-01T00:00:18")), 18);
    EXPECT_EQ(utcFromGps(at("2017-01-01T00:00:16")), at("2016-12-31T23:59:59"));
}
