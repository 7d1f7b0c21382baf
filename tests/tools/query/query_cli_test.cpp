#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>

#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

// Daily wide files of two bundled days, converted once.
const std::string& orbitDir()
{
    static TempDir dir;
    static const std::string out = [] {
        const std::string o = dir.file("ore");
        const CommandResult r =
            runCommand(std::string(SARVANE_CONVERT_EXE) + " --out " + o + " " +
                       testDataPath("WUM0MGXFIN_20191020000_01D_15M_ORB.SP3.gz") + " " +
                       testDataPath("WUM0MGXFIN_20191030000_01D_15M_ORB.SP3.gz"));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return o;
    }();
    return out;
}

CommandResult query(const std::string& arguments)
{
    return runCommand(std::string(SARVANE_QUERY_EXE) + " --dir " + orbitDir() + " " + arguments);
}

} // namespace

TEST(QueryCli, OneQueryPrintsATableRow)
{
    const CommandResult r = query("--prn 5 --week 2048 --sow 480000 --velocity --clock");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("vx"), std::string::npos);
    EXPECT_NE(r.out.find(" ok "), std::string::npos) << r.out;
}

TEST(QueryCli, UnavailableQuerySaysWhichFileAnswers)
{
    const CommandResult r = query("--prn 5 --week 2048 --sow 300000");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("PRN 5 at week 2048, 300000 s is not available"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(orbitDir() + "/ecf20483.ore"), std::string::npos) << r.err;
}

TEST(QueryCli, NoteOfAnUnavailableRowNamesTheFileOfTheOrbitType)
{
    // None of these files is in the directory (it holds days 5 and 6).
    const std::pair<int, const char*> cases[] = {{0, "ecf2048.eph"}, {1, "ecf2048.prc"}, {2, "ecf20483.orb"},
                                                 {3, "ecf20483_00.orb"}, {4, "ecf20483.ore"}};
    for (const auto& [type, name] : cases) {
        const CommandResult r = runCommand("printf '5,2048,300000\\n' | " + std::string(SARVANE_QUERY_EXE) +
                                           " --dir " + orbitDir() + " --type " + std::to_string(type) +
                                           " --batch - --format csv");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(",unavailable,,,,from " + std::string(name) + "\n"), std::string::npos)
            << type << ": " << r.out;
    }
}

TEST(QueryCli, BatchFromStandardInputWithGeometry)
{
    const CommandResult r =
        runCommand("printf '5,2048,480000\\n12,2048,480000\\n' | " + std::string(SARVANE_QUERY_EXE) + " --dir " +
                   orbitDir() + " --batch - --format csv --receiver 4075580.4,931853.9,4801568.2 --pseudorange 2.2e7");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "prn,week,sow,status,x,y,z,range,sin_elevation,elevation_deg,note");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
}

// The same two days with G18's clock flagged at 2019-04-12 18:00 (week
// 2048, 496800 s): no window from 495900 s to 497700 s has its clock.
TEST(QueryCli, QueriesThatNeedAFlaggedClockAreUnavailable)
{
    TempDir dir;
    Lines day = readTextLines(testDataPath("WUM0MGXFIN_20191020000_01D_15M_ORB.SP3.gz"));
    flagSp3Record(day, "*  2019  4 12 18  0", "G18", false, true);
    writeLines(dir.file("flagged.sp3"), day);
    const std::string out = dir.file("ore");
    const CommandResult converted = runCommand(std::string(SARVANE_CONVERT_EXE) + " --out " + out + " " +
                                               dir.file("flagged.sp3") + " " +
                                               testDataPath("WUM0MGXFIN_20191030000_01D_15M_ORB.SP3.gz"));
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    const std::string tool = std::string(SARVANE_QUERY_EXE) + " --dir " + out + " --format csv ";

    const CommandResult clock = runCommand(tool + "--prn 18 --week 2048 --sow 496900 --clock");
    EXPECT_EQ(clock.exitCode, 1);
    EXPECT_NE(clock.out.find("\n18,2048,496900.000,unavailable,"), std::string::npos) << clock.out;
    const CommandResult geometry =
        runCommand(tool + "--prn 18 --week 2048 --sow 496900 --receiver 4075580.4,931853.9,4801568.2 --pseudorange 2.2e7");
    EXPECT_EQ(geometry.exitCode, 1);
    EXPECT_NE(geometry.out.find(",unavailable,"), std::string::npos) << geometry.out;
    // The position alone is there.
    const CommandResult position = runCommand(tool + "--prn 18 --week 2048 --sow 496900");
    EXPECT_EQ(position.exitCode, 0) << position.err;
    EXPECT_NE(position.out.find("\n18,2048,496900.000,ok,"), std::string::npos) << position.out;

    const CommandResult batch =
        runCommand("printf '18,2048,495899\\n18,2048,495900\\n18,2048,497699\\n18,2048,497700\\n' | " + tool +
                   "--batch - --clock");
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    std::istringstream rows(batch.out);
    std::string row;
    std::getline(rows, row); // the header
    for (const char* status : {"ok", "unavailable", "unavailable", "ok"}) {
        ASSERT_TRUE(std::getline(rows, row));
        std::istringstream cells(row);
        std::string cell;
        for (int k = 0; k < 4; ++k)
            std::getline(cells, cell, ',');
        EXPECT_EQ(cell, status) << row;
    }
}

TEST(QueryCli, BadUsageAndBadInputHaveTheirExitCodes)
{
    EXPECT_EQ(query("--prn 5 --week 2048").exitCode, 2);
    EXPECT_EQ(query("--prn 5 --week 2048 --sow 1 --receiver 1,2,3").exitCode, 2);
    EXPECT_EQ(query("--prn 5 --week 2048 --sow 1 --format xml").exitCode, 2);
    const CommandResult missing = query("--batch /nonexistent/queries.csv");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("/nonexistent/queries.csv: cannot open"), std::string::npos);
}
