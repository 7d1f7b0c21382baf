// A held file that does not answer requests of its own key is not read
// again for each of them: on real products converted as users convert
// them, counting the files the engine opens.
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "case_name.h"
#include "convert.h"
#include "eph_ef18_ecf.h"
#include "file_open.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

struct Queries {
    std::uint16_t week;
    double from, to; // seconds of the week, `count` times evenly from `from` to `to`
    int count;
};

struct Answers {
    std::uint64_t opens = 0;
    int answered = 0;
    std::vector<std::vector<double>> states; // X, Y, Z, VX, VY, VZ, clock, or empty
};

std::unique_ptr<EphEf18Ecf> engineOn(const std::string& dir, int orbitType)
{
    auto engine = std::make_unique<EphEf18Ecf>();
    engine->SetOrbitType(orbitType);
    engine->setOrbitPath(dir.c_str());
    return engine;
}

Gps_Time timeOf(const Queries& q, int i)
{
    return Gps_Time{q.from + (q.to - q.from) * i / (q.count - 1), q.week};
}

std::vector<double> stateAt(EphEf18Ecf& engine, int prn, const Gps_Time& t)
{
    std::vector<double> s(7);
    if (engine.posVelClock(prn, t, s.data()) == 1)
        return s;
    if (engine.position(prn, t, s.data()) == 1) // a flagged clock: the position alone
        return {s[0], s[1], s[2]};
    return {};
}

// The states of PRN prn at the query times from one engine, in order, and
// how many files it opened for them.
Answers ask(const std::string& dir, int orbitType, int prn, const Queries& q)
{
    const std::unique_ptr<EphEf18Ecf> engine = engineOn(dir, orbitType);
    Answers a;
    const std::uint64_t before = fileOpenCount();
    for (int i = 0; i < q.count; ++i) {
        a.states.push_back(stateAt(*engine, prn, timeOf(q, i)));
        a.answered += a.states.back().empty() ? 0 : 1;
    }
    a.opens = fileOpenCount() - before;
    return a;
}

struct ReloadCase {
    const char* what;
    int orbitType;
    // Converts the product into `out` (and renames files there as needed).
    void (*make)(const std::string& out, int orbitType);
    int prn;
    Queries queries;
    int answered;
    std::uint64_t opens; // each file looked for once
};

void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.what; }

void convertAlone(const std::string& sp3, const std::string& out, int orbitType)
{
    convertSp3ToEf18({orbitType, out, {sp3}});
}

// 2019-04-12 (week 2048 day 5) as a 289-epoch product: converted alone, it
// writes ecf20486 with the 24:00 epoch alone.
void dayTo2400(const std::string& out, int orbitType)
{
    const std::string sp3 = out + "/day.sp3";
    std::filesystem::create_directories(out);
    writeLines(sp3, bundledDayTo2400(5));
    convertAlone(sp3, out, orbitType);
    std::filesystem::remove(sp3);
}

// 2021-04-28 (week 2155 day 3) 18:00 to 24:00: 5 h 55 min of its day, and
// the 24:00 epoch in the next day's file.
void partialDay(const std::string& out, int orbitType) { convertAlone(partialDayPath(), out, orbitType); }

// 2019-04-12 and 13 (week 2048 days 5 and 6) in half-day files.
void twoDays(const std::string& out, int orbitType)
{
    const std::vector<std::string> days = tenDays();
    convertSp3ToEf18({orbitType, out, {days[5], days[6]}});
}

// 2019-04-12 under the name of the same day of week 2050.
void otherWeeksName(const std::string& out, int orbitType)
{
    convertAlone(tenDays()[5], out, orbitType);
    std::filesystem::rename(out + "/ecf20485.ore", out + "/ecf20505.ore");
}

class HeldFile : public ::testing::TestWithParam<ReloadCase> {};

} // namespace

TEST_P(HeldFile, IsNotOpenedAgainAndAnswersAsAReloadWould)
{
    const ReloadCase& c = GetParam();
    TempDir dir;
    const std::string out = dir.file("orbits");
    c.make(out, c.orbitType);

    const Answers once = ask(out, c.orbitType, c.prn, c.queries);
    EXPECT_EQ(once.answered, c.answered);
    EXPECT_EQ(once.opens, c.opens);
    // A fresh engine for each query reads every file it needs anew.
    for (int i = 0; i < c.queries.count; i += 7) {
        const std::unique_ptr<EphEf18Ecf> fresh = engineOn(out, c.orbitType);
        EXPECT_EQ(stateAt(*fresh, c.prn, timeOf(c.queries, i)), once.states[static_cast<std::size_t>(i)]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealProducts, HeldFile,
    ::testing::Values(
        // From 02:00 to 21:45 of the day: ecf20484 (missing), ecf20485 and
        // the stub ecf20486, each once.
        ReloadCase{"day to 24:00, wide", 4, dayTo2400, 5, {2048, 5 * 86400.0 + 7200.0, 6 * 86400.0 - 8100.0, 600},
                   600, 3},
        ReloadCase{"day to 24:00, compact", 2, dayTo2400, 5, {2048, 5 * 86400.0 + 7200.0, 6 * 86400.0 - 8100.0, 600},
                   600, 3},
        // 20:00 to 22:00 of the partial day; G18's clock is sound there.
        ReloadCase{"partial day, wide", 4, partialDay, 18, {2155, 3 * 86400.0 + 72000.0, 3 * 86400.0 + 79200.0, 2000},
                   2000, 3},
        ReloadCase{"partial day, compact", 2, partialDay, 18, {2155, 3 * 86400.0 + 72000.0, 3 * 86400.0 + 79200.0, 2000},
                   2000, 3},
        // The last 8 h 20 min that a window serves, where the held half-day
        // files reach 30000 s or less beyond the request: ecf20486_00 and
        // ecf20486_12, each once.
        ReloadCase{"half days near the end of the data", 3, twoDays, 5,
                   {2048, 604800.0 - 7200.0 - 30000.0, 604800.0 - 7200.0 - 900.0, 500}, 500, 2},
        // The file loads (wide files have no week test) but answers no
        // request of its name's week: ecf20505 and its missing neighbours
        // ecf20504 and ecf20506, each once.
        ReloadCase{"wide file of another week than its name's", 4, otherWeeksName, 5,
                   {2050, 5 * 86400.0 + 7200.0, 5 * 86400.0 + 72000.0, 300}, 0, 3}),
    CaseNameFromWhat());
