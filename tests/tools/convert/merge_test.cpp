// Converting days one at a time, in any order, into files that are there
// gives the files of one conversion of all the days; overlapping epochs are
// settled by the overlap rule. On the bundled days and on days of the
// 24:00 layout (each day's file also holding the next day's 00:00) made
// from them.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "convert.h"
#include "ef18_encode.h"
#include "existing_files.h"
#include "temp_dir.h"
#include "tool_error.h"
#include "tool_test_support.h"

namespace {

using Files = std::map<std::string, Ef18Bytes>;

// Every file of a directory but the lock file, with its bytes.
Files filesIn(const std::string& dir)
{
    Files files;
    for (const std::string& name : outputNames(dir))
        files[name] = readFileBytes(dir + "/" + name);
    return files;
}

ConvertSummary convert(int orbitType, const std::string& out, const std::vector<std::string>& inputs)
{
    return convertSp3ToEf18({orbitType, out, inputs});
}

// An epoch as another analysis centre's file ends with it: each coordinate
// a few millimetres off, every clock flagged.
Lines asTrailingEpoch(Lines epoch)
{
    for (std::string& l : epoch) {
        if (l[0] != 'P')
            continue;
        for (int axis = 0; axis < 3; ++axis) {
            const std::size_t at = 4 + 14 * static_cast<std::size_t>(axis);
            const double km = std::stod(l.substr(at, 14));
            if (km == 0.0)
                continue;
            char field[16];
            std::snprintf(field, sizeof field, "%14.6f", km + 0.000003 * (axis + 1));
            l.replace(at, 14, field);
        }
        l.replace(46, 14, " 999999.999999");
    }
    return epoch;
}

class Scratch {
public:
    // Writes an SP3 text to a new file of the scratch directory.
    std::string write(const Lines& lines)
    {
        const std::string path = dir.file("in" + std::to_string(count++) + ".sp3");
        writeLines(path, lines);
        return path;
    }
    std::string out(const std::string& name) const { return dir.file(name); }

private:
    TempDir dir;
    int count = 0;
};

// The bundled days 2019-04-13 to 2019-04-16: across the week boundary.
std::vector<std::string> fourDays()
{
    const std::vector<std::string> all = tenDays();
    return {all.begin() + 6, all.end()};
}

struct Workflow {
    const char* what;
    void (*run)(int orbitType, const std::string& out, const std::vector<std::string>& days);
};

void PrintTo(const Workflow& w, std::ostream* os) { *os << w.what; }

const Workflow workflows[] = {
    {"one_at_a_time_in_order",
     [](int type, const std::string& out, const std::vector<std::string>& days) {
         for (const std::string& d : days)
             convert(type, out, {d});
     }},
    {"in_reverse",
     [](int type, const std::string& out, const std::vector<std::string>& days) {
         for (auto d = days.rbegin(); d != days.rend(); ++d)
             convert(type, out, {*d});
     }},
    {"in_random_order",
     [](int type, const std::string& out, const std::vector<std::string>& days) {
         std::vector<std::string> shuffled = days;
         std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(14));
         for (const std::string& d : shuffled)
             convert(type, out, {d});
     }},
    {"a_day_converted_twice",
     [](int type, const std::string& out, const std::vector<std::string>& days) {
         for (const std::string& d : days)
             convert(type, out, {d});
         const ConvertSummary again = convert(type, out, {days[1]});
         for (const WrittenFile& f : again.files)
             EXPECT_EQ(f.action, FileAction::extended) << f.name;
         EXPECT_EQ(again.resolvedSamples, 0u);
     }},
    {"two_converters_at_once",
     [](int type, const std::string& out, const std::vector<std::string>& days) {
         const auto every = [&](std::size_t from) {
             for (std::size_t i = from; i < days.size(); i += 2)
                 convert(type, out, {days[i]});
         };
         std::thread a(every, 0), b(every, 1);
         a.join();
         b.join();
     }},
};

class Workflows : public ::testing::TestWithParam<std::tuple<int, Workflow>> {
protected:
    static const Files& oneRun(int type)
    {
        static std::map<int, Files> runs;
        if (runs.count(type) == 0) {
            TempDir dir;
            convert(type, dir.file("out"), fourDays());
            runs[type] = filesIn(dir.file("out"));
        }
        return runs[type];
    }
};

} // namespace

