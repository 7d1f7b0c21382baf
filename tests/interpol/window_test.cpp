/*
 * Checks when the interpolator builds, reuses, drops or refuses a window of 17 samples, and how
 * placeWindow picks its centre and step. A TableSource plays the raw source, and its logs are the
 * main evidence: a span record marks an attempt to place a window, and 17 position records a full
 * sampling. Comparing these counts after a query tells whether a stored window served it or a new
 * one was built. Tests that call clearLog() count only what happens afterwards.
 */
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

#include "interpolation_window.h"
#include "table_source.h"

namespace {

// The same week as the default grid of TableSource, so at(s) lies on that grid without a setGrid
// call.
constexpr std::uint16_t W = 1300;
constexpr int prn = 5;

Gps_Time at(double seconds, std::uint16_t week = W) { return Gps_Time{seconds, week}; }

// Seconds of the sample times asked for, in the order of the calls.
std::vector<double> secondsOf(const std::vector<TableSource::Call>& calls)
{
    std::vector<double> s;
    for (const auto& c : calls)
        s.push_back(c.t.seconds);
    return s;
}

struct BuildCase {
    const char* what;
    double seconds;
    std::uint16_t week;
    bool built;
};

// Found by GoogleTest through argument-dependent lookup, so a failing case is reported by its text
// instead of its raw bytes.
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.what; }

class WindowLimits : public ::testing::TestWithParam<BuildCase> {};

} // namespace

TEST(BuildWindow, CentreStepSamplesAndClockOrder)
{
    TableSource source;
    ASSERT_EQ(source.buildWindow(prn, at(45000.0)), 1);
    ASSERT_EQ(source.spans.size(), 1u);
    std::vector<double> expected;
    // Samples are asked for from the latest to the earliest: 52200 down to 37800, with the centre
    // at index 8. Other tests rely on this order when they index the log.
    for (int k = 8; k >= -8; --k)
        expected.push_back(45000.0 + k * 900.0);
    EXPECT_EQ(secondsOf(source.positions), expected);
    // Only two clocks are read, the one a step after the centre first and then the centre's own.
    EXPECT_EQ(secondsOf(source.clocks), (std::vector<double>{45900.0, 45000.0}));
    for (const auto& call : source.positions) {
        EXPECT_EQ(call.prn, prn);
        EXPECT_EQ(call.t.week, W);
        // The raw source is told the step that the window serves, 45000 to 45900, and not the
        // wider range of the samples.
        EXPECT_TRUE(sameTime(call.windowStart, at(45000.0)));
        EXPECT_TRUE(sameTime(call.windowEnd, at(45900.0)));
    }
}

TEST(BuildWindow, WindowServesItsStepAndIsRebuiltAfterIt)
{
    TableSource source;
    double xyz[3];
    ASSERT_EQ(source.position(prn, at(45000.0), xyz), 1);
    // The served step is half open: 45899 still belongs to the window centred on 45000, while
    // 45900 starts the next one.
    ASSERT_EQ(source.position(prn, at(45899.0), xyz), 1);
    EXPECT_EQ(source.spans.size(), 1u);
    EXPECT_EQ(source.positions.size(), 17u);

    ASSERT_EQ(source.position(prn, at(45900.0), xyz), 1);
    EXPECT_EQ(source.spans.size(), 2u);
    EXPECT_EQ(source.positions.size(), 34u);
    // Index 17 is the first sample of the second build, so the new window is sampled in full and
    // takes nothing over from the old one.
    EXPECT_EQ(source.positions[17].t.seconds, 45900.0 + 8 * 900.0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(xyz[k], source.trajectory(45900.0, k)); // the new centre sample itself
}

TEST(BuildWindow, SameWindowFoundAgainIsNotSampledAgain)
{
    TableSource source;
    ASSERT_EQ(source.buildWindow(prn, at(45000.0)), 1);
    // A direct buildWindow call asks for the span again even when a window exists. Only then is
    // the centre found to be 45000 once more and the sampling skipped, hence two spans but 17
    // positions.
    ASSERT_EQ(source.buildWindow(prn, at(45500.0)), 1); // the same centre and step
    EXPECT_EQ(source.spans.size(), 2u);
    EXPECT_EQ(source.positions.size(), 17u);
}

TEST_P(WindowLimits, NeedsSeventeenSamplesAndHalfSpanOf2400Seconds)
{
    const BuildCase& c = GetParam();
    TableSource source;
    EXPECT_EQ(source.buildWindow(prn, at(c.seconds, c.week)), c.built ? 1 : 0);
}

// With a step of 900 s the samples reach 7200 s to either side of the centre. At 6300 the
// half-span test passes but the first sample falls at -900; at 596700 the last one falls exactly
// on 603900, the end of the data. At 2000 the centre is 1800, less than 2400 s from the start.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowLimits,
    ::testing::Values(BuildCase{"2000 s: half-span 1800 s", 2000.0, W, false},
                      BuildCase{"6300 s: first sample before the data", 6300.0, W, false},
                      BuildCase{"7200 s: first whole window", 7200.0, W, true},
                      BuildCase{"596700 s: last whole window", 596700.0, W, true},
                      BuildCase{"597600 s: last sample after the data", 597600.0, W, false},
                      BuildCase{"previous week", 45000.0, W - 1, false},
                      BuildCase{"next week", 45000.0, W + 1, false},
                      BuildCase{"NaN", std::numeric_limits<double>::quiet_NaN(), W, false},
                      BuildCase{"infinity", std::numeric_limits<double>::infinity(), W, false},
                      BuildCase{"minus infinity", -std::numeric_limits<double>::infinity(), W, false},
                      BuildCase{"huge", 1e300, W, false}));

