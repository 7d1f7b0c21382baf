/*
 * Checks what the source hands out without interpolation: stored positions and clocks, and the
 * first time, last time and interval of the data around a request. Tests write files into the
 * fixture's directory, ask through the small helpers of WeeklySamples, and compare the answers
 * with the samples the files were built from. A request loads the file it needs into one of four
 * slots, starting with slot 3 and going down, so several tests also check which weeks are held
 * afterwards. What is on disk and the order of the requests therefore both matter to the expected
 * results.
 */
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

#include "ef18_source_fixture.h"

namespace {

// Weekly files of weeks W - 1, W and W + 1, 0 s to 603900 s every 900 s,
// PRN 5 in row 0.
class WeeklySamples : public Ef18SourceTest {
protected:
    void putThreeWeeks()
    {
        for (int w = W - 1; w <= W + 1; ++w)
            putWeek(file(static_cast<std::uint16_t>(w)));
    }
    // The raw calls take three times; these helpers pass the same one for all.
    int position(int prn, const Gps_Time& t, double* xyz) { return source.rawPosition(prn, t, t, t, xyz); }
    int clock(int prn, const Gps_Time& t, double* c) { return source.rawClock(prn, t, t, t, c); }
    int span(const Gps_Time& t, Gps_Time& first, Gps_Time& last, double& interval, int prn = 5)
    {
        return source.span(prn, t, &first, &last, &interval);
    }
};

// Deriving from WeeklySamples reuses its helpers; only the orbit type and the files written
// differ.
class DailySamples : public WeeklySamples {
protected:
    DailySamples() { source.SetOrbitType(2); }
    // The daily file of week w and day d: from the start of its day to
    // 85500 s later every 900 s.
    void putDay(int w, int d) { put(file(static_cast<std::uint16_t>(w), d * 86400.0, 96), w, d); }
};

struct LookupCase {
    double seconds;
    // Both the expected return value and, when 0, the sign that the output must stay untouched.
    int result;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LookupCase.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.seconds << " s"; }

class ExactEpoch : public WeeklySamples, public ::testing::WithParamInterface<LookupCase> {};

} // namespace

