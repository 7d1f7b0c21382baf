// Two real days with one clock and one position flagged, as real products
// flag bad values, converted into the files of every orbit type: a window
// that holds the missing clock refuses every answer that would carry a
// clock, while its positions stay available; a window that needs the
// missing position refuses everything. Every answer given is the one of
// the unflagged files, bit for bit.
#include <algorithm>
#include <cstring>
#include <memory>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "convert.h"
#include "real_orbit_fixture.h"
#include "sarvane.h"
#include "sarvane_c.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

const double station[3] = {4075580.4, 931853.9, 4801568.2};
constexpr double pseudorange = 2.2e7;
constexpr std::uint16_t week = 2048;
// G18's clock at 2019-04-12 18:00 and G05's position at 2019-04-13 06:00.
constexpr int clockPrn = 18;
constexpr double flaggedClock = 5 * 86400.0 + 18 * 3600.0;
constexpr int positionPrn = 5;
constexpr double flaggedPosition = 6 * 86400.0 + 6 * 3600.0;
constexpr double sentinel = -7.0;

// The days 2019-04-12 and 13 with the two records flagged, converted once
// per orbit type.
const std::string& flaggedDays(int orbitType)
{
    static TempDir root;
    static const std::vector<std::string> inputs = [] {
        std::vector<std::string> paths;
        for (const char* day :
             {"WUM0MGXFIN_20191020000_01D_15M_ORB.SP3", "WUM0MGXFIN_20191030000_01D_15M_ORB.SP3"}) {
            Lines lines = readTextLines(testDataPath(std::string(day) + ".gz"));
            if (std::strstr(day, "1020000") != nullptr)
                flagSp3Record(lines, "*  2019  4 12 18  0", "G18", false, true);
            else
                flagSp3Record(lines, "*  2019  4 13  6  0", "G05", true, false);
            paths.push_back(root.file(day));
            writeLines(paths.back(), lines);
        }
        return paths;
    }();
    const ConvertSummary& summary = convertedOnce(inputs, orbitType);
    std::size_t posFlags = 0, clockFlags = 0;
    for (const WrittenFile& f : summary.files) {
        posFlags += f.posFlags;
        clockFlags += f.clockFlags;
    }
    EXPECT_GE(posFlags, 1u);
    EXPECT_GE(clockFlags, 1u);
    return summary.outDir;
}

// The four queries at one time, with every output preset to a sentinel.
struct Answers {
    int done[4] = {0, 0, 0, 0}; // xsat3, xsat7, xecf3, xecf7
    double sat3[3], sat7[7], ecf3[3], ecf7[7];
    double range3 = sentinel, sine3 = sentinel, range7 = sentinel, sine7 = sentinel;

    Answers()
    {
        for (double* a : {sat3, ecf3})
            std::fill(a, a + 3, sentinel);
        for (double* a : {sat7, ecf7})
            std::fill(a, a + 7, sentinel);
    }
};

Answers askAll(Sarvane& orbits, int prn, double seconds)
{
    const Gps_Time t{seconds, week};
    Answers a;
    a.done[0] = orbits.xsat3(prn, t, a.sat3);
    a.done[1] = orbits.xsat7(prn, t, a.sat7);
    a.done[2] = orbits.xecf3(pseudorange, station, prn, t, a.range3, a.sine3, a.ecf3);
    a.done[3] = orbits.xecf7(pseudorange, station, prn, t, a.range7, a.sine7, a.ecf7);
    return a;
}

bool untouched(const double* v, int n)
{
    for (int k = 0; k < n; ++k)
        if (v[k] != sentinel)
            return false;
    return true;
}

// What is expected at a time: which queries answer, and whether the
// geometry queries that refuse do so at transmission time (sine of
// elevation -0.5).
struct Expected {
    double offset; // from the flagged epoch
    bool sat3, sat7, ecf3, ecf7;
    bool failsAtTransmission;
};

