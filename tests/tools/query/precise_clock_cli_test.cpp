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

// The path comes from the build as a macro: the tests run the built executable as a separate
// process and judge it by its output and exit status.
const std::string tool = SARVANE_QUERY_EXE;

// The bundled CODE day: orbits (18:00 to 24:00) and clocks (19:30 to 20:30).
class PreciseClockQuery : public ::testing::Test {
protected:
    // The conversions run once for the whole suite, and the tests only read the results, so a test
    // that needs other files makes its own TempDir. dir holds orbits and clocks together; the
    // other three directories lie below it and hold orbits alone, late orbits with clocks, and
    // clocks alone.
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
        // The orbits from 20:00 on, whose first 40 minutes are the data
        // edge, with the clocks of 19:30 to 20:30; and the clocks alone.
        edge = dir->path() + "/edge";
        const Sp3Parts day =
            sp3PartsOf(readTextLines(testDataPath("COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz")));
        // Epochs are 5 minutes apart and begin at 18:00, so skipping 24 of them skips 2 hours and
        // leaves 20:00 as the first. The day must hold at least 24 epochs for this to be a valid
        // range.
        const std::vector<Lines> from20(day.epochs.begin() + 24, day.epochs.end());
        writeLines(dir->file("from20.sp3"), sp3Of(day.header, from20));
        convertSp3ToEf18(ConvertRequest(4, edge, {dir->file("from20.sp3")}));
        clocksOnly = dir->path() + "/clocks";
        for (const std::string& out : {edge, clocksOnly})
            convertRinexClocks(
                ConvertRequest(4, out, {testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz")}));
    }
    static void TearDownTestSuite() { delete dir; }

    // An empty in means the directory with both orbits and clocks. Output is always CSV with
    // hexadecimal numbers here; tests of other formats call runCommand themselves.
    static CommandResult query(const std::string& arguments, const std::string& in = "")
    {
        return runCommand(tool + " --dir " + (in.empty() ? dir->path() : in) + " --format csv --hex " +
                          arguments);
    }
    // "%a" writes a double exactly, so finding this text in a row shows that the tool gave the
    // same bits as the library, with no tolerance.
    static std::string hex(double v)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%a", v);
        return text;
    }
    // The expected clock is asked of the library directly, from the directory with both kinds of
    // files and for GPS only. Gps_Time takes the seconds before the week. A refusal is recorded as
    // a failure, but the function still returns, with 0.
    static double precise(int prn, double sow)
    {
        SarvaneClock clocks;
        clocks.setOrbitPath(dir->path().c_str());
        double offset = 0;
        EXPECT_EQ(clocks.clock('G', prn, Gps_Time{sow, 2155}, offset), 1);
        return offset;
    }
    // The clock as the orbit engine gives it, the last of the seven values after position and
    // velocity. Rows marked sp3 must match this one and not precise().
    static double engine(int prn, double sow)
    {
        Sarvane orbits(4);
        orbits.setOrbitPath(dir->path().c_str());
        double state[7] = {};
        EXPECT_EQ(orbits.xsat7(prn, Gps_Time{sow, 2155}, state), 1);
        return state[6];
    }

    static TempDir* dir;
    static std::string orbitsOnly, edge, clocksOnly;
};

TempDir* PreciseClockQuery::dir = nullptr;
std::string PreciseClockQuery::orbitsOnly, PreciseClockQuery::edge, PreciseClockQuery::clocksOnly;

} // namespace

