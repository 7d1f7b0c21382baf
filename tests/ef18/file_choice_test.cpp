#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "ef18_source_fixture.h"

namespace {

class WeeklyChoice : public Ef18SourceTest {};

class DailyChoice : public Ef18SourceTest {
protected:
    DailyChoice() : Ef18SourceTest(2) {}
};

// A half-day file under the name of key (week, day, hour) covering
// [first, last] seconds of week W every 900 s.
void putHalfDay(const Ef18Files& files, int week, int day, int hour, double first, double last)
{
    files.put(files.file(Ef18Files::W, first, static_cast<std::uint32_t>((last - first) / 900.0) + 1), week,
              day, hour);
}

class HalfDayChoice : public Ef18SourceTest {
protected:
    HalfDayChoice() : Ef18SourceTest(3) {}
    void putHalfDay(int week, int day, int hour, double first, double last)
    {
        ::putHalfDay(*this, week, day, hour, first, last);
    }
};

struct NormalizeCase {
    double seconds;
    std::uint16_t week;
    double outSeconds;
    int day;
};

void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << c.seconds << " s"; }

class NormalizeTime : public ::testing::TestWithParam<NormalizeCase> {};

struct HalfDayKey {
    double seconds;
    int week, day, hour;
};

void PrintTo(const HalfDayKey& c, std::ostream* os) { *os << c.seconds << " s"; }

class HalfDayKeys : public HalfDayChoice, public ::testing::WithParamInterface<HalfDayKey> {};

} // namespace

TEST_P(NormalizeTime, FoldsSecondsIntoOneWeek)
{
    const NormalizeCase& c = GetParam();
    Gps_Time out{};
    int day = -1;
    ASSERT_TRUE(EphEf18File::normalizeTime(at(c.seconds, 1000), out, day));
    EXPECT_EQ(out.week, c.week);
    EXPECT_EQ(out.seconds, c.outSeconds);
    EXPECT_EQ(day, c.day);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeTime,
    ::testing::Values(NormalizeCase{-1.0, 999, 604799.0, 6}, NormalizeCase{604800.0, 1001, 0.0, 0},
                      NormalizeCase{1209600.5, 1002, 0.5, 0}, NormalizeCase{-604800.0, 998, 604800.0, 6},
                      NormalizeCase{45000.0, 1000, 45000.0, 0}, NormalizeCase{604799.0, 1000, 604799.0, 6},
                      NormalizeCase{300000.0, 1000, 300000.0, 3},
                      // 65536 + 1000 weeks later: the week wraps in 16 bits.
                      NormalizeCase{66536.0 * 604800.0 + 7.0, 2000, 7.0, 0}));

TEST(NormalizeTimeFailure, NonFiniteSecondsAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double s : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
        Gps_Time out{1.0, 7};
        int day = 3;
        EXPECT_FALSE(EphEf18File::normalizeTime(at(s), out, day));
        EXPECT_EQ(out.week, 7);
        EXPECT_EQ(day, 3);
    }
    Gps_Time out{};
    int day = -1;
    ASSERT_TRUE(EphEf18File::normalizeTime(at(1e300), out, day)); // no integer can hold its weeks
    EXPECT_GE(out.seconds, 0.0);
    EXPECT_LT(out.seconds, 604800.0);
    EXPECT_TRUE(day >= 0 && day <= 6);
}

TEST_F(WeeklyChoice, LoadsIntoSlotsThreeToZeroThenReplacesInTheSameOrder)
{
    for (int w = W; w < W + 6; ++w)
        putWeek(file(static_cast<std::uint16_t>(w)));
    EXPECT_EQ(source.selectSlot(at(1.0, W), W, 0), 3);
    EXPECT_EQ(source.selectSlot(at(1.0, W + 1), W + 1, 0), 2);
    EXPECT_EQ(source.selectSlot(at(1.0, W + 2), W + 2, 0), 1);
    EXPECT_EQ(source.selectSlot(at(1.0, W + 3), W + 3, 0), 0);
    EXPECT_EQ(slotWeeks(), (std::vector<int>{W + 3, W + 2, W + 1, W}));
    EXPECT_EQ(source.selectSlot(at(1.0, W + 4), W + 4, 0), 3);
    EXPECT_EQ(source.selectSlot(at(1.0, W + 5), W + 5, 0), 2);
    EXPECT_EQ(slotWeeks(), (std::vector<int>{W + 3, W + 2, W + 5, W + 4}));
}

