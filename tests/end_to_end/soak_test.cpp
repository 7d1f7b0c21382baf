// Long runs over the ten bundled days, with more files than slots so that
// files and windows churn: with every file present the answers do not
// depend on the order of the requests, and memory stays flat; and, for
// every orbit type, every answer given is finite and every refusal leaves
// the outputs untouched.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

#include "orbit_files.h"
#include "real_orbit_fixture.h"
#include "sarvane.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

const double station[3] = {4075580.4, 931853.9, 4801568.2};

struct Query {
    int prn;
    Gps_Time t;
    bool geometry;
};

struct Answer {
    int done;
    double out[9];
};

// Queries in runs of 64 around a random time of the ten days, so that
// windows are reused within a run and files replaced between runs.
std::vector<Query> randomQueries(std::size_t n, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> day(0.0, 10 * 86400.0);
    std::uniform_real_distribution<double> near(-3600.0, 3600.0);
    std::vector<Query> queries(n);
    double centre = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i % 64 == 0)
            centre = day(random);
        double s = centre + near(random);
        std::uint16_t week = 2048;
        if (s >= 604800.0 && random() % 4 != 0) { // mostly in the week it lies in
            s -= 604800.0;
            week = 2049;
        }
        queries[i] = Query{static_cast<int>(1 + random() % 32), Gps_Time{s, week}, random() % 8 == 0};
    }
    return queries;
}

Answer ask(Sarvane& orbits, const Query& q)
{
    Answer a{};
    if (q.geometry)
        a.done = orbits.xecf7(2.2e7, station, q.prn, q.t, a.out[7], a.out[8], a.out);
    else
        a.done = orbits.xsat7(q.prn, q.t, a.out);
    return a;
}

long residentKilobytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

class Soak : public ::testing::TestWithParam<int> {};
class EveryAnswer : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(Soak, AnswersDoNotDependOnTheOrderOfTheRequests)
{
    const int type = GetParam();
    const std::vector<Query> queries = randomQueries(SARVANE_SOAK_QUERIES, 2019 + type);
    // The other order: the runs shuffled, each run backwards.
    std::vector<std::size_t> runs(queries.size() / 64);
    for (std::size_t r = 0; r < runs.size(); ++r)
        runs[r] = r;
    std::shuffle(runs.begin(), runs.end(), std::mt19937_64(7));
    std::vector<std::size_t> order;
    for (std::size_t r : runs)
        for (std::size_t k = 64; k-- > 0;)
            order.push_back(r * 64 + k);

    std::vector<Answer> inOrder(queries.size()), shuffled(queries.size());
    Sarvane first(type), second(type);
    first.setOrbitPath(tenDaysOf(type).c_str());
    second.setOrbitPath(tenDaysOf(type).c_str());
    long warm = 0;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        inOrder[i] = ask(first, queries[i]);
        if (i == queries.size() / 10)
            warm = residentKilobytes();
    }
    const long end = residentKilobytes();
    for (std::size_t i : order)
        shuffled[i] = ask(second, queries[i]);

    std::size_t answered = 0;
    ASSERT_EQ(order.size(), queries.size());
    for (std::size_t i = 0; i < queries.size(); ++i) {
        ASSERT_EQ(inOrder[i].done, shuffled[i].done) << "query " << i;
        ASSERT_EQ(std::memcmp(inOrder[i].out, shuffled[i].out, sizeof inOrder[i].out), 0) << "query " << i;
        answered += inOrder[i].done;
    }
    EXPECT_GT(answered, queries.size() * 8 / 10);
#ifndef SARVANE_SANITIZE_BUILD
    EXPECT_LT(end - warm, 1024) << "kB grown after the first tenth of the requests";
#endif
    (void)end;
    (void)warm;
}

// Not the half-day files: a held half-day file answers a request when it
// reaches far enough beyond it, whatever it holds before, so whether a
// window can be built depends on which files the earlier requests left.
INSTANTIATE_TEST_SUITE_P(DailyFiles, Soak, ::testing::Values(2, 4));

