// The files that conversions leave in a directory depend on the set of
// their inputs alone: converting them all in one run, one per run in any
// order, or two in one run and the third in another, gives the same bytes
// in every file of every system. On the bundled days (15-minute Wuhan
// days, the 5-minute CODE partial day and its clocks), with days relabelled
// to neighbouring dates where a set needs more of one product.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "clock_convert.h"
#include "convert.h"
#include "gps_time.h"
#include "temp_dir.h"
#include "tool_error.h"
#include "tool_test_support.h"

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::vector<unsigned char>>;

// Every file below `dir` (the directories of other systems included) by
// its relative path, with its bytes; the converters' lock files left out.
Tree treeOf(const std::string& dir)
{
    Tree tree;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename() != ".sarvane-convert.lock")
            tree[fs::relative(e.path(), dir).string()] = readFileBytes(e.path().string());
    return tree;
}

// The date and time at the start of `line` from column `at` (year, month,
// day, hour, minute, as integers) moved by `days`, written back in the
// same widths: "%4d %2d %2d %2d %2d" (SP3) or "%4d %02d %02d %02d %02d"
// (RINEX clock).
std::string shiftedDate(const std::string& line, std::size_t at, int days, const char* format)
{
    CalendarTime c;
    if (std::sscanf(line.c_str() + at, "%d %d %d %d %d", &c.year, &c.month, &c.day, &c.hour, &c.minute) != 5)
        throw ToolError("no date in: " + line);
    c = calendarFromGpsTicks(gpsTicksFromCalendar(c) + days * ticksPerDay);
    char text[32];
    std::snprintf(text, sizeof text, format, c.year, c.month, c.day, c.hour, c.minute);
    return line.substr(0, at) + text + line.substr(at + 16);
}

// A product's file relabelled `days` later: each epoch line ("*  YYYY MM
// DD hh mm") of an SP3 file, or each satellite record's epoch of a RINEX
// clock file, moved; every other line as it was.
Lines relabelledSp3(const std::string& path, int days)
{
    Lines lines = readTextLines(path);
    for (std::string& l : lines)
        if (l[0] == '*')
            l = shiftedDate(l, 3, days, "%4d %2d %2d %2d %2d");
    return lines;
}

Lines relabelledClocks(const Lines& clocks, int days)
{
    Lines lines = clocks;
    bool header = true;
    for (std::string& l : lines) {
        if (!header && l.rfind("AS ", 0) == 0)
            l = shiftedDate(l, 13, days, "%4d %02d %02d %02d %02d");
        header = header && l.find("END OF HEADER") == std::string::npos;
    }
    return lines;
}

