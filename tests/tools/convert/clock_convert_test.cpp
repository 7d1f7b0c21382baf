// RINEX clock inputs through the converter into clock files, read back
// through the library's class.
#include "clock_convert.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "output_files.h"
#include "rinex_clock.h"
#include "sarvane_clock.h"
#include "temp_dir.h"
#include "tool_error.h"
#include "tool_test_support.h"

namespace {

const std::string realClocks = testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz");

ClockConvertSummary convertClocks(const std::string& out, const std::vector<std::string>& inputs,
                                  bool force = false, bool replace = false)
{
    ConvertRequest r(4, out, inputs);
    r.force = force;
    r.replace = replace;
    r.wait = false;
    return convertRinexClocks(r);
}

// The real file cut to the records whose line `keep` accepts (the header
// kept whole), written to `path`.
std::string cutClocks(const std::string& path, const std::function<bool(const std::string&)>& keep)
{
    Lines lines = readTextLines(realClocks), out;
    bool header = true;
    for (const std::string& l : lines) {
        if (header || keep(l))
            out.push_back(l);
        if (l.find("END OF HEADER") != std::string::npos)
            header = false;
    }
    writeLines(path, out);
    return path;
}

// Records of 19:30:00 to 20:00:00, or 20:00:00 to 20:30:00 (the hour is in
// columns 25-26 of a 3.04 record).
bool onlyAt(const std::string& l, const char* hhmmss) { return l.compare(24, 15, hhmmss) == 0; }
bool firstHalf(const std::string& l) { return l.compare(24, 2, "19") == 0 || onlyAt(l, "20 00  0.000000"); }
bool secondHalf(const std::string& l) { return l.compare(24, 2, "20") == 0; }

std::map<std::string, std::vector<unsigned char>> clockFilesIn(const std::string& root)
{
    std::map<std::string, std::vector<unsigned char>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.path().extension() == ".clk")
            files[std::filesystem::relative(e.path(), root).string()] = readFileBytes(e.path().string());
    return files;
}

} // namespace

TEST(ClockConvert, RealFileGivesEveryRecordBackBitForBitPerSystemDirectory)
{
    TempDir dir;
    const ClockConvertSummary s = convertClocks(dir.path(), {realClocks});
    EXPECT_EQ(s.records, 14036u);
    EXPECT_EQ(s.interval, 30 * ticksPerSecond);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : clockFilesIn(dir.path()))
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"C/ecf21553.clk", "E/ecf21553.clk", "J/ecf21553.clk",
                                               "R/ecf21553.clk", "ecf21553.clk"}));
    SarvaneClock clocks;
    clocks.setOrbitPath(dir.path().c_str());
    for (const RinexClockRecord& r : readRinexClockFile(realClocks).records) {
        const Gps_Time t{static_cast<double>(floorMod(r.time, ticksPerWeek) / ticksPerSecond),
                         static_cast<std::uint16_t>(r.time / ticksPerWeek)};
        double offset = 0;
        ASSERT_EQ(clocks.clock(r.satellite.system, r.satellite.number, t, offset), 1) << r.line;
        ASSERT_EQ(offset, r.offset) << r.line;
    }
}

TEST(ClockConvert, HalvesInEitherOrderMergeIntoTheFilesOfTheWhole)
{
    TempDir dir;
    const std::string a = cutClocks(dir.file("a.clk"), firstHalf), b = cutClocks(dir.file("b.clk"), secondHalf);
    convertClocks(dir.file("whole"), {realClocks});
    const auto whole = clockFilesIn(dir.file("whole"));
    for (const auto& order : {std::vector<std::string>{a, b}, std::vector<std::string>{b, a}}) {
        const std::string out = dir.file("split" + std::to_string(order[0] == a));
        convertClocks(out, {order[0]});
        const ClockConvertSummary s = convertClocks(out, {order[1]});
        EXPECT_EQ(s.existingFilesRead, 5u);
        EXPECT_EQ(s.sharedSamples, 116u); // 20:00:00, in both halves
        EXPECT_EQ(s.resolvedSamples, 0u);
        ASSERT_EQ(s.files.size(), 5u);
        EXPECT_EQ(s.files[0].action, FileAction::extended);
        EXPECT_EQ(clockFilesIn(out), whole);
    }
}