// The ten days, and for the wide encoding also absurd files in week 2050
// (coordinates of 1e200 m and fits that overflow): with arbitrary times,
// PRNs, receivers and pseudoranges, every answer of 1 is finite, and every
// 0 leaves the outputs as they were but for the sine of elevation of -0.5
// that says that the satellite could not be evaluated at transmission time.
TEST_P(EveryAnswer, IsFiniteAndEveryRefusalLeavesTheOutputsAlone)
{
    const int type = GetParam();
    TempDir absurd;
    std::string dir = tenDaysOf(type);
    if (type == 4) {
        for (const auto& file : std::filesystem::directory_iterator(dir))
            std::filesystem::copy_file(file.path(),
                                       std::filesystem::path(absurd.path()) / file.path().filename());
        std::vector<std::uint8_t> prns;
        for (std::uint8_t p = 1; p <= 32; ++p)
            prns.push_back(p);
        writeAbsurdWideDays(absurd.path(), 2050, 0, 6, prns);
        dir = absurd.path();
    }
    Sarvane orbits(type);
    orbits.setOrbitPath(dir.c_str());
    std::mt19937_64 random(type);
    const double specials[] = {std::nan(""), INFINITY, -INFINITY, 1e300, -1e300, -1.0, 604800.0, 1e19};
    const double pseudoranges[] = {2.2e7, std::nan(""), INFINITY, -INFINITY, 1e300, 0.0, -2.2e7};
    // Row 1: at the satellite last answered.
    double receivers[][3] = {{station[0], station[1], station[2]},
                             {26560000.0, 0.0, 0.0},
                             {std::nan(""), 0.0, 0.0},
                             {0.0, INFINITY, 0.0},
                             {0.0, 0.0, -INFINITY},
                             {1e300, 1e300, 1e300},
                             {0.0, 0.0, -1e300},
                             {0.0, 0.0, 0.0}};
    for (int i = 0; i < 20000; ++i) {
        const int prn =
            random() % 10 == 0 ? static_cast<int>(random() % 300) - 20 : 1 + static_cast<int>(random() % 32);
        double seconds = std::uniform_real_distribution<double>(-86400.0, 8 * 86400.0)(random);
        if (random() % 20 == 0)
            seconds = specials[random() % 8];
        const Gps_Time t{seconds, static_cast<std::uint16_t>(2047 + random() % 4)};
        // Mostly the station and a real pseudorange; now and then absurd ones.
        const bool plain = random() % 4 != 0;
        const double* receiver = plain ? station : receivers[random() % 8];
        const double pseudorange = plain ? 2.2e7 : pseudoranges[random() % 7];
        double out[7], range = -1, sine = -2;
        for (double& v : out)
            v = -7.0;
        const int kind = static_cast<int>(random() % 4);
        const int done = kind == 0   ? orbits.xsat3(prn, t, out)
                         : kind == 1 ? orbits.xsat7(prn, t, out)
                         : kind == 2 ? orbits.xecf3(pseudorange, receiver, prn, t, range, sine, out)
                                     : orbits.xecf7(pseudorange, receiver, prn, t, range, sine, out);
        const int written = kind == 0 || kind == 2 ? 3 : 7;
        for (int k = 0; k < written; ++k) {
            if (done == 1)
                ASSERT_TRUE(std::isfinite(out[k])) << "PRN " << prn << " at " << seconds;
            else
                ASSERT_EQ(out[k], -7.0) << "PRN " << prn << " at " << seconds;
        }
        if (done == 1 && kind < 2)
            std::copy(out, out + 3, receivers[1]);
        if (kind >= 2) {
            if (done == 1) {
                ASSERT_TRUE(std::isfinite(range) && std::isfinite(sine));
                if (plain) {
                    ASSERT_LE(std::fabs(sine), 1.0);
                }
            } else {
                ASSERT_EQ(range, -1.0);
                ASSERT_TRUE(sine == -2.0 || sine == -0.5); // -0.5: not evaluated at transmission time
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OrbitTypes, EveryAnswer, ::testing::Values(0, 1, 2, 3, 4));
