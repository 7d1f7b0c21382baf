/*
 * Checks the conversion between calendar dates and GPS ticks, which are integers of 1e-8 s counted
 * from 1980-01-06, and the text forms of both. The parameterised cases go from calendar to ticks
 * and back; the other tests cover which dates are valid, how fractions of a second are written and
 * which ISO texts are parsed. The last field of a CalendarTime holds ticks, not seconds, which is
 * why the cases multiply by s.
 */
#include "gps_time.h"

#include <gtest/gtest.h>

namespace {

struct TimeCase {
    CalendarTime calendar;
    GpsTicks gps;
    const char* text;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.text; }

class CalendarToGps : public ::testing::TestWithParam<TimeCase> {};

constexpr GpsTicks s = ticksPerSecond;

} // namespace

TEST_P(CalendarToGps, ConvertsBothWaysExactly)
{
    const TimeCase& c = GetParam();
    EXPECT_EQ(gpsTicksFromCalendar(c.calendar), c.gps);
    const CalendarTime back = calendarFromGpsTicks(c.gps);
    EXPECT_EQ(formatCalendar(back), c.text);
    EXPECT_EQ(gpsTicksFromCalendar(back), c.gps);
}

// 2019-04-16 is the Tuesday of week 2049: two days are 172800 s and 23:45 is 85500 s, together
// 258300 s. Weeks start on Sunday, so the Saturday 2020-02-29 has six whole days before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarToGps,
    ::testing::Values(
        TimeCase{{1980, 1, 6, 0, 0, 0}, 0, "1980-01-06 00:00:00"},
        TimeCase{{2019, 4, 7, 0, 0, 0}, 2048 * ticksPerWeek, "2019-04-07 00:00:00"},
        TimeCase{{2019, 4, 16, 23, 45, 0}, 2049 * ticksPerWeek + 258300 * s, "2019-04-16 23:45:00"},
        TimeCase{{2017, 2, 14, 0, 0, 0}, 1936 * ticksPerWeek + 172800 * s, "2017-02-14 00:00:00"},
        TimeCase{{2020, 2, 29, 12, 0, 30 * s + 5},
                 2094 * ticksPerWeek + 6 * ticksPerDay + 43230 * s + 5,
                 "2020-02-29 12:00:30.00000005"},
        TimeCase{{2000, 3, 1, 0, 0, 5 * s / 2},
                 1051 * ticksPerWeek + 3 * ticksPerDay + 5 * s / 2,
                 "2000-03-01 00:00:02.5"}));

TEST(CalendarTime, OnlyRealDatesOfTheGpsEraAreValid)
{
    // One tick short of 60 s is the last valid value; 60 s itself is refused below even at
    // midnight, so a leap second has no calendar form here.
    EXPECT_TRUE(isValidCalendar({2020, 2, 29, 23, 59, 60 * s - 1}));
    EXPECT_FALSE(isValidCalendar({2019, 2, 29, 0, 0, 0}));
    // Wrong on two counts: 1900 was no leap year, and it lies before the GPS era.
    EXPECT_FALSE(isValidCalendar({1900, 2, 29, 0, 0, 0}));
    EXPECT_FALSE(isValidCalendar({2019, 13, 1, 0, 0, 0}));
    EXPECT_FALSE(isValidCalendar({2019, 4, 31, 0, 0, 0}));
    EXPECT_FALSE(isValidCalendar({2019, 4, 7, 24, 0, 0}));
    EXPECT_FALSE(isValidCalendar({2019, 4, 7, 0, 0, 60 * s}));
    EXPECT_FALSE(isValidCalendar({1979, 12, 31, 0, 0, 0}));
}

TEST(CalendarTime, SecondsAreWrittenWithTheDecimalsTheyNeed)
{
    EXPECT_EQ(formatSeconds(900 * s), "900");
    EXPECT_EQ(formatSeconds(-1800 * s), "-1800");
    EXPECT_EQ(formatSeconds(s / 2), "0.5");
    // A single tick; the sign must survive although the whole seconds are zero.
    EXPECT_EQ(formatSeconds(-1), "-0.00000001");
}

TEST(IsoTime, ReadsDatesAndTimesAndRefusesTheRest)
{
    struct Good {
        const char* text;
        GpsTicks gps;
        const char* back;
    };
    // A blank may stand in for the T on input but T is written on output, so back differs from
    // text in the second case.
    for (const Good& c :
         {Good{"2019-04-11T12:00:00", 2048 * ticksPerWeek + 4 * ticksPerDay + 43200 * s, "2019-04-11T12:00:00"},
          Good{"2019-04-11 12:00:00.5", 2048 * ticksPerWeek + 4 * ticksPerDay + 43200 * s + s / 2,
               "2019-04-11T12:00:00.5"},
          Good{"1980-01-06T00:00:00.00000001", 1, "1980-01-06T00:00:00.00000001"},
          Good{"2020-02-29T23:59:59", 2094 * ticksPerWeek + 7 * ticksPerDay - s, "2020-02-29T23:59:59"}}) {
        CalendarTime t;
        ASSERT_TRUE(parseIsoTime(c.text, t)) << c.text;
        EXPECT_EQ(gpsTicksFromCalendar(t), c.gps) << c.text;
        EXPECT_EQ(formatIsoTime(t), c.back);
    }
    // Nine decimals would be finer than a tick, and 23:59:60 is refused even on a day that had a
    // leap second.
    for (const char* bad :
         {"", "2019-04-11", "2019-04-11T12:00", "2019-04-11T12:00:00.", "2019-04-11T12:00:00Z",
          "2019-04-11T12:00:00.123456789", "2019-4-11T12:00:00", "2019-04-11t12:00:00", "2019-02-29T00:00:00",
          "2019-04-11T24:00:00", "2019-04-11T12:60:00", "2016-12-31T23:59:60", "1979-12-31T00:00:00",
          "+019-04-11T12:00:00", "nan"}) {
        CalendarTime t;
        // A marker that shows refused text leaves t as it was.
        t.year = 7;
        EXPECT_FALSE(parseIsoTime(bad, t)) << bad;
        EXPECT_EQ(t.year, 7) << bad;
    }
}