// Every way of converting the inputs into one directory run by run: all
// in one run, one per run in every order, and every pair in one run with
// the third before or after it.
std::vector<std::vector<std::vector<std::string>>> splitsOf(const std::vector<std::string>& inputs)
{
    std::vector<std::vector<std::vector<std::string>>> splits = {{inputs}};
    std::vector<std::size_t> order(inputs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    do {
        std::vector<std::vector<std::string>> runs;
        for (const std::size_t i : order)
            runs.push_back({inputs[i]});
        splits.push_back(runs);
    } while (std::next_permutation(order.begin(), order.end()));
    for (std::size_t alone = 0; alone < inputs.size(); ++alone) {
        std::vector<std::string> rest;
        for (std::size_t i = 0; i < inputs.size(); ++i)
            if (i != alone)
                rest.push_back(inputs[i]);
        splits.push_back({rest, {inputs[alone]}});
        splits.push_back({{inputs[alone]}, rest});
    }
    return splits;
}

std::string describe(const std::vector<std::vector<std::string>>& runs)
{
    std::string text;
    for (const std::vector<std::string>& run : runs) {
        text += "{";
        for (const std::string& input : run)
            text += " " + fs::path(input).filename().string();
        text += " }";
    }
    return text;
}

// Converts each run of a split in turn into `out`.
using Converter = std::function<void(const std::string& out, const std::vector<std::string>& inputs)>;

// Asserts that every split of the inputs leaves the files of one run.
void expectEverySplitAlike(const TempDir& dir, const std::string& tag, const std::vector<std::string>& inputs,
                           const Converter& convert)
{
    const std::vector<std::vector<std::vector<std::string>>> splits = splitsOf(inputs);
    Tree expected;
    for (std::size_t n = 0; n < splits.size(); ++n) {
        const std::string out = dir.file(tag + "_" + std::to_string(n));
        for (const std::vector<std::string>& run : splits[n])
            convert(out, run);
        const Tree tree = treeOf(out);
        if (n == 0) {
            expected = tree;
            ASSERT_FALSE(expected.empty());
            continue;
        }
        ASSERT_EQ(tree.size(), expected.size()) << describe(splits[n]);
        for (const auto& [name, bytes] : expected) {
            ASSERT_EQ(tree.count(name), 1u) << name << " in " << describe(splits[n]);
            EXPECT_TRUE(tree.at(name) == bytes) << name << " in " << describe(splits[n]);
        }
    }
}

Converter orbitConverter(int orbitType)
{
    return [orbitType](const std::string& out, const std::vector<std::string>& inputs) {
        convertSp3ToEf18({orbitType, out, inputs});
    };
}

struct InputSet {
    const char* what;
    // The three inputs, written into the scratch directory where they are
    // made from the bundled ones.
    std::vector<std::string> (*inputs)(const TempDir& dir);
};

void PrintTo(const InputSet& s, std::ostream* os) { *os << s.what; }

std::string written(const TempDir& dir, const std::string& name, const Lines& lines)
{
    writeLines(dir.file(name), lines);
    return dir.file(name);
}

const InputSet inputSets[] = {
    // Days 1 to 3 of week 2048: G04 is missing from some, G32 flagged rows.
    {"consecutive_days",
     [](const TempDir&) {
         return std::vector<std::string>{tenDays()[1], tenDays()[2], tenDays()[3]};
     }},
    // 2019-04-12, 13 and 15 across the week boundary, the 14th missing: no
    // file of a day is padded towards data beyond its gap.
    {"days_around_a_gap",
     [](const TempDir&) {
         return std::vector<std::string>{tenDays()[5], tenDays()[6], tenDays()[8]};
     }},
    // The CODE partial day (18:00 to 24:00 of 2021-04-28) and the same
    // relabelled one and three days later: each writes its day and the
    // next day's 00:00 stub, which a day with data of its own extends.
    {"partial_days_of_5_minutes",
     [](const TempDir& dir) {
         return std::vector<std::string>{partialDayPath(),
                                         written(dir, "code_plus1.sp3", relabelledSp3(partialDayPath(), 1)),
                                         written(dir, "code_plus3.sp3", relabelledSp3(partialDayPath(), 3))};
     }},
    // Products of 15 and 5 minutes whose days lie apart: one run writes
    // each on its own interval.
    {"intervals_of_15_and_5_minutes",
     [](const TempDir&) {
         return std::vector<std::string>{tenDays()[0], partialDayPath(), tenDays()[1]};
     }},
};

class InputSets : public ::testing::TestWithParam<std::tuple<int, InputSet>> {};

} // namespace

TEST_P(InputSets, EverySplitAndOrderGivesTheFilesOfOneRun)
{
    const auto& [type, set] = GetParam();
    TempDir dir;
    expectEverySplitAlike(dir, "out", set.inputs(dir), orbitConverter(type));
}

// Weekly (0), daily compact (2), half-day (3) and daily wide (4) files.
INSTANTIATE_TEST_SUITE_P(OrbitTypes, InputSets,
                         ::testing::Combine(::testing::Values(0, 2, 3, 4), ::testing::ValuesIn(inputSets)),
                         [](const ::testing::TestParamInfo<std::tuple<int, InputSet>>& info) {
                             return "type" + std::to_string(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).what;
                         });

// The CODE partial day writes its day and the next day's file of its 24:00
// epoch alone; that file stays one epoch, byte for byte the one of the day
// converted alone, when a day three days later is in the directory or in
// the same run (it was padded with flagged epochs up to that day).
TEST(FileSpans, TheNextDaysStubHoldsItsOneEpochWhateverLiesBeyond)
{
    TempDir dir;
    const std::string later = written(dir, "code_plus3.sp3", relabelledSp3(partialDayPath(), 3));
    for (const int type : {2, 4}) {
        SCOPED_TRACE("orbit type " + std::to_string(type));
        const std::string tag = std::to_string(type);
        convertSp3ToEf18({type, dir.file("alone" + tag), {partialDayPath()}});
        const Tree alone = treeOf(dir.file("alone" + tag));
        const std::string stub = type == 2 ? "ecf21554.orb" : "ecf21554.ore";
        ASSERT_EQ(alone.count(stub), 1u);

        convertSp3ToEf18({type, dir.file("after" + tag), {later}});
        const ConvertSummary s = convertSp3ToEf18({type, dir.file("after" + tag), {partialDayPath()}});
        const auto f = std::find_if(s.files.begin(), s.files.end(),
                                    [&](const WrittenFile& w) { return w.system == 'G' && w.name == stub; });
        ASSERT_NE(f, s.files.end());
        EXPECT_EQ(f->epochs, 1u);
        EXPECT_EQ(f->inputEpochs, 1u);
        EXPECT_EQ(f->posFlags, 0u);
        EXPECT_EQ(f->clockFlags, 31u); // the 24:00 epoch of the product has no GPS clocks
        convertSp3ToEf18({type, dir.file("together" + tag), {partialDayPath(), later}});
        for (const char* out : {"after", "together"}) {
            const Tree tree = treeOf(dir.file(out + tag));
            for (const auto& [name, bytes] : alone) {
                ASSERT_EQ(tree.count(name), 1u) << out << " " << name;
                EXPECT_TRUE(tree.at(name) == bytes) << out << " " << name;
            }
        }
    }
}