TEST_P(ExactEpoch, SampleOnlyWithinAMicrosecondOfAnEpoch)
{
    putWeek(file(W));
    double xyz[3] = {-1, -1, -1};
    EXPECT_EQ(position(5, at(GetParam().seconds), xyz), GetParam().result);
    // 45000 s is epoch 50 of 900 s. Times half a microsecond to either side still get that sample,
    // while 2 microseconds is too far and leaves the -1 in place.
    EXPECT_EQ(xyz[0], GetParam().result ? expectedX(file(W), 0, 50) : -1.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExactEpoch,
                         ::testing::Values(LookupCase{45000.0, 1}, LookupCase{45000.0000005, 1},
                                           LookupCase{44999.9999995, 1}, LookupCase{45000.000002, 0},
                                           LookupCase{45450.0, 0}));

TEST_F(WeeklySamples, PositionIsTheStoredSampleUnchanged)
{
    const Ef18Fixture f = file(W);
    putWeek(f);
    double xyz[3];
    ASSERT_EQ(position(9, at(900.0 * 17), xyz), 1);
    // PRN 9 is in row 2 of the default list. The comparison is exact, so the stored units may only
    // be scaled by 0.05.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(xyz[k], f.sample(2, 17).units[k] * 0.05);
}

TEST_F(WeeklySamples, TimesBeyondTheWeekAreServedFromTheNeighbouringFiles)
{
    putThreeWeeks();
    double xyz[3];
    // 604800 s of week W is 0 s of week W + 1, and -900 s is 603900 s of week W - 1, its epoch
    // 671. Week W itself is not loaded, as the slots show.
    ASSERT_EQ(position(5, at(604800.0), xyz), 1);
    EXPECT_EQ(xyz[0], expectedX(file(W + 1), 0, 0));
    ASSERT_EQ(position(5, at(-900.0), xyz), 1);
    EXPECT_EQ(xyz[0], expectedX(file(W - 1), 0, 671));
    EXPECT_EQ(slotWeeks(), (std::vector<int>{0, 0, W - 1, W + 1}));
}

TEST_F(WeeklySamples, FlagsRefusePositionAndClockIndependently)
{
    Ef18Fixture f = file(W);
    f.sample = [](unsigned row, std::uint32_t epoch) {
        TestSample s = patternSample(row, epoch);
        // Epoch 3 flags only the position and epoch 4 only the clock, with the value 2 to show
        // that a flag other than 1 refuses too. Epochs 5 and 6 check the clock scale of 1e-10 and
        // its sign.
        s.posFlag = epoch == 3;
        s.clockFlag = epoch == 4 ? 2 : 0;
        s.clockOffset = epoch == 5 ? 12345 : epoch == 6 ? -1 : s.clockOffset;
        return s;
    };
    putWeek(f);
    double xyz[3], c = 0;
    EXPECT_EQ(position(5, at(3 * 900.0), xyz), 0);
    EXPECT_EQ(clock(5, at(3 * 900.0), &c), 1);
    EXPECT_EQ(position(5, at(4 * 900.0), xyz), 1);
    EXPECT_EQ(clock(5, at(4 * 900.0), &c), 0);
    ASSERT_EQ(clock(5, at(5 * 900.0), &c), 1);
    EXPECT_EQ(c, 12345 * 1e-10);
    ASSERT_EQ(clock(5, at(6 * 900.0), &c), 1);
    EXPECT_EQ(c, -1e-10);
}

TEST_F(WeeklySamples, PrnsOutsideOneToSixtyFourAreNeverAvailable)
{
    putWeek(file(W, 0.0, 672, 900.0, {1, 5}));
    const Gps_Time t = at(45000.0);
    for (int prn : {0, 65, 200}) {
        double xyz[3], c;
        Gps_Time first{}, last{};
        double interval = 0;
        EXPECT_EQ(position(prn, t, xyz), 0) << prn;
        EXPECT_EQ(clock(prn, t, &c), 0) << prn;
        EXPECT_EQ(span(t, first, last, interval, prn), 0) << prn;
    }
    EXPECT_TRUE(source.slotLoaded(3)); // the file of the time was loaded all the same
    // PRN 257 gets the sample of PRN 1, as 257 - 256 = 1; the file lists PRN 1 so that there is a
    // row to find.
    double a[3], b[3];
    ASSERT_EQ(position(257, t, a), 1);
    ASSERT_EQ(position(1, t, b), 1);
    EXPECT_EQ(a[0], b[0]);
}

TEST_F(WeeklySamples, FixedAnswersOfTheOtherRawOperations)
{
    putWeek(file(W));
    const Gps_Time t = at(45000.0);
    double out[7];
    // A byte pattern compared with memcmp shows up a write of any value, whatever number the
    // pattern makes as a double.
    std::memset(out, 0x5A, sizeof out);
    double before[7];
    std::memcpy(before, out, sizeof out);
    EXPECT_EQ(source.rawPosVelClock(5, t, t, t, out), 0);
    EXPECT_EQ(source.rawVelocity(5, t, t, t, out), 0);
    EXPECT_EQ(std::memcmp(out, before, sizeof out), 0);
    // Unlike the two calls before it, this one writes a zero although it answers 0.
    EXPECT_EQ(source.rawClockDrift(5, t, t, t, out), 0);
    EXPECT_EQ(out[0], 0.0);
    // Without a new value here, the zero left by the drift call would hide a relativity call that
    // writes nothing. That call answers 1 even for PRN -7 and a time that is not a number.
    out[0] = 3.0;
    EXPECT_EQ(source.rawRelativity(-7, at(std::nan("")), t, t, out), 1);
    EXPECT_EQ(out[0], 0.0);
}

TEST_F(WeeklySamples, SpanJoinsThePreviousAndNextWeek)
{
    putThreeWeeks();
    Gps_Time first{}, last{};
    double interval = 0;
    ASSERT_EQ(span(at(45000.0), first, last, interval), 1);
    EXPECT_TRUE(sameTime(first, at(0.0, W - 1)));
    EXPECT_TRUE(sameTime(last, at(603900.0, W + 1)));
    EXPECT_EQ(interval, 900.0);
    // The slots record the load order: the covering week first (slot 3), then the previous (2),
    // then the next (1).
    EXPECT_EQ(slotWeeks(), (std::vector<int>{0, W + 1, W - 1, W}));
}

TEST_F(WeeklySamples, SpanOfALoneWeekRemembersTheMissingNeighbours)
{
    putWeek(file(W));
    Gps_Time first{}, last{};
    double interval = 0;
    ASSERT_EQ(span(at(45000.0), first, last, interval), 1);
    EXPECT_TRUE(sameTime(first, at(0.0)));
    EXPECT_TRUE(sameTime(last, at(603900.0)));
    // The second request is in the same week, so it would look for the same two missing
    // neighbours; no file may be opened for them again.
    EXPECT_EQ(opensDuring([&] { span(at(46000.0), first, last, interval); }), 0u);
}

TEST(WeeklySpanJoin, NeighboursThatDoNotContinueTheDataAreNotJoined)
{
    // first and last, with their weeks, are the expected ends of the span; the three fixtures are
    // the files on disk.
    struct Case {
        const char* what;
        Ef18Fixture previous, covering, next;
        double first, last;
        std::uint16_t firstWeek, lastWeek;
    };
    Ef18Files f;
    const std::uint16_t W = Ef18Files::W;
    // Files join only when the next one starts one interval after the last epoch before it. 671
    // epochs from 0 s end at 603000 s, which leaves a gap of 1800 s. The first four cases break
    // one side and expect the other to join still; the last two break both.
    const std::vector<Case> cases = {
        {"previous ends one epoch early", f.file(W - 1, 0, 671), f.file(W), f.file(W + 1), 0, 603900, W - 1,
         W + 1},
        {"covering ends one epoch early", f.file(W - 1), f.file(W, 0, 671), f.file(W + 1), 0, 603000, W - 1, W},
        {"covering starts late", f.file(W - 1), f.file(W, 900, 671), f.file(W + 1), 900, 603900, W, W + 1},
        {"next starts late", f.file(W - 1), f.file(W), f.file(W + 1, 900, 671), 0, 603900, W - 1, W},
        {"other interval", f.file(W - 1, 0, 2016, 300), f.file(W), f.file(W + 1, 0, 2016, 300), 0, 603900, W,
         W},
        {"without the PRN", f.file(W - 1, 0, 672, 900, {1}), f.file(W), f.file(W + 1, 0, 672, 900, {9}), 0,
         603900, W, W},
    };
    for (const Case& c : cases) {
        // A new source for each case, so that no held file or remembered failure carries over.
        Ef18Files files;
        files.putWeek(c.previous);
        files.putWeek(c.covering);
        files.putWeek(c.next);
        Gps_Time first{}, last{};
        double interval = 0;
        ASSERT_EQ(files.source.span(5, at(300000.0), &first, &last, &interval), 1) << c.what;
        EXPECT_TRUE(sameTime(first, at(c.first, c.firstWeek))) << c.what;
        EXPECT_TRUE(sameTime(last, at(c.last, c.lastWeek))) << c.what;
        EXPECT_EQ(interval, 900.0) << c.what;
    }
}

TEST_F(WeeklySamples, SpanForAPrnTheFileLacksLeavesTheOutputsAlone)
{
    putWeek(file(W, 0.0, 672, 900.0, {1}));
    // Values no file would give, so that a partial write shows.
    Gps_Time first{1.0, 2}, last{3.0, 4};
    double interval = 5;
    EXPECT_EQ(span(at(45000.0), first, last, interval), 0);
    EXPECT_TRUE(sameTime(first, Gps_Time{1.0, 2}));
    EXPECT_TRUE(sameTime(last, Gps_Time{3.0, 4}));
    EXPECT_EQ(interval, 5.0);
}

TEST_F(WeeklySamples, SpanKeepsTheCoveringFileWhenANeighbourReplacesIt)
{
    // All four slots in use and the covering file's slot next in turn: the
    // next week, with another interval, is loaded into that very slot.
    for (int w = W - 4; w <= W + 2; ++w)
        if (w != W)
            putWeek(file(static_cast<std::uint16_t>(w)));
    putWeek(file(W, 900.0, 671));
    putWeek(file(W + 1, 0.0, 2016, 300.0));
    // The first four loads fill slots 3, 2, 1 and 0, leaving W in slot 0. W + 2, W - 1 and W - 3
    // then take slots 3, 2 and 1; W - 3 has to be loaded again because W - 1 replaced it. Slot 0
    // is next, and W - 1 is already held, so the span's only load is W + 1, into the slot of W.
    for (int w : {W - 4, W - 3, W - 2, int{W}, W + 2, W - 1, W - 3})
        source.selectSlot(at(1000.0, static_cast<std::uint16_t>(w)), w, 0);
    ASSERT_EQ(source.slotReplacedNext(), 0);
    ASSERT_EQ(source.slotAt(0).header.gpsWeek, W);

    Gps_Time first{}, last{};
    double interval = 0;
    ASSERT_EQ(span(at(45000.0), first, last, interval), 1);
    EXPECT_EQ(source.slotAt(0).header.gpsWeek, W + 1);
    // The answer must still come from the replaced file: 900 s to 603900 s every 900 s. Week W - 1
    // ends 1800 s before it and week W + 1 has another interval, so neither joins.
    EXPECT_TRUE(sameTime(first, at(900.0)));
    EXPECT_TRUE(sameTime(last, at(603900.0)));
    EXPECT_EQ(interval, 900.0);
}

TEST_F(DailySamples, SpanJoinsThePreviousAndNextDay)
{
    for (int d = 2; d <= 4; ++d)
        putDay(W, d);
    Gps_Time first{}, last{};
    double interval = 0;
    // 299200 s is in day 3, so the span runs from the start of day 2 to 4 * 86400 + 85500 = 431100
    // s.
    ASSERT_EQ(span(at(299200.0), first, last, interval), 1);
    EXPECT_TRUE(sameTime(first, at(172800.0)));
    EXPECT_TRUE(sameTime(last, at(431100.0)));
    EXPECT_EQ(interval, 900.0);
}

TEST_F(DailySamples, DayZeroJoinsDaySixOfThePreviousWeek)
{
    putDay(W - 1, 6);
    putDay(W, 0);
    Gps_Time first{}, last{};
    double interval = 0;
    // Day 6 of week W - 1 ends at 603900 s, one interval before day 0 of week W. Day 1 has no
    // file, so the span stops at 85500 s.
    ASSERT_EQ(span(at(40000.0), first, last, interval), 1);
    EXPECT_TRUE(sameTime(first, at(6 * 86400.0, W - 1)));
    EXPECT_TRUE(sameTime(last, at(85500.0)));

    // A gap of more than one interval before the day-0 file is not joined.
    Ef18Files gap(2);
    gap.put(gap.file(W - 1, 6 * 86400.0, 95), W - 1, 6);
    gap.put(gap.file(W, 0.0, 96), W, 0);
    ASSERT_EQ(gap.source.span(5, at(40000.0), &first, &last, &interval), 1);
    EXPECT_TRUE(sameTime(first, at(0.0)));
}

TEST_F(WeeklySamples, WeeksFarApartNeitherOverflowNorServe)
{
    // A half-day file opened for week 4000 whose header says week 100: the
    // week difference times 604800 does not fit 32 bits.
    source.SetOrbitType(3);
    // (4000 - 100) * 604800 = 2358720000, above the signed 32-bit limit of 2147483647.
    put(file(100, 0.0, 96), 4000, 0, 0);
    double xyz[3];
    EXPECT_EQ(position(5, at(20000.0, 4000), xyz), 0);
    // The file did load, so the refusal above comes from its times and not from a failed open.
    EXPECT_TRUE(source.slotLoaded(3));
}

TEST_F(WeeklySamples, UnusableRequestTimesAnswerNotAvailable)
{
    putWeek(file(W));
    const double inf = std::numeric_limits<double>::infinity();
    // 1e19 is finite but beyond a signed 64-bit integer, which ends near 9.2e18.
    for (double s : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300, -1e300, 1e19}) {
        double xyz[3] = {7, 7, 7}, c = 7;
        Gps_Time first{}, last{};
        double interval = 0;
        EXPECT_EQ(position(5, at(s), xyz), 0) << s;
        EXPECT_EQ(clock(5, at(s), &c), 0) << s;
        span(at(s), first, last, interval); // whatever it answers, it must not misbehave
        // The interpolating call has to refuse these times as well, and the 7s must survive all
        // the calls.
        EXPECT_EQ(source.position(5, at(s), xyz), 0) << s;
        EXPECT_EQ(xyz[0], 7.0);
        EXPECT_EQ(c, 7.0);
    }
}