TEST_F(PreciseClockQuery, TakesThePreciseClockWhereFilesAreThereAndTheSp3ClockByName)
{
    // Day 3 of the week begins at 259200 s, so 331215 s is 20:00:15 on 2021-04-28: midway between
    // two clock samples 30 s apart, and inside the span of both the orbit and the clock files.
    const std::string at = "--prn 12 --week 2155 --sow 331215";
    CommandResult r = query(at + " --clock");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The comma before the number and the text after it pin the whole end of the row: the clock,
    // its source, and an empty reason and note.
    EXPECT_NE(r.out.find("," + hex(precise(12, 331215)) + ",precise,,\n"), std::string::npos) << r.out;
    r = query(at + " --clock --clock-source sp3");
    EXPECT_NE(r.out.find("," + hex(engine(12, 331215)) + ",sp3,,\n"), std::string::npos) << r.out;
    // With no clock files in the directory and no source named, the choice falls on the clock of
    // the orbit files.
    r = query(at + " --clock", orbitsOnly);
    EXPECT_NE(r.out.find("," + hex(engine(12, 331215)) + ",sp3,,\n"), std::string::npos) << r.out;
}

TEST_F(PreciseClockQuery, RefusesThePreciseClockWithItsReasonAndNeverFallsBack)
{
    // 21:00:15: the orbits serve it, the clock files (to 20:30) do not.
    CommandResult r = query("--prn 12 --week 2155 --sow 334815 --clock");
    // The position is given, so a refused clock alone does not make the query fail.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find(",precise,clock-outside-span,outside the span of the clock files (ecf21553.clk)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("the clock of G12 at week 2155, 334815 s is not available (clock-outside-span)"),
              std::string::npos)
        << r.err;
    // The same directory gave the sp3 clock when no source was named; asked for by name, the
    // precise clock is refused instead of replaced.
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
    // rfind with position 0 can match only at the start, so this checks that the output begins
    // with the header.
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