void expectAnswers(int orbitType, int prn, double flagged, const Expected& e)
{
    SCOPED_TRACE("offset " + std::to_string(e.offset));
    Sarvane orbits(orbitType);
    orbits.setOrbitPath(flaggedDays(orbitType).c_str());
    const Answers a = askAll(orbits, prn, flagged + e.offset);
    const Answers clean = askAll(*facadeOn(orbitType), prn, flagged + e.offset);

    EXPECT_EQ(a.done[0], e.sat3 ? 1 : 0);
    EXPECT_EQ(a.done[1], e.sat7 ? 1 : 0);
    EXPECT_EQ(a.done[2], e.ecf3 ? 1 : 0);
    EXPECT_EQ(a.done[3], e.ecf7 ? 1 : 0);
    // Answers as from the files without flags; refusals write nothing, but
    // the sine of a satellite not evaluated at transmission time.
    const auto same = [](const double* x, const double* y, int n) {
        return std::memcmp(x, y, n * sizeof *x) == 0;
    };
    if (e.sat3)
        EXPECT_TRUE(same(a.sat3, clean.sat3, 3));
    else
        EXPECT_TRUE(untouched(a.sat3, 3));
    if (e.sat7)
        EXPECT_TRUE(same(a.sat7, clean.sat7, 7));
    else
        EXPECT_TRUE(untouched(a.sat7, 7));
    if (e.ecf3) {
        EXPECT_TRUE(same(a.ecf3, clean.ecf3, 3) && a.range3 == clean.range3 && a.sine3 == clean.sine3);
    } else {
        EXPECT_TRUE(untouched(a.ecf3, 3) && a.range3 == sentinel);
        EXPECT_EQ(a.sine3, e.failsAtTransmission ? -0.5 : sentinel);
    }
    if (e.ecf7) {
        EXPECT_TRUE(same(a.ecf7, clean.ecf7, 7) && a.range7 == clean.range7 && a.sine7 == clean.sine7);
    } else {
        EXPECT_TRUE(untouched(a.ecf7, 7) && a.range7 == sentinel);
        EXPECT_EQ(a.sine7, e.failsAtTransmission ? -0.5 : sentinel);
    }
}

class FlaggedSamples : public ::testing::TestWithParam<int> {};

} // namespace

// The clock sample at C is read by the windows centred at C and at C - 900
// s: requests from C - 900 s up to C + 900 s have no clock. xecf7 also
// needs the clock at transmission time, 0.073 s earlier for this
// pseudorange.
TEST_P(FlaggedSamples, MissingClockRefusesExactlyWhereAWindowHoldsIt)
{
    const Expected table[] = {
        {-1800.0, true, true, true, true, false},   {-900.5, true, true, true, true, false},
        {-900.0, true, false, false, false, false}, {-0.5, true, false, false, false, false},
        {0.0, true, false, false, false, false},    {450.0, true, false, false, false, false},
        {899.5, true, false, false, false, false},  {900.01, true, true, true, false, true},
        {900.07, true, true, true, false, true},    {900.08, true, true, true, true, false},
        {1800.0, true, true, true, true, false},
    };
    for (const Expected& e : table)
        expectAnswers(GetParam(), clockPrn, flaggedClock, e);
}

// A window samples eight epochs either side of its centre: one missing
// position refuses every request from 7200 s before it to 8100 s after,
// and the geometry a little beyond, where the transmission time still
// falls in that span.
TEST_P(FlaggedSamples, MissingPositionRefusesEveryWindowThatNeedsIt)
{
    const Expected table[] = {
        {-7200.5, true, true, true, true, false},  {-7200.0, false, false, false, false, false},
        {0.0, false, false, false, false, false},  {8099.5, false, false, false, false, false},
        {8100.01, true, true, false, false, true}, {8100.5, true, true, true, true, false},
    };
    for (const Expected& e : table)
        expectAnswers(GetParam(), positionPrn, flaggedPosition, e);
}

// The C interface gives the class's answers, single and batch.
TEST_P(FlaggedSamples, CInterfaceFollows)
{
    SarvaneHandle* h = sarvane_new(GetParam());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sarvane_set_orbit_path(h, flaggedDays(GetParam()).c_str()), 1);
    double state[7], pos[3], range = sentinel, sine = sentinel;
    std::fill(state, state + 7, sentinel);
    std::fill(pos, pos + 3, sentinel);
    EXPECT_EQ(sarvane_xsat7(h, clockPrn, week, flaggedClock, state), 0);
    EXPECT_EQ(sarvane_xecf3(h, clockPrn, week, flaggedClock, pseudorange, station, &range, &sine, pos), 0);
    EXPECT_EQ(sarvane_xecf7(h, clockPrn, week, flaggedClock, pseudorange, station, &range, &sine, state), 0);
    EXPECT_TRUE(untouched(state, 7) && untouched(pos, 3) && range == sentinel && sine == sentinel);
    EXPECT_EQ(sarvane_xsat3(h, clockPrn, week, flaggedClock, pos), 1);
    EXPECT_EQ(
        sarvane_xecf7(h, clockPrn, week, flaggedClock + 900.01, pseudorange, station, &range, &sine, state), 0);
    EXPECT_TRUE(untouched(state, 7) && range == sentinel);
    EXPECT_EQ(sine, -0.5);

    const int prns[3] = {clockPrn, clockPrn, clockPrn};
    const int weeks[3] = {week, week, week};
    const double seconds[3] = {flaggedClock - 1800.0, flaggedClock + 900.01, flaggedClock};
    const double pseudoranges[3] = {pseudorange, pseudorange, pseudorange};
    double receivers[9];
    for (int i = 0; i < 9; ++i)
        receivers[i] = station[i % 3];
    double states[21], ranges[3], sines[3];
    int status[3] = {-1, -1, -1};
    std::fill(states, states + 21, sentinel);
    std::fill(ranges, ranges + 3, sentinel);
    std::fill(sines, sines + 3, sentinel);
    EXPECT_EQ(sarvane_xsat7_batch(h, 3, prns, weeks, seconds, states, status), 2);
    EXPECT_EQ(status[0], 1);
    EXPECT_EQ(status[1], 1);
    EXPECT_EQ(status[2], 0);
    EXPECT_TRUE(untouched(states + 14, 7));
    std::fill(states, states + 21, sentinel);
    EXPECT_EQ(
        sarvane_xecf7_batch(h, 3, prns, weeks, seconds, pseudoranges, receivers, ranges, sines, states, status),
        1);
    EXPECT_EQ(status[0], 1);
    EXPECT_EQ(status[1], 0);
    EXPECT_EQ(status[2], 0);
    EXPECT_TRUE(untouched(states + 7, 14) && ranges[1] == sentinel && ranges[2] == sentinel);
    EXPECT_EQ(sines[1], -0.5);
    EXPECT_EQ(sines[2], sentinel);
    EXPECT_EQ(
        sarvane_xecf3_batch(h, 3, prns, weeks, seconds, pseudoranges, receivers, ranges, sines, states, status),
        2);
    EXPECT_EQ(status[2], 0);
    EXPECT_EQ(sines[2], sentinel);
    sarvane_free(h);
}