namespace {

// The records of a RINEX clock text at whole 5 minutes only (the minute
// field at columns 28-29, the seconds at 30-39), as a 5-minute product of
// the same solution holds them.
Lines everyFiveMinutes(const Lines& clocks)
{
    Lines lines;
    bool header = true;
    for (const std::string& l : clocks) {
        if (header || l.rfind("AS ", 0) != 0 ||
            (std::stoi(l.substr(27, 2)) % 5 == 0 && std::stod(l.substr(29, 10)) == 0.0))
            lines.push_back(l);
        header = header && l.find("END OF HEADER") == std::string::npos;
    }
    return lines;
}

struct ClockSet {
    const char* what;
    Lines (*day)(const Lines& clocks, int n); // the n-th of three days
};

void PrintTo(const ClockSet& s, std::ostream* os) { *os << s.what; }

const ClockSet clockSets[] = {
    // The real CODE hour of 30-second clocks and the same relabelled one
    // and two days later.
    {"days_of_30_seconds", [](const Lines& clocks, int n) { return relabelledClocks(clocks, n); }},
    // The middle day at 5 minutes: each day's file keeps its own interval.
    {"days_of_30_seconds_and_5_minutes",
     [](const Lines& clocks, int n) {
         return n == 1 ? everyFiveMinutes(relabelledClocks(clocks, n)) : relabelledClocks(clocks, n);
     }},
};

class ClockInputSets : public ::testing::TestWithParam<ClockSet> {};

} // namespace