// Where the orbit row is unavailable (the data edge, a directory of clocks
// alone) the precise clock is given wherever the clock files hold t: the
// position stays empty and the reason is the orbit's, in a single query, a
// batch and every format.
TEST_F(PreciseClockQuery, GivesThePreciseClockWhereTheOrbitRowIsUnavailable)
{
    TempDir scratch;
    // The rows are G12 and E12 at 20:00:15, inside the clock files, and G12 at 19:00:15, half an
    // hour before they begin.
    writeLines(scratch.file("q.csv"), {"G12,2155,331215", "E12,2155,331215", "G12,2155,327615"});
    const std::string g12 = hex(precise(12, 331215));
    struct Case {
        std::string in, reason;
    };
    // At 20:00:15 the edge directory has orbits, but only 15 s of them lie before the time asked;
    // the other directory has no orbit file. The clock must be the same in both, and only the
    // reason differs.
    for (const Case& c : {Case{edge, "near-data-edge"}, Case{clocksOnly, "no-file"}}) {
        SCOPED_TRACE(c.in);
        CommandResult r = query("--prn 12 --week 2155 --sow 331215 --clock --clock-source precise", c.in);
        // A single query without a position exits 1 even though its clock is given, while the
        // batch below exits 0 with the same row in it.
        EXPECT_EQ(r.exitCode, 1);
        // The empty cells after the status are x, y and z, so the clock stands in its own column.
        EXPECT_NE(r.out.find(",unavailable,,,," + g12 + ",precise," + c.reason + ","), std::string::npos)
            << r.out;
        EXPECT_NE(r.err.find("is not available (" + c.reason + "): "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("; its precise clock is given\n"), std::string::npos) << r.err;

        r = query("--batch " + scratch.file("q.csv") + " --clock", c.in);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        Lines rows;
        // Cuts the output at its line ends; text after the last line end would be dropped. The
        // header is rows[0], so the three answers are rows[1] to rows[3].
        for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
            rows.push_back(r.out.substr(at, end - at));
        ASSERT_EQ(rows.size(), 4u) << r.out;
        EXPECT_NE(rows[1].find(",unavailable,,,," + g12 + ",precise," + c.reason + ","), std::string::npos)
            << rows[1];
        // precise() asks for GPS satellites only, so the Galileo clock is fetched here.
        SarvaneClock clocks;
        clocks.setOrbitPath(dir->path().c_str());
        double e12 = 0;
        ASSERT_EQ(clocks.clock('E', 12, Gps_Time{331215, 2155}, e12), 1);
        EXPECT_NE(rows[2].find(",unavailable,,,," + hex(e12) + ",precise,"), std::string::npos) << rows[2];
        // 19:00:15: no clock sample either, the row as it was.
        EXPECT_NE(rows[3].find(",unavailable,,,,,,"), std::string::npos) << rows[3];

        // Without --hex the numbers are decimal, so the expected clock is written with 12 digits
        // after the point to match.
        r = runCommand(tool + " --dir " + c.in +
                       " --format json --prn 12 --week 2155 --sow 331215 --clock --clock-source precise");
        char value[64];
        std::snprintf(value, sizeof value, "%.12e", precise(12, 331215));
        EXPECT_NE(r.out.find("\"x\": null, \"y\": null, \"z\": null, \"clock\": " + std::string(value) +
                             ", \"clock_source\": \"precise\""),
                  std::string::npos)
            << r.out;
        r = runCommand(tool + " --dir " + c.in +
                       " --prn 12 --week 2155 --sow 331215 --clock --clock-source precise");
        // The blanks between the columns are part of the expected text, so a change to the table's
        // widths or spacing shows up here.
        EXPECT_NE(r.out.find("unavailable           " + std::string(value) + "  precise       " + c.reason),
                  std::string::npos)
            << r.out;
    }
}

TEST(PreciseClockCodes, OneCodePerReasonAndTheSourceNames)
{
    // The codes must be as many as the number of the reason sarvaneClockLongDirectory, which ties
    // the table to the library's list. 0 is no reason and gives "clock-unknown".
    EXPECT_EQ(preciseClockCodes().size(), static_cast<std::size_t>(sarvaneClockLongDirectory));
    EXPECT_STREQ(preciseClockCode(sarvaneClockLongDirectory), "clock-long-directory");
    EXPECT_STREQ(preciseClockCode(sarvaneClockGap), "clock-gap");
    EXPECT_STREQ(preciseClockCode(0), "clock-unknown");
    // Starts from a value other than the one parsed, so that the change is seen. The refused "SP3"
    // then shows that case matters and that a failed parse leaves the choice as it was.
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
    // Characters 24 to 28 of a record hold hour and minute, so "20 10" drops both samples of that
    // minute, at 0 and 30 s. The second compare runs only for G05's records, so a shorter line is
    // never read at that position.
    for (const std::string& l : readTextLines(testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz")))
        if (l.compare(0, 6, "AS G05") != 0 || l.compare(24, 5, "20 10") != 0)
            cut.push_back(l);
    writeLines(gap.file("gap.clk"), cut);
    convertSp3ToEf18(
        ConvertRequest(4, gap.path(), {testDataPath("COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz")}));
    convertRinexClocks(ConvertRequest(4, gap.path(), {gap.file("gap.clk")}));
    // For G05 these are 20:09:45, 20:10:15 and 20:10:45: before, between and after the two missing
    // samples, each next to at least one of them. G06 is asked at 20:10:15, where its own samples
    // are present.
    writeLines(gap.file("q.csv"), {"5,2155,331785", "5,2155,331815", "5,2155,331845", "6,2155,331815"});
    const CommandResult r = query("--batch " + gap.file("q.csv") + " --clock", gap.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string refused = ",precise,clock-sample-missing,clock sample missing "
                                "(ecf21553.clk); G05 missing from 20:10:00 to 20:10:30 (2 epochs)\n";
    // Counts the refusal in the whole output: all three G05 rows must carry the same text, with
    // the full extent of the gap whichever side the time lies on.
    std::size_t count = 0;
    for (std::size_t at = r.out.find(refused); at != std::string::npos; at = r.out.find(refused, at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << r.out;
    EXPECT_NE(r.out.find(",precise,,\n"), std::string::npos) << r.out;
}