TEST(BuildWindow, HalfSpanFailureSamplesNothingAndKeepsTheOldWindow)
{
    TableSource source;
    ASSERT_EQ(source.buildWindow(prn, at(45000.0)), 1);
    source.clearLog();
    // The centre would be 1800. This refusal comes before any sampling, so the stored samples have
    // not been touched and can stay valid.
    EXPECT_EQ(source.buildWindow(prn, at(2000.0)), 0);
    EXPECT_TRUE(source.positions.empty());
    double xyz[3];
    EXPECT_EQ(source.position(prn, at(45100.0), xyz), 1);
    // The one span record is from the refused build; the position call added none.
    EXPECT_EQ(source.spans.size(), 1u); // the old window still serves
}

TEST(BuildWindow, FailedSamplingLeavesNoWindow)
{
    TableSource source;
    ASSERT_EQ(source.buildWindow(prn, at(45000.0)), 1);
    // Here the span test passes and sampling starts, which overwrites the stored window. The last
    // of the 17 samples, at 6300 - 7200 = -900, is the one that fails.
    EXPECT_EQ(source.buildWindow(prn, at(6300.0)), 0);
    EXPECT_EQ(source.positions.back().t.seconds, -900.0);
    source.clearLog();
    double xyz[3];
    EXPECT_EQ(source.position(prn, at(45000.0), xyz), 1);
    EXPECT_EQ(source.spans.size(), 1u); // rebuilt: the old window was dropped
}

TEST(BuildWindow, MissingPositionAtAnyEpochFailsTheBuild)
{
    for (int k = -8; k <= 8; ++k) {
        TableSource source;
        // One epoch is removed in each pass, so both ends and the centre are shown to be required.
        source.missingPositions = {45000.0 + k * 900.0};
        EXPECT_EQ(source.buildWindow(prn, at(45000.0)), 0) << k;
    }
}

TEST(BuildWindow, SourceWithoutIntervalGetsAStepFromItsSpan)
{
    struct Case {
        double halfSpan, step, centreOffset;
    };
    const double t = 300000.0;
    // With a half-span of 20000 the step is 2400. Counted from the start at 280000, eight whole
    // steps give 299200, which is the centre 800 s before t. With 2400 on either side the step is
    // 300 and the samples run exactly from 297600 to 302400.
    for (const Case& c : {Case{20000.0, 2400.0, -800.0}, Case{2400.0, 300.0, 0.0}}) {
        TableSource source;
        source.setGrid(W, t - c.halfSpan, t + c.halfSpan, 0.0);
        ASSERT_EQ(source.buildWindow(prn, at(t)), 1) << c.halfSpan;
        // Index 8 is the centre, since the log runs from eight steps after it to eight steps
        // before it.
        EXPECT_EQ(source.positions[8].t.seconds, t + c.centreOffset);
        EXPECT_EQ(source.positions[0].t.seconds - source.positions[1].t.seconds, c.step);
    }
    TableSource source;
    // One second less on each side falls below the required half-span of 2400 s.
    source.setGrid(W, t - 2399.0, t + 2399.0, 0.0);
    EXPECT_EQ(source.buildWindow(prn, at(t)), 0);
}

TEST(BuildWindow, IntervalBelow300SecondsIsRefused)
{
    TableSource source;
    // The grid does hold samples at 240 s, so the refusal comes from the interval itself, as the
    // empty position log confirms.
    source.setGrid(W, 0.0, 603900.0, 240.0);
    EXPECT_EQ(source.buildWindow(prn, at(45000.0)), 0);
    EXPECT_TRUE(source.positions.empty());
}

