#include "sarvane_clock_c.h"

#include <gtest/gtest.h>

#include "clock_fixture.h"
#include "sarvane_clock.h"

namespace {

constexpr double dayStart = 3 * 86400.0;

// Frees the handle even when a failed ASSERT returns early from the test. Don't copy it: both
// destructors would free the same h.
struct Handle {
    Handle() : h(sarvane_clock_new()) {}
    ~Handle() { sarvane_clock_free(h); }
    SarvaneClockHandle* h;
};

} // namespace

TEST(ClockC, AnswersAsTheClassAndRefusesBadArguments)
{
    TempDir dir;
    writeClockDay(dir.path(), ClockDay{});
    Handle c;
    ASSERT_NE(c.h, nullptr);
    ASSERT_EQ(sarvane_clock_set_orbit_path(c.h, dir.path().c_str()), 1);
    SarvaneClock cpp;
    cpp.setOrbitPath(dir.path().c_str());
    for (const double s : {dayStart, dayStart + 1234.5, dayStart + 86400 - 30}) {
        double a = 0, b = 0;
        ASSERT_EQ(sarvane_clock_offset(c.h, 'G', 5, 2155, s, &a), 1);
        ASSERT_EQ(cpp.clock('G', 5, Gps_Time{s, 2155}, b), 1);
        EXPECT_EQ(a, b);
    }
    double out = -1;
    EXPECT_EQ(sarvane_clock_offset(c.h, 'G', 5, 65536, dayStart, &out), 0);
    EXPECT_EQ(sarvane_clock_reason(c.h), sarvaneClockBadArguments); // not the answered query's before
    EXPECT_EQ(sarvane_clock_offset(c.h, 'G', 5, -1, dayStart, &out), 0);
    EXPECT_EQ(sarvane_clock_offset(nullptr, 'G', 5, 2155, dayStart, &out), 0);
    ASSERT_EQ(sarvane_clock_offset(c.h, 'G', 5, 2155, dayStart, &out), 1);
    out = -1;
    EXPECT_EQ(sarvane_clock_offset(c.h, 'G', 5, 2155, dayStart, nullptr), 0);
    EXPECT_EQ(sarvane_clock_reason(c.h), sarvaneClockBadArguments);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(sarvane_clock_offset(c.h, 'G', 5, 2155, dayStart + 86400 - 10, &out), 0);
    EXPECT_EQ(sarvane_clock_reason(c.h), sarvaneClockOutsideSpan);
    EXPECT_EQ(sarvane_clock_reason(nullptr), sarvaneClockBadArguments);
    EXPECT_EQ(sarvane_clock_set_orbit_path(nullptr, "x"), 0);
    EXPECT_STREQ(sarvane_clock_reason_text(sarvaneClockGap),
                 "clock samples farther apart than the file's interval");
    EXPECT_STREQ(sarvane_clock_reason_text(-1), "unknown reason");
    EXPECT_STREQ(sarvane_clock_reason_text(sarvaneClockLongDirectory), "directory longer than the library takes");
    EXPECT_STREQ(sarvane_clock_reason_text(sarvaneClockLongDirectory + 1), "unknown reason");
}

TEST(ClockC, BatchGivesEachQueryItsStatusAndReason)
{
    TempDir dir;
    writeClockDay(dir.path(), ClockDay{});
    Handle c;
    sarvane_clock_set_orbit_path(c.h, dir.path().c_str());
    // Read the arrays by column: G01 between samples, G05 on a sample, E01 without a file, G07 not
    // in the file, and G01 with a week beyond 16 bits. The batch returns the number answered, here
    // 2.
    const char system[] = {'G', 'G', 'E', 'G', 'G'};
    const int number[] = {1, 5, 1, 7, 1};
    const int week[] = {2155, 2155, 2155, 2155, 70000};
    const double seconds[] = {dayStart + 15, dayStart, dayStart, dayStart, dayStart};
    double offset[5] = {-1, -1, -1, -1, -1};
    int status[5] = {9, 9, 9, 9, 9}, reason[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(sarvane_clock_offset_batch(c.h, 5, system, number, week, seconds, offset, status, reason), 2);
    EXPECT_EQ(status[0], 1);
    EXPECT_EQ(status[1], 1);
    double single = 0;
    sarvane_clock_offset(c.h, 'G', 1, 2155, dayStart + 15, &single);
    EXPECT_EQ(offset[0], single);
    EXPECT_EQ(offset[1], ClockDay().value(0, 1));
    // A refused query leaves its slot of the output array as the caller set it.
    EXPECT_EQ(offset[2], -1);
    const int expected[] = {sarvaneClockAnswered, sarvaneClockAnswered, sarvaneClockNoFile,
                            sarvaneClockNotListed, sarvaneClockBadArguments};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(reason[i], expected[i]) << i;
    // The reason array may be null without changing the result, whereas a null input array refuses
    // the whole batch.
    EXPECT_EQ(sarvane_clock_offset_batch(c.h, 5, system, number, week, seconds, offset, status, nullptr), 2);
    EXPECT_EQ(sarvane_clock_offset_batch(c.h, 5, system, nullptr, week, seconds, offset, status, reason), 0);
    EXPECT_EQ(sarvane_clock_offset_batch(nullptr, 5, system, number, week, seconds, offset, status, reason), 0);
    EXPECT_EQ(sarvane_clock_offset_batch(c.h, 0, system, number, week, seconds, offset, status, reason), 0);
}