TEST(ClockConvert, ConflictsFailWithBothSourcesAndLeaveTheFilesOrGoToTheLaterWithForce)
{
    TempDir dir;
    const std::string out = dir.file("out");
    convertClocks(out, {realClocks});
    const auto before = clockFilesIn(out);
    // 20:00:00 and 20:00:30, with the value of G01 at 20:00:00 changed in
    // its last digit.
    const std::string changed = cutClocks(dir.file("changed.clk"), [](const std::string& l) {
        return onlyAt(l, "20 00  0.000000") || onlyAt(l, "20 00 30.000000");
    });
    Lines lines = readTextLines(changed);
    long line = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("AS G01 ", 0) == 0 && line == 0) {
            lines[i][57] = lines[i][57] == '9' ? '8' : static_cast<char>(lines[i][57] + 1);
            line = static_cast<long>(i) + 1;
        }
    writeLines(changed, lines);
    try {
        convertClocks(out, {changed});
        FAIL() << "no conflict";
    } catch (const ToolError& e) {
        EXPECT_EQ(std::string(e.what()),
                  changed + ":" + std::to_string(line) + ": G01 at 2021-04-28 20:00:00 differs from " + out +
                      "/ecf21553.clk (two products hold the same sample; --force takes the later)");
    }
    EXPECT_EQ(clockFilesIn(out), before);
    const ClockConvertSummary s = convertClocks(out, {changed}, true);
    EXPECT_EQ(s.resolvedSamples, 1u);
    EXPECT_GT(s.largestDisagreement, 0.0);
    EXPECT_NE(clockFilesIn(out).at("ecf21553.clk"), before.at("ecf21553.clk"));
    EXPECT_EQ(clockFilesIn(out).at("E/ecf21553.clk"), before.at("E/ecf21553.clk"));
}

TEST(ClockConvert, AnotherGridIsRefusedUnlessReplacedAndTheLockIsHonoured)
{
    TempDir dir;
    const std::string out = dir.file("out");
    // 19:31:30 and 19:33:30: a 120-s grid, not the 30-s one of the file there.
    const std::string odd = cutClocks(dir.file("odd.clk"), [](const std::string& l) {
        return l.compare(0, 2, "AS") == 0 && (l.compare(27, 2, "31") == 0 || l.compare(27, 2, "33") == 0) &&
               l.compare(30, 2, "30") == 0;
    });
    convertClocks(out, {realClocks});
    try {
        convertClocks(out, {odd});
        FAIL() << "merged onto another grid";
    } catch (const ToolError& e) {
        EXPECT_NE(std::string(e.what()).find("lie off the 120 s grid of the inputs (--replace writes it anew)"),
                  std::string::npos)
            << e.what();
    }
    const ClockConvertSummary s = convertClocks(out, {odd}, false, true);
    EXPECT_EQ(s.files[0].action, FileAction::rewritten);

    const DirectoryLock held(out, false, std::function<void()>());
    try {
        convertClocks(out, {realClocks});
        FAIL() << "wrote under another converter's lock";
    } catch (const ToolError& e) {
        EXPECT_EQ(std::string(e.what()),
                  out + ": another converter is writing into this directory (--no-wait)");
    }
}

TEST(ClockConvert, RecognisesClockInputsByTheirFirstLine)
{
    EXPECT_TRUE(isRinexClockFile(realClocks));
    EXPECT_FALSE(isRinexClockFile(testDataPath("COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz")));
    EXPECT_FALSE(isRinexClockFile("/nonexistent/file"));
}
