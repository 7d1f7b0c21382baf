// Where a day's clock samples are missing: the epochs no satellite holds,
// and each satellite's own runs.
#include "clock_gaps.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

namespace {

// A missing sample is a NaN. It compares unequal to every number, itself included, so it has to be
// found with a NaN test and not with ==.
constexpr double gone = std::numeric_limits<double>::quiet_NaN();
// 2021-04-28 19:30:00, the first epoch of the bundled CODE clocks.
GpsTicks firstEpoch() { return gpsTicksFromCalendar(CalendarTime{2021, 4, 28, 19, 30, 0}); }
constexpr GpsTicks interval = 30 * ticksPerSecond;

} // namespace

TEST(ClockGaps, SeparateTheProductsGapsFromEachSatellitesRuns)
{
    // G01 lacks epochs 1-3, 5 and 7; G02 and G03 lack 2, 3 and 7. The shared runs 2-3 and 7 are
    // cut out of G01's own, which leaves 1 and 5, while G02 and G03 have nothing left and get no
    // entry.
    const double g01[] = {1, gone, gone, gone, 5, gone, 7, gone};
    const double g02[] = {1, 2, gone, gone, 5, 6, 7, gone};
    const double g03[] = {1, 2, gone, gone, 5, 6, 7, gone};
    const ClockGaps gaps = clockGapsOf({{1, g01}, {2, g02}, {3, g03}}, 8);
    EXPECT_EQ(gaps.everySatellite, (std::vector<MissingRun>{{2, 3}, {7, 7}}));
    ASSERT_EQ(gaps.bySatellite.size(), 1u);
    EXPECT_EQ(gaps.bySatellite[0].first, 1);
    EXPECT_EQ(gaps.bySatellite[0].second, (std::vector<MissingRun>{{1, 1}, {5, 5}}));

    std::ostringstream out;
    // The final 1 limits each line to one run, and the rest are counted as "and 1 more".
    printClockGaps(out, gaps, 'G', firstEpoch(), interval, "  ", 1);
    EXPECT_EQ(out.str(), "  every satellite: 19:31:00 to 19:31:30 (2 epochs) and 1 more\n"
                         "  G01: 19:30:30 to 19:30:30 (1 epoch) and 1 more\n");
    // Both ends of a run belong to it: 0 to 239 is 240 epochs, the last 239 * 30 s = 1:59:30 after
    // the first.
    EXPECT_EQ(missingRunText({0, 239}, firstEpoch(), interval, true),
              "2021-04-28 19:30:00 to 21:29:30 (240 epochs)");
}

TEST(ClockGaps, NoneWhereEverySampleIsHeld)
{
    const double g01[] = {1, 2, 3};
    const ClockGaps gaps = clockGapsOf({{1, g01}}, 3);
    EXPECT_TRUE(gaps.everySatellite.empty());
    EXPECT_TRUE(gaps.bySatellite.empty());
    // With no satellites at all, the three epochs are not reported as a gap.
    EXPECT_TRUE(clockGapsOf({}, 3).everySatellite.empty());
    std::ostringstream out;
    printClockGaps(out, gaps, 'G', firstEpoch(), interval, "  ");
    EXPECT_EQ(out.str(), "");
}
