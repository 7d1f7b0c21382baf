#include "sp3_file.h"

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "tool_error.h"
#include "tool_test_support.h"

namespace {

// G02 has no position at epoch 1 and no clock at epochs 2 (marker) and 3
// (blank field); R05 and E11 are skipped.
SyntheticSp3 mixedFile()
{
    SyntheticSp3 sp3;
    sp3.satellites = {"G01", "R05", "G02", "E11"};
    sp3.value = [](int k, int s) {
        if (s == 2 && k == 1)
            return sp3Fields(0.0, -20000.0, 15000.0, 12.5);
        if (s == 2 && k == 2)
            return sp3Fields(1.0, 2.0, 3.0, 999999.999999);
        if (s == 2 && k == 3)
            return sp3Fields(1.0, 2.0, 3.0, 0.0).substr(0, 42);
        return sp3Fields(18253.804139 + k, -14239.084265, 0.000025, -196.354993);
    };
    return sp3;
}

class Sp3Read : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(Sp3Read, KeepsGpsRecordsWithFlagsAndExactUnits)
{
    TempDir dir;
    const std::string path = dir.file(GetParam() ? "mixed.sp3.gz" : "mixed.sp3");
    writeLines(path, sp3Lines(mixedFile()), GetParam());
    const Sp3File f = readSp3File(path);

    EXPECT_EQ(f.version, 'c');
    EXPECT_EQ(f.interval, 900 * ticksPerSecond);
    EXPECT_EQ(f.gpsPrns, (std::vector<int>{1, 2}));
    EXPECT_EQ(f.skippedSatellites, (std::vector<std::string>{"R05", "E11"}));
    EXPECT_EQ(f.skippedRecords, 8);
    EXPECT_EQ(f.dataUsed, "ORBIT");
    EXPECT_EQ(f.agency, "TST");
    EXPECT_EQ(f.accuracy[2], 3);
    ASSERT_EQ(f.epochs.size(), 4u);
    EXPECT_EQ(f.epochs[3].time, 2048 * ticksPerWeek + 2700 * ticksPerSecond);
    EXPECT_EQ(f.epochs[3].line, 38);

    const Sp3Record& g1 = f.epochs[0].records[0];
    EXPECT_EQ(g1.prn, 1);
    EXPECT_EQ(g1.line, 24);
    EXPECT_FALSE(g1.posBad || g1.clockBad);
    EXPECT_EQ(g1.units[0], 365076083);
    EXPECT_EQ(g1.units[1], -284781685);
    EXPECT_EQ(g1.units[2], 1);
    EXPECT_EQ(g1.metres[0], 18253804.139);
    EXPECT_EQ(g1.metres[2], 0.025);
    EXPECT_EQ(g1.clockUnits, -1963550);

    const Sp3Record& noPosition = f.epochs[1].records[1];
    EXPECT_TRUE(noPosition.posBad);
    EXPECT_FALSE(noPosition.clockBad);
    EXPECT_EQ(noPosition.clockUnits, 125000);
    EXPECT_TRUE(f.epochs[2].records[1].clockBad);
    EXPECT_FALSE(f.epochs[2].records[1].posBad);
    EXPECT_TRUE(f.epochs[3].records[1].clockBad);
}

INSTANTIATE_TEST_SUITE_P(PlainAndGzip, Sp3Read, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "gzip" : "plain"; });

TEST(Sp3ReadVersions, VersionAWithBlankLettersVelocitiesBlankLinesAndCrLf)
{
    SyntheticSp3 sp3;
    sp3.version = 'a';
    sp3.satellites = {"  1", " 12"};
    Lines lines = sp3Lines(sp3);
    lines[0][2] = 'V';
    Lines withExtras = {""};
    for (const std::string& l : lines) {
        withExtras.push_back(l + "\r");
        if (l[0] == 'P')
            withExtras.push_back("V" + l.substr(1, 3) + sp3Fields(1.0, 2.0, 3.0, 4.0) + "\r");
        if (l[0] == '*')
            withExtras.push_back("   ");
    }
    TempDir dir;
    writeLines(dir.file("a.sp3"), withExtras);
    const Sp3File f = readSp3File(dir.file("a.sp3"));
    EXPECT_EQ(f.version, 'a');
    EXPECT_EQ(f.gpsPrns, (std::vector<int>{1, 12}));
    ASSERT_EQ(f.epochs.size(), 4u);
    EXPECT_EQ(f.epochs[0].records[1].prn, 12);
    EXPECT_EQ(f.epochs[0].records[1].metres[0], 11000000.0); // the P line, not the V line
    EXPECT_EQ(f.epochs[1].line, 30);                         // blank lines count as lines
}

TEST(Sp3ReadRealData, IgsFileWhoseHeaderAnnouncesTwoEpochsIsRejected)
{
    const std::string path = testDataPath("igs19362.sp3.gz");
    try {
        readSp3File(path);
        FAIL() << "accepted";
    } catch (const ToolError& e) {
        EXPECT_EQ(std::string(e.what()), path + ":2: the header announces 2 epochs, the body holds 96");
    }
}

TEST(Sp3ReadRealData, MultiGnssDayKeepsItsGpsSatellites)
{
    const Sp3File f = readSp3File(tenDays()[0]);
    EXPECT_EQ(f.gpsPrns.size(), 31u);
    EXPECT_EQ(f.skippedSatellites.size(), 107u - 31u);
    EXPECT_EQ(f.epochs.size(), 96u);
    EXPECT_EQ(f.skippedRecords, 96 * 76);
    EXPECT_EQ(f.epochs.front().time, 2048 * ticksPerWeek);
    EXPECT_EQ(f.epochs.back().time, 2048 * ticksPerWeek + 85500 * ticksPerSecond);
}