TEST(BuildWindow, NonFiniteSpanIsRefused)
{
    // The list also holds a finite but negative interval, which must be refused in the same way,
    // before any sample is asked for.
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -900.0}) {
        TableSource source;
        source.interval = bad;
        EXPECT_EQ(source.buildWindow(prn, at(45000.0)), 0) << bad;
        EXPECT_TRUE(source.positions.empty());
    }
}

TEST(BuildWindow, MissingClockAtTheCentre)
{
    TableSource strict(false);
    strict.missingClocks = {45000.0};
    double out[7];
    EXPECT_EQ(strict.buildWindow(prn, at(45000.0)), 0);
    EXPECT_EQ(strict.position(prn, at(45000.0), out), 0); // no window was left

    // Allowed to miss it, the window is built and serves positions, while
    // every operation that would give out its clock refuses, with its
    // outputs untouched; so does a window missing the clock one step on.
    for (double missing : {45000.0, 45900.0}) {
        // Both cases matter because the window for 45100 takes its clocks from the centre at 45000
        // and from 45900, one step on.
        TableSource lenient(true);
        lenient.missingClocks = {missing};
        ASSERT_EQ(lenient.buildWindow(prn, at(45000.0)), 1) << missing;
        TableSource complete(true);
        const Gps_Time t = at(45100.0);
        double offset = -1, drift = -1, correction = 0, xyz[3], vxyz[3], expected[3];
        // Marker values no result is expected to equal, set again in each pass, so that a partly
        // written output shows.
        for (double& v : out)
            v = -7.0;
        EXPECT_EQ(lenient.clock(prn, t, &offset), 0);
        EXPECT_EQ(offset, -1.0);
        EXPECT_EQ(lenient.clockDrift(prn, t, &drift), 0);
        EXPECT_EQ(drift, -1.0);
        EXPECT_EQ(lenient.posVelClock(prn, t, out), 0);
        for (double v : out)
            EXPECT_EQ(v, -7.0);
        ASSERT_EQ(lenient.position(prn, t, xyz), 1);
        ASSERT_EQ(complete.position(prn, t, expected), 1);
        // Compared bit for bit with a source that has all its clocks: a missing clock must not
        // alter positions or velocities at all.
        EXPECT_EQ(std::memcmp(xyz, expected, sizeof xyz), 0);
        ASSERT_EQ(lenient.velocity(prn, t, vxyz), 1);
        ASSERT_EQ(complete.velocity(prn, t, expected), 1);
        EXPECT_EQ(std::memcmp(vxyz, expected, sizeof vxyz), 0);
        EXPECT_EQ(lenient.relativity(prn, t, &correction), 1);
        // The correction started at zero, so a nonzero value proves that it was written without
        // needing the clock.
        EXPECT_NE(correction, 0.0);
        EXPECT_EQ(lenient.available(prn, t), 1);
        EXPECT_EQ(lenient.spans.size(), 1u); // all from the one window
    }
}

TEST(BuildWindow, ClockBeforeTheCentreIsNeverRead)
{
    // A strict source fails the build on a missing clock that it reads, so success here shows that
    // 44100, one step before the centre, was not asked for.
    TableSource source(false);
    source.missingClocks = {44100.0};
    EXPECT_EQ(source.buildWindow(prn, at(45000.0)), 1);
}

TEST(BuildWindow, ResetForgetsOnlyValidPrns)
{
    TableSource source;
    double xyz[3];
    ASSERT_EQ(source.position(3, at(45000.0), xyz), 1);
    source.reset(0);
    source.reset(65);
    // The value is 1859. Its low 8 bits give 67, which is out of range; folding it further by 64
    // would wrongly reach PRN 3.
    source.reset(3 + 256 * 7 + 64); // low 8 bits 67
    EXPECT_EQ(source.position(3, at(45100.0), xyz), 1);
    EXPECT_EQ(source.spans.size(), 1u);
    source.reset(3);
    EXPECT_EQ(source.position(3, at(45100.0), xyz), 1);
    EXPECT_EQ(source.spans.size(), 2u);
}

TEST(BuildWindow, OnlyPrnsOneToSixtyFourHaveWindows)
{
    // The table serves samples for any PRN; the PRNs without a window slot
    // must be refused before anything is asked or stored.
    TableSource source(false);
    double xyz[3];
    ASSERT_EQ(source.position(1, at(45000.0), xyz), 1);
    ASSERT_EQ(source.position(64, at(45000.0), xyz), 1);
    source.clearLog();
    // PRNs are reduced to their low 8 bits before the range check: 256 and -256 become 0, -1
    // becomes 255 and 1480 becomes 200, all outside 1 to 64.
    for (int p : {0, 65, 255, 256, 256 * 5 + 200, -1, -256})
        EXPECT_EQ(source.buildWindow(p, at(45000.0)), 0) << p;
    EXPECT_TRUE(source.spans.empty());
    EXPECT_TRUE(source.positions.empty());

    // The neighbours' windows and the clock option are as they were.
    EXPECT_EQ(source.position(1, at(45100.0), xyz), 1);
    EXPECT_EQ(source.position(64 + 256, at(45100.0), xyz), 1); // low 8 bits 64
    EXPECT_TRUE(source.spans.empty());
    source.missingClocks = {45000.0};
    // A source that must have its clocks still refuses a missing one, so the refused PRNs did not
    // overwrite that setting.
    EXPECT_EQ(source.buildWindow(2, at(45000.0)), 0);
}