TEST_F(WeeklyChoice, HeldWeekIsAnsweredWithoutTouchingTheDisk)
{
    putWeek(file(W));
    ASSERT_EQ(source.selectSlot(at(1.0), W, 0), 3);
    EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.selectSlot(at(500000.0), W, 5), 3); }), 0u);
    double xyz[3];
    EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.rawPosition(5, at(45000.0), at(0), at(0), xyz), 1); }), 0u);
}

TEST_F(WeeklyChoice, FailureMemoryHoldsTenKeysAndOverwritesTheOldest)
{
    // No file exists. Each new key is tried once; a remembered key is not.
    const auto tries = [&](int week, double seconds) {
        return opensDuring(
            [&] { EXPECT_EQ(source.selectSlot(at(seconds, static_cast<std::uint16_t>(week)), week, 0), -1); });
    };
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(tries(W + k, 100.0 * k), 1u) << k;
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(tries(W + k, 2000.0), 0u) << k;
    EXPECT_EQ(tries(W + 10, 3000.0), 1u); // takes entry 0, the oldest
    EXPECT_EQ(tries(W + 10, 3000.0), 0u);
    EXPECT_EQ(tries(W, 4000.0), 1u); // the first key is tried again
    EXPECT_EQ(tries(W + 2, 5000.0), 0u);
}

TEST_F(WeeklyChoice, RememberedFailureStillReleasesTheNextVictim)
{
    for (int w = W; w < W + 5; ++w)
        putWeek(file(static_cast<std::uint16_t>(w)));
    for (int w = W; w < W + 4; ++w)
        source.selectSlot(at(1.0, static_cast<std::uint16_t>(w)), w, 0);
    EXPECT_EQ(source.selectSlot(at(1.0, W + 9), W + 9, 0), -1); // missing: slot 3 released
    EXPECT_FALSE(source.slotLoaded(3));
    EXPECT_EQ(source.selectSlot(at(2.0, W + 4), W + 4, 0), 3); // the free slot
    EXPECT_EQ(source.slotReplacedNext(), 2);
    EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.selectSlot(at(3.0, W + 9), W + 9, 0), -1); }), 0u);
    EXPECT_FALSE(source.slotLoaded(2));
    EXPECT_EQ(source.slotReplacedNext(), 1);
}

TEST_F(WeeklyChoice, FileWithAnotherWeekInItsHeaderIsRejected)
{
    put(file(W + 1), W);
    EXPECT_EQ(source.selectSlot(at(1.0), W, 0), -1);
}

TEST_F(WeeklyChoice, OrbitTypeChangeKeepsTheHeldFiles)
{
    putWeek(file(W));
    ASSERT_EQ(source.selectSlot(at(1.0), W, 0), 3);
    source.SetOrbitType(1); // ".prc" files; the held ".eph" file still answers
    EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.selectSlot(at(2.0), W, 0), 3); }), 0u);
}

TEST_F(WeeklyChoice, NonFiniteTimeChoosesNothing)
{
    putWeek(file(W));
    for (double s : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.selectSlot(at(s), W, 0), -1); }), 0u);
}

// The samples' lookups keep the held file that answered a day, until the
// slots or the orbit type change: once weekly, the first held file of the
// week answers every day, the day-0 file here, which lacks day 1's times.
TEST_F(DailyChoice, OrbitTypeChangeMatchesTheHeldFilesAnewForSamples)
{
    put(file(W, 86400.0, 96), W, 1);
    put(file(W, 0.0, 96), W, 0);
    const Gps_Time day1 = at(86400.0 + 9000.0);
    const Gps_Time day0 = at(9000.0);
    double xyz[3];
    ASSERT_EQ(source.rawPosition(5, day1, day1, day1, xyz), 1); // slot 3
    ASSERT_EQ(source.rawPosition(5, day0, day0, day0, xyz), 1); // slot 2
    ASSERT_EQ(source.rawPosition(5, day1, day1, day1, xyz), 1); // slot 3 again, held
    source.SetOrbitType(0);
    EXPECT_EQ(source.rawPosition(5, day1, day1, day1, xyz), 0);
    EXPECT_EQ(source.rawPosition(5, day0, day0, day0, xyz), 1);
}