TEST_P(Workflows, GiveTheFilesOfOneConversion)
{
    const auto& [type, workflow] = GetParam();
    TempDir dir;
    workflow.run(type, dir.file("out"), fourDays());
    const Files files = filesIn(dir.file("out"));
    const Files& expected = oneRun(type);
    ASSERT_EQ(files.size(), expected.size());
    for (const auto& [name, bytes] : expected) {
        ASSERT_EQ(files.count(name), 1u) << name;
        EXPECT_TRUE(files.at(name) == bytes) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(OrbitTypes, Workflows,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3, 4), ::testing::ValuesIn(workflows)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Workflow>>& info) {
                             return "type" + std::to_string(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).what;
                         });

// One bundled day split at 12:00 into two files that share that epoch, the
// earlier one ending on it as another product would (millimetres off, no
// clocks): in either order, or together, the shared epoch comes from the
// later file and the files are those of the whole day.
TEST(SharedBoundaryEpoch, TheLaterFileOwnsItInEveryOrder)
{
    const Sp3Parts day = sp3PartsOf(readTextLines(tenDays()[1]));
    ASSERT_EQ(day.epochs.size(), 96u);
    std::vector<Lines> morning(day.epochs.begin(), day.epochs.begin() + 49);
    morning.back() = asTrailingEpoch(morning.back());
    const std::vector<Lines> afternoon(day.epochs.begin() + 48, day.epochs.end());

    Scratch s;
    const std::string early = s.write(sp3Of(day.header, morning));
    const std::string late = s.write(sp3Of(day.header, afternoon));
    for (int type = 0; type <= 4; ++type) {
        SCOPED_TRACE("orbit type " + std::to_string(type));
        const std::string whole = s.out("whole" + std::to_string(type));
        convert(type, whole, {tenDays()[1]});
        const Files expected = filesIn(whole);

        const std::vector<std::vector<std::vector<std::string>>> runs = {{{early, late}},
                                                                         {{late, early}},
                                                                         {{early}, {late}},
                                                                         {{late}, {early}}};
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const std::string out = s.out("out" + std::to_string(type) + "_" + std::to_string(r));
            ConvertSummary last;
            for (const std::vector<std::string>& inputs : runs[r])
                last = convert(type, out, inputs);
            EXPECT_TRUE(filesIn(out) == expected) << "run " << r;
            EXPECT_EQ(last.widerOverlapSamples, 0u);
            EXPECT_EQ(last.largestClockDisagreement, 0.0);
            if (type == 4) {
                // The satellites of the shared epoch: their positions 3, 6
                // and 9 mm off, their clocks flagged on one side; counted
                // once per satellite, as the summary says it.
                EXPECT_EQ(last.sharedEpochs, 1u) << "run " << r;
                EXPECT_EQ(last.sharedSamples, 31u) << "run " << r;
                EXPECT_EQ(last.resolvedSamples, 31u) << "run " << r;
                EXPECT_EQ(last.resolvedPositions, 31u) << "run " << r;
                EXPECT_EQ(last.resolvedClocks, 31u) << "run " << r;
                std::ostringstream text;
                printSummary(text, last);
                EXPECT_NE(
                    text.str().find("overlaps: 1 epoch held by more than one source, 31 satellite samples "
                                    "in them: 0 identical in every source, 31 differed, resolved by the "
                                    "merge rules (31 in position, 31 in clock, by value or flag; largest "
                                    "disagreement 0.011 m, 0.0 ns)\n"),
                    std::string::npos)
                    << text.str();
                EXPECT_GT(last.largestPositionDisagreement, 0.01122);
                EXPECT_LT(last.largestPositionDisagreement, 0.01123);
            }
        }
    }
}

