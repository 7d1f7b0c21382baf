// sarvane-query's --clock on a directory that holds precise clock files:
// which clock each row gives, and the precise clock's refusals.
#include <gtest/gtest.h>
#include <string>

#include "clock_convert.h"
#include "convert.h"
#include "precise_clock.h"
#include "sarvane.h"
#include "sarvane_clock.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

const std::string tool = SARVANE_QUERY_EXE;

// The bundled CODE day: orbits (18:00 to 24:00) and clocks (19:30 to 20:30).
class PreciseClockQuery : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new TempDir();
        convertSp3ToEf18(
            ConvertRequest(4, dir->path(), {testDataPath("COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz")}));
        orbitsOnly = dir->path() + "/orbits";
        convertSp3ToEf18(
            ConvertRequest(4, orbitsOnly, {testDataPath("COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz")}));
        convertRinexClocks(
            ConvertRequest(4, dir->path(), {testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz")}));
    }
    static void TearDownTestSuite() { delete dir; }

    static CommandResult query(const std::string& arguments, const std::string& in = "")
    {
        return runCommand(tool + " --dir " + (in.empty() ? dir->path() : in) + " --format csv --hex " +
                          arguments);
    }
    static std::string hex(double v)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%a", v);
        return text;
    }
    static double precise(int prn, double sow)
    {
        SarvaneClock clocks;
        clocks.setOrbitPath(dir->path().c_str());
        double offset = 0;
        EXPECT_EQ(clocks.clock('G', prn, Gps_Time{sow, 2155}, offset), 1);
        return offset;
    }
    static double engine(int prn, double sow)
    {
        Sarvane orbits(4);
        orbits.setOrbitPath(dir->path().c_str());
        double state[7] = {};
        EXPECT_EQ(orbits.xsat7(prn, Gps_Time{sow, 2155}, state), 1);
        return state[6];
    }

    static TempDir* dir;
    static std::string orbitsOnly;
};

TempDir* PreciseClockQuery::dir = nullptr;
std::string PreciseClockQuery::orbitsOnly;

} // namespace

TEST_F(PreciseClockQuery, TakesThePreciseClockWhereFilesAreThereAndTheSp3ClockByName)
{
    const std::string at = "--prn 12 --week 2155 --sow 331215";
    CommandResult r = query(at + " --clock");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("," + hex(precise(12, 331215)) + ",precise,,\n"), std::string::npos) << r.out;
    r = query(at + " --clock --clock-source sp3");
    EXPECT_NE(r.out.find("," + hex(engine(12, 331215)) + ",sp3,,\n"), std::string::npos) << r.out;
    r = query(at + " --clock", orbitsOnly);
    EXPECT_NE(r.out.find("," + hex(engine(12, 331215)) + ",sp3,,\n"), std::string::npos) << r.out;
}

TEST_F(PreciseClockQuery, RefusesThePreciseClockWithItsReasonAndNeverFallsBack)
{
    // 21:00:15: the orbits serve it, the clock files (to 20:30) do not.
    CommandResult r = query("--prn 12 --week 2155 --sow 334815 --clock");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find(",precise,clock-outside-span,outside the span of the clock files (ecf21553.clk)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("the clock of G12 at week 2155, 334815 s is not available (clock-outside-span)"),
              std::string::npos)
        << r.err;
    r = query("--prn 12 --week 2155 --sow 331215 --clock --clock-source precise", orbitsOnly);
    // The note ends with the command that converts the clock file of the day.
    EXPECT_NE(r.out.find(",precise,clock-no-file,no clock file for the day (ecf21553.clk); convert with "
                         "sarvane-convert --out " +
                         orbitsOnly + " --systems G <RINEX clock file of 2021-04-28>\n"),
              std::string::npos)
        << r.out;
}

TEST_F(PreciseClockQuery, BatchRowsSayTheirSourceAndTheGeometryKeepsTheEnginesClock)
{
    TempDir scratch;
    writeLines(scratch.file("q.csv"), {"12,2155,331215", "12,2155,334815"});
    CommandResult r = query("--batch " + scratch.file("q.csv") + " --clock");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("sat,prn,gps_week,gps_sow,status,x,y,z,clock,clock_source,reason,note\n", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find("," + hex(precise(12, 331215)) + ",precise,,\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(",precise,clock-outside-span,"), std::string::npos) << r.out;
    // The transmission time of a receiver's row is formed with the engine's
    // clock, which its clock column gives.
    r = query(
        "--prn 12 --week 2155 --sow 331215 --receiver 4075580.4,931853.9,4801568.2 --pseudorange 22000000 "
        "--clock");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(",sp3,"), std::string::npos) << r.out;
}

TEST(PreciseClockCodes, OneCodePerReasonAndTheSourceNames)
{
    EXPECT_EQ(preciseClockCodes().size(), static_cast<std::size_t>(sarvaneClockBadArguments));
    EXPECT_STREQ(preciseClockCode(sarvaneClockGap), "clock-gap");
    EXPECT_STREQ(preciseClockCode(0), "clock-unknown");
    ClockSourceChoice c = ClockSourceChoice::sp3;
    EXPECT_TRUE(parseClockSource("auto", c));
    EXPECT_EQ(c, ClockSourceChoice::automatic);
    EXPECT_FALSE(parseClockSource("SP3", c));
    EXPECT_EQ(c, ClockSourceChoice::automatic);
}

// The CODE clocks without G05's samples of 20:10:00 and 20:10:30: a refusal
// in that gap, from either side, gives its extent; a neighbour is served.
TEST_F(PreciseClockQuery, AMissingSampleIsRefusedWithTheExtentOfItsGap)
{
    TempDir gap;
    Lines cut;
    for (const std::string& l : readTextLines(testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz")))
        if (l.compare(0, 6, "AS G05") != 0 || l.compare(24, 5, "20 10") != 0)
            cut.push_back(l);
    writeLines(gap.file("gap.clk"), cut);
    convertSp3ToEf18(
        ConvertRequest(4, gap.path(), {testDataPath("COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz")}));
    convertRinexClocks(ConvertRequest(4, gap.path(), {gap.file("gap.clk")}));
    writeLines(gap.file("q.csv"), {"5,2155,331785", "5,2155,331815", "5,2155,331845", "6,2155,331815"});
    const CommandResult r = query("--batch " + gap.file("q.csv") + " --clock", gap.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string refused = ",precise,clock-sample-missing,clock sample missing "
                                "(ecf21553.clk); G05 missing from 20:10:00 to 20:10:30 (2 epochs)\n";
    std::size_t count = 0;
    for (std::size_t at = r.out.find(refused); at != std::string::npos; at = r.out.find(refused, at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << r.out;
    EXPECT_NE(r.out.find(",precise,,\n"), std::string::npos) << r.out;
}