TEST_F(DailyChoice, HeldDayAnswersOnlyWhenItOverlapsByMoreThan21600Seconds)
{
    // Files of day 2 reaching 21600 s and 21600.5 s into day 3.
    put(file(W, 2 * 86400.0, 121), W, 2);
    ASSERT_EQ(source.selectSlot(at(2 * 86400.0), W, 2), 3);
    EXPECT_EQ(source.selectSlot(at(3 * 86400.0), W, 3), -1); // ecf13003.orb is missing

    Ef18Files other(2);
    other.put(other.file(W, 2 * 86400.0 + 0.5, 121), W, 2);
    ASSERT_EQ(other.source.selectSlot(at(2 * 86400.0), W, 2), 3);
    EXPECT_EQ(other.opensDuring([&] { EXPECT_EQ(other.source.selectSlot(at(3 * 86400.0), W, 3), 3); }), 0u);
}

TEST_P(HalfDayKeys, FileIsChosenByTheTimeThreeHoursBefore)
{
    const HalfDayKey& c = GetParam();
    put(file(W, 0.0, 10), c.week, c.day, c.hour); // the key's file, whatever it holds
    EXPECT_NE(source.selectSlot(at(c.seconds), 0, 0), -1);
    EXPECT_EQ(source.slotAt(3).header.epochCount, 10u);
}

INSTANTIATE_TEST_SUITE_P(Cases, HalfDayKeys,
                         ::testing::Values(HalfDayKey{0.0, 1299, 6, 12}, HalfDayKey{10800.0, 1300, 0, 0},
                                           HalfDayKey{53999.0, 1300, 0, 0}, HalfDayKey{54000.0, 1300, 0, 12},
                                           HalfDayKey{97200.0, 1300, 1, 0}, HalfDayKey{-1.0, 1299, 6, 12},
                                           HalfDayKey{604800.0 + 10800.0, 1301, 0, 0}));

TEST_F(HalfDayChoice, HalfDayBeforeIsTriedWhenTheKeyFileIsMissing)
{
    putHalfDay(1299, 6, 12, 0.0, 900.0);
    EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.selectSlot(at(10800.0), 0, 0), 3); }), 2u);
}

TEST_F(HalfDayChoice, HeldFileReachingExactly30000SecondsDoesNotAnswerAlone)
{
    putHalfDay(1300, 0, 0, 0.0, 84600.0);
    ASSERT_EQ(source.selectSlot(at(10800.0), 0, 0), 3);
    // 54600 s (key 1300/0/12, missing): the held file reaches 30000 s beyond.
    EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.selectSlot(at(54600.0), 0, 0), 3); }), 1u);
    // 54599.5 s: 30000.5 s beyond, answered from the held file alone.
    EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.selectSlot(at(54599.5), 0, 0), 3); }), 0u);

    // With the key's file present it is loaded into the free slot.
    Ef18Files other(3);
    ::putHalfDay(other, 1300, 0, 0, 0.0, 84600.0);
    ::putHalfDay(other, 1300, 0, 12, 43200.0, 129600.0);
    ASSERT_EQ(other.source.selectSlot(at(10800.0), 0, 0), 3);
    EXPECT_EQ(other.source.selectSlot(at(54600.0), 0, 0), 2);
}

TEST_F(HalfDayChoice, HalfDayBeforeThatWasTheLastLoadIsNotLoadedAgain)
{
    putHalfDay(1300, 0, 0, 10800.0, 20000.0);
    ASSERT_EQ(source.selectSlot(at(10800.0), 0, 0), 3);
    // 54000 s: nothing held covers it, 1300/0/12 is missing and the half-day
    // before is the file loaded last.
    EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.selectSlot(at(54000.0), 0, 0), -1); }), 1u);
    EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.selectSlot(at(54001.0), 0, 0), -1); }), 0u);
}

