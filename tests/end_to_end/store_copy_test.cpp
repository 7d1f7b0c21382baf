// Copies and assignments of the two stores, the orbits (Sarvane) and the
// precise clocks (SarvaneClock), on real products: made before or after
// the original's queries, each answers exactly as the original, bit for
// bit, refusals and their reasons included, and each holds files of its
// own (queries of one leave the others' answers as they were).
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "clock_convert.h"
#include "real_orbit_fixture.h"
#include "sarvane.h"
#include "sarvane_clock.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

std::uint64_t bitsOf(double v)
{
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The four bundled WUM days (GPS week 2048 days 5 and 6, week 2049 days 0
// and 1) as daily wide files: positions of several satellites on each day,
// so that a store holds several files.
struct Orbits {
    using Store = Sarvane;
    static const std::string& directory() { return RealOrbits::get().directory(4); }
    static std::vector<std::uint64_t> askAll(Store& s)
    {
        std::vector<std::uint64_t> answers;
        const Gps_Time times[] = {
            {5 * 86400.0 + 43200.0, 2048}, {6 * 86400.0 + 1000.5, 2048},  {3600.25, 2049},
            {86400.0 + 50000.0, 2049},     {5 * 86400.0 + 43210.0, 2048}, {2 * 86400.0 + 10.0, 2049}};
        for (const Gps_Time& t : times)
            for (const int prn : {1, 5, 12, 31}) {
                double pos[3] = {0, 0, 0};
                answers.push_back(static_cast<std::uint64_t>(s.xsat3(prn, t, pos)));
                for (const double v : pos)
                    answers.push_back(bitsOf(v));
            }
        return answers;
    }
};

// The bundled CODE clocks of 2021-04-28 19:30 to 20:30 (GPS week 2155 day
// 3), every system: at samples, between them, and past the last one.
struct Clocks {
    using Store = SarvaneClock;
    static const std::string& directory()
    {
        static TempDir dir;
        static const std::string converted = [] {
            convertRinexClocks(
                ConvertRequest(4, dir.path(), {testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz")}));
            return dir.path();
        }();
        return converted;
    }
    static std::vector<std::uint64_t> askAll(Store& s)
    {
        std::vector<std::uint64_t> answers;
        const double day = 3 * 86400.0;
        for (const double seconds :
             {day + 70200.0, day + 70215.5, day + 72007.25, day + 73800.0, day + 73830.0})
            for (const char system : {'G', 'E', 'R', 'C', 'J'}) {
                double offset = 0;
                answers.push_back(
                    static_cast<std::uint64_t>(s.clock(system, 2, Gps_Time{seconds, 2155}, offset)));
                answers.push_back(static_cast<std::uint64_t>(s.reason()));
                answers.push_back(bitsOf(offset));
            }
        return answers;
    }
};

template <typename Kind> class StoreCopies : public ::testing::Test {
};
using Kinds = ::testing::Types<Orbits, Clocks>;
TYPED_TEST_SUITE(StoreCopies, Kinds);

} // namespace

TYPED_TEST(StoreCopies, AnswerAsTheOriginalWhetherMadeBeforeOrAfterItsQueries)
{
    using Store = typename TypeParam::Store;
    Store original;
    original.setOrbitPath(TypeParam::directory().c_str());
    Store copiedBefore(original);
    Store assignedBefore;
    assignedBefore = original;

    const std::vector<std::uint64_t> expected = TypeParam::askAll(original);
    Store copiedAfter(original);
    Store assignedAfter;
    const std::vector<std::uint64_t> unset = TypeParam::askAll(assignedAfter); // no directory: refusals
    ASSERT_NE(unset, expected);
    assignedAfter = original;
    Store copyOfACopy(copiedAfter);

    for (Store* s : {&copiedAfter, &assignedAfter, &copyOfACopy, &copiedBefore, &assignedBefore, &original})
        EXPECT_EQ(TypeParam::askAll(*s), expected);
}