INSTANTIATE_TEST_SUITE_P(OrbitTypes, FlaggedSamples, ::testing::Values(0, 1, 2, 3, 4));

// The state batch gives position and velocity where only the clock is
// flagged, each part as the unflagged files' xsat7 gives it, bit for bit,
// and the relativistic term of that position and velocity.
TEST_P(FlaggedSamples, StateBatchWithholdsOnlyTheFlaggedPart)
{
    constexpr int all = SARVANE_STATE_POSITION | SARVANE_STATE_VELOCITY | SARVANE_STATE_CLOCK;
    constexpr int motion = SARVANE_STATE_POSITION | SARVANE_STATE_VELOCITY;
    constexpr int relativity = SARVANE_STATE_RELATIVITY;
    const struct {
        int prn;
        double seconds;
        int bits;
    } table[] = {
        {clockPrn, flaggedClock - 1800.0, all | relativity}, {clockPrn, flaggedClock - 900.0, motion | relativity},
        {clockPrn, flaggedClock, motion | relativity},        {clockPrn, flaggedClock + 899.5, motion | relativity},
        {clockPrn, flaggedClock + 900.01, all | relativity}, {positionPrn, flaggedPosition, 0},
        {positionPrn, flaggedPosition - 7200.5, all | relativity},
        {clockPrn, flaggedClock + 2 * 86400.0, 0}, // beyond the data
    };
    constexpr int n = sizeof table / sizeof table[0];
    int prns[n], weeks[n], status[n];
    double seconds[n], states[7 * n], terms[n];
    for (int i = 0; i < n; ++i) {
        prns[i] = table[i].prn;
        weeks[i] = week;
        seconds[i] = table[i].seconds;
    }
    std::fill(states, states + 7 * n, sentinel);
    std::fill(terms, terms + n, sentinel);
    SarvaneHandle* h = sarvane_new(GetParam());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sarvane_set_orbit_path(h, flaggedDays(GetParam()).c_str()), 1);
    EXPECT_EQ(sarvane_state_batch(h, n, prns, weeks, seconds, states, terms, status), 6);

    const std::unique_ptr<Sarvane> clean = facadeOn(GetParam());
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(status[i], table[i].bits);
        double want[7];
        std::fill(want, want + 7, sentinel);
        if (table[i].bits != 0) {
            ASSERT_EQ(clean->xsat7(prns[i], Gps_Time{seconds[i], week}, want), 1);
        }
        if ((table[i].bits & SARVANE_STATE_CLOCK) == 0)
            want[6] = sentinel;
        const double* got = states + 7 * i;
        EXPECT_EQ(std::memcmp(got, want, sizeof want), 0);
        // -2 r.v / c^2, summed z, y, x.
        constexpr double c = 299792458.0;
        const double term = table[i].bits != 0
                                ? ((want[5] * want[2] + want[4] * want[1]) + want[3] * want[0]) * (-2 / (c * c))
                                : sentinel;
        EXPECT_EQ(std::memcmp(&terms[i], &term, sizeof term), 0) << terms[i] << " " << term;
    }

    // Without the relativity array nothing of it is computed or reported.
    std::fill(states, states + 7 * n, sentinel);
    int plain[n];
    EXPECT_EQ(sarvane_state_batch(h, n, prns, weeks, seconds, states, nullptr, plain), 6);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(plain[i], status[i] & ~relativity) << i;
    sarvane_free(h);
}
