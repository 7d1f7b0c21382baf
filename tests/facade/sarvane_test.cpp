// The exported class over EF18 files written by the tests.
#include "sarvane.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "orbit_files.h"
#include "sarvane_c.h"
#include "temp_dir.h"
#include "test_orbit.h"

namespace {

constexpr std::uint16_t W = 2048;

// Days 2 to 4 of week W as daily files of orbit type `type` (4: wide
// ".ore", 2: compact ".orb") for PRNs 5 and 7.
void writeDays(const TempDir& dir, int type, double phase = 0.0)
{
    writeOrbitDays(dir.path(), type, W, 2, 4, {5, 7}, phase);
}

const Gps_Time midday3{3 * 86400.0 + 43210.5, W};
const double station[3] = {4027893.6, 307045.6, 4919475.0};

} // namespace

TEST(Sarvane, DefaultOrbitTypeIsTheWideDailyFamily)
{
    TempDir dir;
    writeDays(dir, 4);
    Sarvane wide;
    wide.setOrbitPath(dir.path().c_str());
    double pos[3];
    ASSERT_EQ(wide.xsat3(5, midday3, pos), 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(pos[k], testOrbit(midday3.seconds, k, 0.0), 1e-3);

    Sarvane weekly(0); // looks for ecf2048.eph
    weekly.setOrbitPath(dir.path().c_str());
    double untouched[3] = {1, 2, 3};
    EXPECT_EQ(weekly.xsat3(5, midday3, untouched), 0);
    EXPECT_EQ(untouched[0], 1.0);
}

TEST(Sarvane, QueriesAgreeWithEachOther)
{
    TempDir dir;
    writeDays(dir, 2);
    Sarvane orbits(2);
    orbits.setOrbitPath(dir.path().c_str());
    double pos[3], state[7];
    ASSERT_EQ(orbits.xsat3(7, midday3, pos), 1);
    ASSERT_EQ(orbits.xsat7(7, midday3, state), 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(pos[k], state[k]);
    EXPECT_NEAR(state[6], (1000 + 43210.5 / 900) * 1e-10, 1e-18); // the clock line between epochs 48 and 49

    double range3 = 0, sine3 = 0, sat3[3];
    double range7 = 0, sine7 = 0, sat7[7];
    const double pseudorange = 2.3e7;
    ASSERT_EQ(orbits.xecf3(pseudorange, station, 7, midday3, range3, sine3, sat3), 1);
    ASSERT_EQ(orbits.xecf7(pseudorange, station, 7, midday3, range7, sine7, sat7), 1);
    EXPECT_EQ(range3, range7);
    EXPECT_EQ(sine3, sine7);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(sat3[k], sat7[k]);
    EXPECT_GT(range3, 2.0e7);
    EXPECT_LT(range3, 2.6e7);
}

TEST(Sarvane, MissingFilesAndUnknownPrnsLeaveOutputsUntouched)
{
    TempDir dir;
    writeDays(dir, 4);
    Sarvane orbits;
    orbits.setOrbitPath(dir.path().c_str());
    const Gps_Time nextWeek{100000.0, W + 1};
    for (const auto& [prn, t] : {std::pair{5, nextWeek}, std::pair{9, midday3}, std::pair{0, midday3}}) {
        double state[7] = {1, 2, 3, 4, 5, 6, 7};
        double range = -1, sine = -2;
        EXPECT_EQ(orbits.xsat3(prn, t, state), 0);
        EXPECT_EQ(orbits.xsat7(prn, t, state), 0);
        EXPECT_EQ(orbits.xecf3(2e7, station, prn, t, range, sine, state), 0);
        EXPECT_EQ(orbits.xecf7(2e7, station, prn, t, range, sine, state), 0);
        EXPECT_EQ(state[0], 1.0);
        EXPECT_EQ(state[6], 7.0);
        EXPECT_EQ(range, -1.0);
        EXPECT_EQ(sine, -2.0); // the clock at reception already fails
    }
}

// Finite coordinates so large that the fit or the distances overflow give
// no answer that is not finite: such queries return 0 and write nothing.
TEST(Sarvane, AbsurdWideFilesGiveOnlyFiniteAnswers)
{
    TempDir dir;
    writeAbsurdWideDays(dir.path(), W, 2, 4, {5, 7});
    Sarvane orbits;
    orbits.setOrbitPath(dir.path().c_str());
    const auto fresh = [](double* v, int n) { std::fill(v, v + n, -7.0); };
    const auto untouched = [](const double* v, int n) {
        return std::all_of(v, v + n, [](double x) { return x == -7.0; });
    };
    double out[7], range = -7.0, sine = -7.0;

    // PRN 5 overflows in the fit: nothing answers.
    fresh(out, 7);
    EXPECT_EQ(orbits.xsat3(5, midday3, out), 0);
    EXPECT_EQ(orbits.xsat7(5, midday3, out), 0);
    EXPECT_EQ(orbits.xecf3(2e7, station, 5, midday3, range, sine, out), 0);
    EXPECT_EQ(orbits.xecf7(2e7, station, 5, midday3, range, sine, out), 0);
    EXPECT_TRUE(untouched(out, 7));
    EXPECT_EQ(range, -7.0);
    EXPECT_EQ(sine, -7.0);

    // PRN 7 is finite at 1e200 m, but no range to it is.
    ASSERT_EQ(orbits.xsat7(7, midday3, out), 1);
    for (double v : out)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_GT(std::fabs(out[0]) + std::fabs(out[1]), 1e199);
    fresh(out, 7);
    EXPECT_EQ(orbits.xecf3(2e7, station, 7, midday3, range, sine, out), 0);
    EXPECT_EQ(orbits.xecf7(2e7, station, 7, midday3, range, sine, out), 0);
    EXPECT_TRUE(untouched(out, 7));
    EXPECT_EQ(range, -7.0);
    EXPECT_EQ(sine, -7.0);
}

TEST(Sarvane, TwoFacadesAreIndependent)
{
    TempDir one, two;
    writeDays(one, 4, 0.0);
    writeDays(two, 4, 1.0);
    auto a = std::make_unique<Sarvane>();
    Sarvane b;
    a->setOrbitPath(one.path().c_str());
    b.setOrbitPath(two.path().c_str());
    double pa[3], pb[3];
    ASSERT_EQ(a->xsat3(5, midday3, pa), 1);
    ASSERT_EQ(b.xsat3(5, midday3, pb), 1);
    EXPECT_NE(pa[0], pb[0]);
    a.reset();
    double again[3];
    ASSERT_EQ(b.xsat3(5, Gps_Time{midday3.seconds + 5000.0, W}, again), 1);
}

TEST(Sarvane, CopiesGetTheirOwnEngineWithTheSameSettings)
{
    TempDir dir, other;
    writeDays(dir, 2);
    std::string path = dir.path();
    Sarvane original(2);
    original.setOrbitPath(path.c_str());
    path.assign("somewhere else"); // the library keeps its own copy
    double expected[3];
    ASSERT_EQ(original.xsat3(5, midday3, expected), 1);

    Sarvane copy(original);
    Sarvane assigned(0);
    assigned.setOrbitPath(other.path().c_str());
    double loaded[3];
    EXPECT_EQ(assigned.xsat3(5, midday3, loaded), 0);
    assigned = original;
    original.setOrbitPath(other.path().c_str());
    original = original; // changes nothing

    for (Sarvane* s : {&copy, &assigned}) {
        double pos[3];
        ASSERT_EQ(s->xsat3(5, midday3, pos), 1);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(pos[k], expected[k]);
    }
}

TEST(Sarvane, OrbitTypeChangeKeepsTheLoadedFiles)
{
    TempDir dir;
    writeDays(dir, 4);
    Sarvane orbits;
    orbits.setOrbitPath(dir.path().c_str());
    double pos[3];
    ASSERT_EQ(orbits.xsat3(5, midday3, pos), 1);
    // No ".eph" file exists, but the held files are of week W; under the
    // weekly rule the first slot holding that week answers: the day-4 file.
    orbits.SetOrbitType(0);
    EXPECT_EQ(orbits.xsat3(5, Gps_Time{4 * 86400.0 + 40000.0, W}, pos), 1);
}

TEST(Sarvane, NullDirectoryMeansNone)
{
    TempDir dir;
    writeDays(dir, 4);
    Sarvane orbits;
    orbits.setOrbitPath(nullptr);
    double pos[3];
    EXPECT_EQ(orbits.xsat3(5, midday3, pos), 0); // bare names, in the current directory
    orbits.setOrbitPath(dir.path().c_str());
    EXPECT_EQ(orbits.xsat3(5, Gps_Time{midday3.seconds + 100000.0, W}, pos), 1);
}

// The longest directory the library takes answers, spelt in any way; one
// byte more is refused as a whole, never cut to a shorter directory, also
// in a copy and through the C call.
struct DirectoryLengthCase {
    int orbitType;
    std::size_t length;
    int answered;
};

class DirectoryLengths : public ::testing::TestWithParam<DirectoryLengthCase> {};

TEST_P(DirectoryLengths, TheLongestDirectoryAnswersAndOneByteMoreIsRefused)
{
    const DirectoryLengthCase& c = GetParam();
    TempDir dir;
    writeDays(dir, c.orbitType);
    const std::string path = directoryOfLength(dir.path(), c.length);
    Sarvane orbits(c.orbitType);
    orbits.setOrbitPath(path.c_str());
    const Sarvane copy(orbits);
    double pos[3] = {0.0, 0.0, 0.0};
    EXPECT_EQ(orbits.xsat3(5, midday3, pos), c.answered);
    EXPECT_EQ(const_cast<Sarvane&>(copy).xsat3(7, midday3, pos), c.answered);
    SarvaneHandle* h = sarvane_new(c.orbitType);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sarvane_set_orbit_path(h, path.c_str()), c.answered);
    EXPECT_EQ(sarvane_xsat3(h, 5, midday3.week, midday3.seconds, pos), c.answered);
    sarvane_free(h);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectoryLengths,
                         ::testing::Values(DirectoryLengthCase{4, SARVANE_MAX_DIRECTORY_BYTES, 1},
                                           DirectoryLengthCase{4, SARVANE_MAX_DIRECTORY_BYTES + 1, 0},
                                           DirectoryLengthCase{2, SARVANE_MAX_DIRECTORY_BYTES, 1},
                                           DirectoryLengthCase{2, SARVANE_MAX_DIRECTORY_BYTES + 1, 0},
                                           DirectoryLengthCase{4, 285, 0}),
                         [](const auto& info) {
                             return "Type" + std::to_string(info.param.orbitType) + "Of" +
                                    std::to_string(info.param.length) + "Bytes";
                         });
