#include "clock_report.h"

#include <gtest/gtest.h>
#include <sstream>

#include "clock_convert.h"
#include "file_kind.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

class InfoOnClockFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        convertRinexClocks(
            ConvertRequest(4, dir.path(), {testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz")}));
    }
    TempDir dir;
};

} // namespace

TEST_F(InfoOnClockFile, ShowsSystemEpochsSatellitesAndTheLoadersVerdict)
{
    const std::string path = dir.file("J/ecf21553.clk");
    std::ostringstream out;
    EXPECT_EQ(reportClockFile(out, path), 0);
    EXPECT_EQ(out.str(), "file:         " + path +
                             "\n"
                             "name:         the library's name of week 2155, day 3\n"
                             "system:       J (QZSS)\n"
                             "epochs:       121 of 30 s\n"
                             "first epoch:  GPS week 2155, 329400 s = 2021-04-28 19:30:00\n"
                             "last epoch:   2021-04-28 20:30:00\n"
                             "satellites:   3: J01 J02 J03\n"
                             "missing:      0 of 363 samples\n"
                             "loader:       accepts the file\n");
    EXPECT_EQ(detectFileKind(path).kind, FileKind::clockFile);
}

TEST_F(InfoOnClockFile, ACutFileIsRejectedWithItsFaultAndTheToolSaysSo)
{
    std::vector<unsigned char> bytes = readFileBytes(dir.file("ecf21553.clk"));
    // One byte less leaves the header whole, so the fault must come from comparing the size with
    // what the header announces.
    bytes.resize(bytes.size() - 1);
    const std::string cut = dir.file("cut.clk");
    writeFile(cut, bytes);
    std::ostringstream out;
    EXPECT_EQ(reportClockFile(out, cut), 1);
    EXPECT_NE(out.str().find("loader:       rejects the file: a size other than its header and samples\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(runCommand(std::string(SARVANE_INFO_EXE) + " " + dir.file("ecf21553.clk")).exitCode, 0);
    EXPECT_EQ(runCommand(std::string(SARVANE_INFO_EXE) + " " + cut).exitCode, 1);
}

// The CODE GPS clocks without any satellite's samples from 19:50:00 to
// 20:00:00, and without G05's at 20:10:00 and 20:10:30.
TEST(InfoOnClockGaps, TheConverterAndTheReportGiveEachGapsExtent)
{
    TempDir dir;
    Lines lines = readTextLines(testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz")), cut;
    for (const std::string& l : lines) {
        const bool record = l.compare(0, 3, "AS ") == 0;
        const int minute = record ? std::stoi(l.substr(24, 2)) * 60 + std::stoi(l.substr(27, 2)) : 0;
        const bool second = record && l.compare(30, 2, " 0") == 0;
        if (record && ((minute >= 19 * 60 + 50 && minute < 20 * 60) || (minute == 20 * 60 && second) ||
                       (minute == 20 * 60 + 10 && l.compare(3, 3, "G05") == 0)))
            continue;
        cut.push_back(l);
    }
    writeLines(dir.file("gaps.clk"), cut);
    ConvertRequest request(4, dir.file("out"), {dir.file("gaps.clk")});
    request.systems = "G";
    std::ostringstream summary;
    printClockSummary(summary, convertRinexClocks(request));
    const std::string written = "  " + dir.file("out/ecf21553.clk") +
                                "  created, 31 satellites, 121 epochs, 653 missing samples\n"
                                "    missing every satellite: 19:50:00 to 20:00:00 (21 epochs)\n"
                                "    missing G05: 20:10:00 to 20:10:30 (2 epochs)\n";
    EXPECT_NE(summary.str().find("wrote 1 clock file:\n" + written), std::string::npos) << summary.str();

    std::ostringstream report;
    EXPECT_EQ(reportClockFile(report, dir.file("out/ecf21553.clk")), 0);
    EXPECT_NE(report.str().find("missing:      653 of 3751 samples\n"
                                "              every satellite: 19:50:00 to 20:00:00 (21 epochs)\n"
                                "              G05: 20:10:00 to 20:10:30 (2 epochs)\n"
                                "loader:       accepts the file\n"),
              std::string::npos)
        << report.str();
}
