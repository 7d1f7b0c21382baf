/*
 * Converts one day of RINEX clocks into a fresh directory for each test, then checks what
 * reportClockFile prints and returns for a good file and for a damaged one. The return value
 * follows the loader's verdict, 0 for accepted and 1 for rejected, and the command line tool must
 * exit with the same numbers.
 */
#include "clock_report.h"

#include <gtest/gtest.h>
#include <sstream>

#include "clock_convert.h"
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
    // The hour from 19:30 to 20:30 has 3600 / 30 + 1 = 121 epochs, both ends counted, so three
    // satellites make 363 samples. Day 3 at 19:30 is second 3 x 86400 + 70200 = 329400 of the
    // week.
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
    EXPECT_TRUE(looksLikeClockFile(path));
    EXPECT_FALSE(looksLikeClockFile(testDataPath("igs19362.sp3.gz")));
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