// Three days of the 24:00 layout (289 epochs, the last one the next day's
// 00:00 as another product gives it), converted one at a time in each of
// the six orders, give the files of one conversion of the three; no stub
// of a day's 00:00 ever replaces that day's file.
TEST(SharedBoundaryEpoch, ThreeDaysOf289EpochsInAllSixOrders)
{
    Scratch s;
    std::vector<std::string> days;
    for (std::size_t d = 1; d <= 3; ++d) {
        const Lines day = bundledDayTo2400(d, asTrailingEpoch);
        ASSERT_EQ(sp3PartsOf(day).epochs.size(), 97u);
        days.push_back(s.write(day));
    }
    for (int type = 0; type <= 4; ++type) {
        SCOPED_TRACE("orbit type " + std::to_string(type));
        const std::string together = s.out("together" + std::to_string(type));
        convert(type, together, days);
        const Files expected = filesIn(together);
        std::vector<int> order = {0, 1, 2};
        int n = 0;
        do {
            const std::string out = s.out("order" + std::to_string(type) + "_" + std::to_string(n++));
            for (const int d : order)
                convert(type, out, {days[static_cast<std::size_t>(d)]});
            EXPECT_TRUE(filesIn(out) == expected) << order[0] << order[1] << order[2];
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

namespace {

// Two synthetic inputs on one span: `a` as generated, `b` with other labels
// and accuracy codes, and G02's X at epoch 1 moved by `metres`.
struct TwoProducts {
    Scratch s;
    std::string a, b;
    explicit TwoProducts(double metres)
    {
        Lines la = sp3Lines({});
        SyntheticSp3 other;
        other.value = [metres](int k, int sat) {
            return sp3Fields(10000.0 + 1000.0 * sat + k * 0.5 + (k == 1 && sat == 1 ? metres / 1000 : 0.0),
                             -20000.0 + k * 0.25, 15000.0 + sat, sat - k * 0.125);
        };
        Lines lb = sp3Lines(other);
        lb[0].replace(56, 4, "BBBB");
        lb[7].replace(9, 9, "  7  1  9"); // accuracy codes of G01, G02, G03
        a = s.write(la);
        b = s.write(lb);
    }
};

Ef18Header headerOf(const std::string& path, bool wide)
{
    Ef18Header h{};
    EXPECT_TRUE(readWholeEf18Header(path, wide ? Ef18Encoding::wide : Ef18Encoding::compact, h));
    return h;
}

} // namespace

TEST(OverlapRule, ATieOfDifferentValuesIsRefusedUnlessForced)
{
    TwoProducts p(0.25);
    const std::string out = p.s.out("out");
    convert(2, out, {p.a});
    const Files before = filesIn(out);
    try {
        convert(2, out, {p.b});
        ADD_FAILURE() << "merged";
    } catch (const ToolError& e) {
        EXPECT_EQ(
            std::string(e.what()),
            out + "/ecf20480.orb and " + p.b +
                ":29: G02 at 2019-04-07 00:15:00: the positions differ by 0.250 m, and neither is followed by "
                "more usable epochs: two products cover the same span (--force takes the later input)");
    }
    EXPECT_TRUE(filesIn(out) == before);

    ConvertRequest forced(2, out, {p.b});
    forced.force = true;
    const ConvertSummary s = convertSp3ToEf18(forced);
    ASSERT_EQ(s.files.size(), 1u);
    EXPECT_EQ(s.files[0].action, FileAction::extended);
    EXPECT_EQ(s.files[0].inputEpochs, 4u);
    EXPECT_EQ(s.files[0].existingEpochs, 4u);
    EXPECT_EQ(s.sharedSamples, 4u * 3u); // satellites times epochs
    EXPECT_EQ(s.resolvedSamples, 1u);
    EXPECT_EQ(s.resolvedPositions, 1u);
    EXPECT_EQ(s.resolvedClocks, 0u);
    EXPECT_EQ(s.widerOverlapSamples, 1u);
    EXPECT_EQ(s.largestPositionDisagreement, 0.25);

    // The forced file is the later input's, labels and all, with the worse
    // accuracy code of each satellite.
    const std::string fromB = p.s.out("fromB");
    convert(2, fromB, {p.b});
    const Ef18Header h = headerOf(out + "/ecf20480.orb", false);
    const Ef18Header hb = headerOf(fromB + "/ecf20480.orb", false);
    EXPECT_EQ(std::string(h.agency, 4), "BBBB");
    EXPECT_EQ(h.accuracy[0], 7);
    EXPECT_EQ(h.accuracy[1], 3);
    EXPECT_EQ(h.accuracy[2], 9);
    EXPECT_EQ(hb.accuracy[1], 1);
    Ef18Bytes merged = readFileBytes(out + "/ecf20480.orb"), alone = readFileBytes(fromB + "/ecf20480.orb");
    ASSERT_EQ(merged.size(), alone.size());
    EXPECT_TRUE(std::equal(merged.begin() + ef18HeaderBytes(Ef18Encoding::compact), merged.end(),
                           alone.begin() + ef18HeaderBytes(Ef18Encoding::compact)));
}

TEST(OverlapRule, WideAccuracyCodesAreReadBackWhole)
{
    TwoProducts p(0.0); // equal values: no conflict
    const std::string out = p.s.out("out");
    convert(4, out, {p.b});
    const ConvertSummary s = convert(4, out, {p.a});
    EXPECT_EQ(s.resolvedSamples, 0u);
    const Ef18Header h = headerOf(out + "/ecf20480.ore", true);
    EXPECT_EQ(h.accuracy[0], 7);
    EXPECT_EQ(h.accuracy[1], 3);
    EXPECT_EQ(h.accuracy[2], 9);
    EXPECT_EQ(std::string(h.agency, 4), "TST ");
}

// A file of the directory on another grid of epochs is refused only where
// the run would write it, naming that file; --replace then writes it from
// the inputs alone, as the refusal says. A neighbour that the run only
// reads around its inputs is left as it is.
TEST(ExistingFiles, AnotherGridIsRefusedOnlyWhereTheRunWritesIt)
{
    Scratch s;
    SyntheticSp3 fine; // day 1 every 300 s
    fine.interval = 300;
    fine.start += 86400;
    const std::string out = s.out("out");
    convert(4, out, {s.write(sp3Lines(fine))});
    const Ef18Bytes day1 = readFileBytes(out + "/ecf20481.ore");

    SyntheticSp3 evening; // 23:00 to 23:45 of day 0, every 900 s: day 0's file only
    evening.start += 82800;
    const ConvertSummary left = convert(4, out, {s.write(sp3Lines(evening))});
    ASSERT_EQ(left.files.size(), 1u);
    EXPECT_EQ(left.files[0].name, "ecf20480.ore");
    EXPECT_EQ(left.neighboursNotMerged, std::vector<std::string>{"ecf20481.ore"});
    EXPECT_EQ(left.existingFilesRead, 0u);
    EXPECT_TRUE(readFileBytes(out + "/ecf20481.ore") == day1);

    SyntheticSp3 midnight = evening; // 23:00 to 00:15: day 1's file too
    midnight.epochs = 6;
    const std::string across = s.write(sp3Lines(midnight));
    try {
        convert(4, out, {across});
        ADD_FAILURE() << "merged";
    } catch (const ToolError& e) {
        EXPECT_EQ(
            std::string(e.what()),
            out + "/ecf20481.ore: the existing file lies on another grid of epochs (every 300 s, offset 0 s) "
                  "than the inputs (every 900 s, offset 0 s); --replace writes it from the inputs alone");
    }
    EXPECT_TRUE(readFileBytes(out + "/ecf20481.ore") == day1);
    ConvertRequest replace(4, out, {across});
    replace.replace = true;
    const ConvertSummary r = convertSp3ToEf18(replace);
    ASSERT_EQ(r.files.size(), 2u);
    EXPECT_EQ(r.files[1].name, "ecf20481.ore");
    EXPECT_EQ(r.files[1].action, FileAction::rewritten);
    EXPECT_EQ(r.files[1].epochs, 2u);
    EXPECT_EQ(r.existingFilesRead, 0u);
}

// A file of the directory that the loader rejects (its header whole, its
// samples cut short) is refused where the run would write it, with the
// loader's status, and left as it is.
TEST(ExistingFiles, FileTheLoaderRejectsIsRefusedWithItsStatus)
{
    Scratch s;
    const std::string out = s.out("out");
    const std::string input = s.write(sp3Lines(SyntheticSp3{}));
    convert(4, out, {input});
    Ef18Bytes cut = readFileBytes(out + "/ecf20480.ore");
    cut.resize(cut.size() - 1);
    writeFile(out + "/ecf20480.ore", cut);
    try {
        convert(4, out, {input});
        ADD_FAILURE() << "merged";
    } catch (const ToolError& e) {
        EXPECT_EQ(std::string(e.what()),
                  out + "/ecf20480.ore: the existing file cannot be read back: the library's "
                        "loader rejects it (status 4); --replace writes it from the inputs "
                        "alone");
    }
    EXPECT_TRUE(readFileBytes(out + "/ecf20480.ore") == cut);
}

TEST(ExistingFiles, ReplaceWritesFromTheInputsAlone)
{
    const std::vector<std::string> days = fourDays();
    TempDir dir, alone;
    const std::string out = dir.file("out");
    convert(0, out, {days[1], days[2]});
    ConvertRequest replace(0, out, {days[2]});
    replace.replace = true;
    const ConvertSummary s = convertSp3ToEf18(replace);
    ASSERT_EQ(s.files.size(), 1u);
    EXPECT_EQ(s.files[0].name, "ecf2049.eph");
    EXPECT_EQ(s.files[0].action, FileAction::rewritten);
    convert(0, alone.file("out"), {days[2]});
    EXPECT_TRUE(filesIn(out).at("ecf2049.eph") == filesIn(alone.file("out")).at("ecf2049.eph"));
}