TEST_F(HalfDayChoice, PartlyCoveringFileIsNeverTheOneReleased)
{
    // Slot 3, next in turn once all four are in use, holds the file of key
    // 1300/1/0, which covers 140400 s with less than 30000 s to spare.
    putHalfDay(1300, 1, 0, 90000.0, 150300.0);
    for (int day = 2; day <= 4; ++day)
        putHalfDay(1300, day, 0, day * 86400.0, day * 86400.0 + 900.0);
    ASSERT_EQ(source.selectSlot(at(97200.0), 0, 0), 3);
    for (int day = 2; day <= 4; ++day)
        ASSERT_EQ(source.selectSlot(at(day * 86400.0 + 10800.0), 0, 0), 4 - day);
    ASSERT_EQ(source.slotReplacedNext(), 3);

    // 140400 s: key 1300/1/12, whose file is missing. The partly covering
    // file answers, so slot 2 is replaced instead of it.
    EXPECT_EQ(source.selectSlot(at(140400.0), 0, 0), 3);
    EXPECT_TRUE(source.slotLoaded(3));
    EXPECT_EQ(source.slotAt(3).header.weekSeconds, 90000.0);
    EXPECT_FALSE(source.slotLoaded(2));
    EXPECT_EQ(source.slotReplacedNext(), 1);
}

// A held file that does not answer its own key (here a stub of one epoch,
// as a day converted alone writes its next day's 00:00) answers a request
// of that key without being read again: nothing opened, prepared or
// released, the turn where it was.
TEST_F(DailyChoice, HeldFileOfTheKeyAnswersWithoutBeingReadAgain)
{
    for (int day = 0; day < 3; ++day)
        put(file(W, day * 86400.0, 96), W, day);
    put(file(W, 4 * 86400.0, 1), W, 4);
    for (int day = 0; day < 3; ++day)
        ASSERT_EQ(source.selectSlot(at(day * 86400.0), W, day), 3 - day);
    ASSERT_EQ(source.selectSlot(at(4 * 86400.0), W, 4), 0);
    ASSERT_EQ(source.slotReplacedNext(), 3);
    for (double s : {4 * 86400.0, 4 * 86400.0 + 900.0, 5 * 86400.0 - 1.0})
        EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.selectSlot(at(s), W, 4), 0); }), 0u) << s;
    EXPECT_EQ(source.slotReplacedNext(), 3);
    EXPECT_EQ(slotWeeks(), (std::vector<int>{W, W, W, W}));
    EXPECT_EQ(source.slotAt(3).header.weekSeconds, 0.0);

    // Another directory's file of the same name is another file.
    Ef18Files other(2);
    other.put(other.file(W, 4 * 86400.0, 1), W, 4);
    source.setOrbitPath(other.dir.path().c_str());
    EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.selectSlot(at(4 * 86400.0), W, 4), 3); }), 1u);
}

// Answering from the held file of the key makes it the last load, as a
// load would: the half-day before is then not tried again.
TEST_F(HalfDayChoice, HeldFileOfTheKeyBecomesTheLastLoad)
{
    putHalfDay(1300, 0, 0, 10800.0, 20000.0);
    putHalfDay(1300, 2, 0, 2 * 86400.0 + 10800.0, 2 * 86400.0 + 20000.0);
    ASSERT_EQ(source.selectSlot(at(10800.0), 0, 0), 3);
    ASSERT_EQ(source.selectSlot(at(2 * 86400.0 + 10800.0), 0, 0), 2);
    // 20000 s: key 1300/0/0, whose file is held and reaches 0 s beyond.
    EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.selectSlot(at(20000.0), 0, 0), 3); }), 0u);
    EXPECT_FALSE(source.slotLoaded(1));
    // 54000 s: 1300/0/12 is missing, and the half-day before is the last load.
    EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.selectSlot(at(54000.0), 0, 0), -1); }), 1u);
}

// The failure memory tells the half-days of a day apart by their hour: a
// missing morning file does not keep the afternoon's from being loaded.
TEST_F(HalfDayChoice, RememberedFailureOfOneHalfDayLeavesTheOtherToBeLoaded)
{
    putHalfDay(1300, 0, 12, 43200.0, 129600.0);
    EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.selectSlot(at(10800.0), 0, 0), -1); }), 2u);
    EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.selectSlot(at(10801.0), 0, 0), -1); }), 0u);
    EXPECT_EQ(opensDuring([&] { EXPECT_EQ(source.selectSlot(at(54000.0), 0, 0), 3); }), 1u);
}