TEST_P(ClockInputSets, EverySplitAndOrderGivesTheFilesOfOneRun)
{
    TempDir dir;
    const Lines clocks = readTextLines(testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz"));
    std::vector<std::string> days;
    for (int n = 0; n < 3; ++n)
        days.push_back(written(dir, "clk" + std::to_string(n) + ".clk", GetParam().day(clocks, n)));
    expectEverySplitAlike(dir, "clk", days, [](const std::string& out, const std::vector<std::string>& inputs) {
        ConvertRequest r(4, out, inputs);
        r.wait = false;
        convertRinexClocks(r);
    });
}

INSTANTIATE_TEST_SUITE_P(Clocks, ClockInputSets, ::testing::ValuesIn(clockSets),
                         [](const ::testing::TestParamInfo<ClockSet>& info) { return info.param.what; });

// Inputs of 15 and 5 minutes convert in one run, each on its own grid, and
// the summary gives each grid.
TEST(MixedIntervals, TheSummaryGivesEachGrid)
{
    TempDir dir;
    const ConvertSummary s = convertSp3ToEf18({4, dir.file("out"), {tenDays()[0], partialDayPath()}});
    std::ostringstream text;
    printSummary(text, s);
    EXPECT_EQ(text.str().substr(0, text.str().find("satellites:")),
              "read 2 SP3 files: 96 epochs of 900 s\n"
              "  from 2019-04-07 00:00:00 (week 2048 0 s)\n"
              "  to   2019-04-07 23:45:00 (week 2048 85500 s)\n"
              "and 73 epochs of 300 s\n"
              "  from 2021-04-28 18:00:00 (week 2155 324000 s)\n"
              "  to   2021-04-29 00:00:00 (week 2155 345600 s)\n");
}

// Clock inputs of two intervals that reach one day are refused in one run,
// naming both and the day's file.
TEST(MixedIntervals, ClocksOfTwoIntervalsOnOneDayAreRefused)
{
    TempDir dir;
    const Lines clocks = readTextLines(testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz"));
    const std::string thirty = written(dir, "thirty.clk", clocks);
    const std::string five = written(dir, "five.clk", everyFiveMinutes(clocks));
    ConvertRequest r(4, dir.file("out"), {five, thirty});
    r.wait = false;
    try {
        convertRinexClocks(r);
        ADD_FAILURE() << "converted";
    } catch (const ToolError& e) {
        EXPECT_EQ(std::string(e.what()),
                  five + " (epochs every 300 s) and " + thirty + " (every 30 s) both reach " + dir.file("out") +
                      "/C/ecf21553.clk of 2021-04-28, and a file holds one epoch interval: convert them into "
                      "separate directories, or leave one out");
    }
    EXPECT_FALSE(fs::exists(dir.file("out/C/ecf21553.clk")));
}

namespace {

// Every X coordinate of an SP3 text 0.25 m off, as another analysis centre
// gives the orbits.
Lines otherCentres(Lines lines)
{
    for (std::string& l : lines) {
        if (l[0] != 'P')
            continue;
        const double km = std::stod(l.substr(4, 14));
        if (km == 0.0)
            continue;
        char field[16];
        std::snprintf(field, sizeof field, "%14.6f", km + 0.00025);
        l.replace(4, 14, field);
    }
    return lines;
}

struct Overlap {
    const char* what;
    // Three inputs, two of which overlap by more than a boundary epoch.
    std::vector<std::string> (*inputs)(const TempDir& dir);
};

void PrintTo(const Overlap& o, std::ostream* os) { *os << o.what; }

// Bundled days 2 and 3 have every satellite usable at every epoch, so that
// in one run the longer of two overlapping products is followed by more
// epochs at every shared one.
const Overlap overlaps[] = {
    // Day 2 and the same day as another centre gives it in the 24:00
    // layout (97 epochs): the other centre's goes on one epoch longer in
    // one run, but ties once its day's file is read back.
    {"the_same_day",
     [](const TempDir& dir) {
         return std::vector<std::string>{
             tenDays()[2], written(dir, "other.sp3", otherCentres(bundledDayTo2400(2))), tenDays()[3]};
     }},
    // Day 2 in the 24:00 layout, and another centre's day 3 that starts at
    // day 2's 23:45: two shared epochs across midnight, the first in day
    // 2's file, where the day ends, the second in day 3's. Read back, day
    // 2's file goes on into day 3's, as the product does.
    {"two_epochs_across_midnight",
     [](const TempDir& dir) {
         const Sp3Parts day2 = sp3PartsOf(readTextLines(tenDays()[2]));
         Sp3Parts day3 = sp3PartsOf(readTextLines(tenDays()[3]));
         day3.epochs.insert(day3.epochs.begin(), day2.epochs.back());
         return std::vector<std::string>{
             written(dir, "day2.sp3", bundledDayTo2400(2)),
             written(dir, "other.sp3", otherCentres(sp3Of(day3.header, day3.epochs))), tenDays()[4]};
     }},
};

class TwoCentres : public ::testing::TestWithParam<Overlap> {};

} // namespace

// Where two centres' products disagree and both go on, the one followed by
// more epochs in one run can tie with, or lose to, a file read back that
// ends at its day: the overlap is refused in every order and split, never
// settled by the order.
TEST_P(TwoCentres, AnOverlapBeyondTheBoundaryEpochIsRefusedInEverySplit)
{
    TempDir dir;
    const std::vector<std::string> inputs = GetParam().inputs(dir);
    for (const int type : {2, 3, 4}) {
        const std::vector<std::vector<std::vector<std::string>>> splits = splitsOf(inputs);
        for (std::size_t n = 0; n < splits.size(); ++n) {
            const std::string out = dir.file("out" + std::to_string(type) + "_" + std::to_string(n));
            std::string refusal;
            for (const std::vector<std::string>& run : splits[n])
                try {
                    convertSp3ToEf18({type, out, run});
                } catch (const ToolError& e) {
                    refusal = e.what();
                    break;
                }
            EXPECT_NE(refusal.find(": the positions differ by 0.250 m, and "), std::string::npos)
                << "type " << type << " " << describe(splits[n]) << ": " << refusal;
            EXPECT_NE(refusal.find(": two products "), std::string::npos) << refusal;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Overlaps, TwoCentres, ::testing::ValuesIn(overlaps),
                         [](const ::testing::TestParamInfo<Overlap>& info) { return info.param.what; });

// A 30-second and a 5-minute clock day convert in one run, each day's file
// on its own interval, and the summary gives both.
TEST(MixedIntervals, ClockDaysOfTwoIntervalsConvertInOneRun)
{
    TempDir dir;
    const Lines clocks = readTextLines(testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz"));
    ConvertRequest r(4, dir.file("out"),
                     {written(dir, "thirty.clk", clocks),
                      written(dir, "five.clk", everyFiveMinutes(relabelledClocks(clocks, 1)))});
    r.wait = false;
    const ClockConvertSummary s = convertRinexClocks(r);
    std::ostringstream text;
    printClockSummary(text, s);
    EXPECT_EQ(text.str().substr(0, text.str().find('\n')),
              "read 2 RINEX clock files: 15544 satellite records every 30 s and 300 s (3726 receiver records "
              "skipped)");
    for (const WrittenClockFile& f : s.files)
        EXPECT_EQ(f.epochs, f.path.find("ecf21553") != std::string::npos ? 121u : 13u) << f.path;
}