TEST(BuildWindow, WeekZeroRequestsBuildAndAreServed)
{
    TableSource source;
    source.setGrid(0, 0.0, 603900.0, 900.0);
    double xyz[3];
    ASSERT_EQ(source.position(prn, at(45000.0, 0), xyz), 1);
    EXPECT_EQ(xyz[0], source.trajectory(45000.0, 0));
    EXPECT_EQ(source.position(prn, at(45450.0, 0), xyz), 1);
    EXPECT_EQ(source.spans.size(), 1u); // served by the window of week 0
    // A PRN that never had a window is not served by the empty one.
    EXPECT_EQ(source.position(prn + 1, at(0.0, 0), xyz), 0);
    EXPECT_EQ(source.spans.size(), 2u);
}

TEST(BuildWindow, SpanReachingAcrossThousandsOfWeeks)
{
    // (4000 - 100) weeks x 604800 s does not fit 32 bits.
    TableSource source;
    source.setGrid(4000, 0.0, 603900.0, 900.0);
    const Gps_Time first{0.0, 100};
    source.spanFirst = &first;
    // The span starts 2358720000 s before the grid week. That is a whole number of 900 s steps, so
    // the centre still falls on 45000 and the samples on the grid.
    EXPECT_EQ(source.buildWindow(prn, at(45000.0, 4000)), 1);
    const Gps_Time farLast{603900.0, 65535};
    const Gps_Time nearFirst{0.0, 4000};
    source.spanFirst = &nearFirst;
    source.spanLast = &farLast;
    // Another request time forces a new sampling, since 45000 would find the window already built.
    // The end of the span now lies 61535 weeks ahead.
    EXPECT_EQ(source.buildWindow(prn, at(90000.0, 4000)), 1);
}

// What the refusal finder reads from the rule besides built or not: which
// test refuses (the interval's before the span's, as no other span mends
// it) and, for a short span, the centre as it stood.
TEST(PlaceWindow, OutcomeCentreAndStep)
{
    struct Case {
        const char* what;
        double first, last, interval, seconds;
        WindowPlacement outcome;
        double centre, step;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"on the epochs", 0.0, 603900.0, 900.0, 45899.0, WindowPlacement::placed, 45000.0, 900.0},
        {"short span", 0.0, 603900.0, 900.0, 2000.0, WindowPlacement::spanTooShort, 1800.0, 900.0},
        {"short span at the end", 0.0, 603900.0, 900.0, 603000.0, WindowPlacement::spanTooShort, 603000.0,
         900.0},
        {"interval 240 s", 0.0, 603900.0, 240.0, 45000.0, WindowPlacement::intervalTooShort, 45000.0, 240.0},
        {"interval 240 s near the start", 0.0, 603900.0, 240.0, 100.0, WindowPlacement::intervalTooShort, 100.0,
         240.0},
        {"interval NaN", 0.0, 603900.0, nan, 45000.0, WindowPlacement::intervalTooShort, 45000.0, nan},
        {"no interval, wide span", 280000.0, 320000.0, 0.0, 300000.0, WindowPlacement::placed, 299200.0,
         2400.0},
        {"no interval, 2400 s either side", 297600.0, 302400.0, 0.0, 300000.0, WindowPlacement::placed,
         300000.0, 300.0},
        {"no interval, 2399 s either side", 297601.0, 302399.0, 0.0, 300000.0, WindowPlacement::spanTooShort,
         300000.0, 0.0},
    };
    for (const Case& c : cases) {
        // Start values that no case expects, so outputs left unset would show. Centre and step are
        // checked for refusals as well.
        double centre = -1.0, step = -1.0;
        EXPECT_EQ(placeWindow(at(c.seconds), at(c.first), at(c.last), c.interval, centre, step), c.outcome)
            << c.what;
        EXPECT_EQ(centre, c.centre) << c.what;
        // NaN compares unequal to itself, so this case needs its own test.
        if (std::isnan(c.step))
            EXPECT_TRUE(std::isnan(step)) << c.what;
        else
            EXPECT_EQ(step, c.step) << c.what;
    }
}
