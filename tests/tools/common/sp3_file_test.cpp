/*
 * Writes synthetic SP3 files, or takes real ones, then reads them back through readSp3Systems or
 * readSp3File and checks positions, clocks, flags and line numbers. The mixed file goes through
 * the parameterised tests twice, plain and gzip-compressed, and must give the same result both
 * ways. A system argument of "G" or "E" keeps that system and counts the rest as skipped, while an
 * empty one yields one file per system present. Expected line numbers follow from the layout: 22
 * header lines, then an epoch line followed by its records.
 */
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
        // Three coordinates of 14 characters make 42, so the cut takes off the clock field and
        // leaves the position whole.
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
    const Sp3Systems gpsOnly = readSp3Systems(path, "G");
    ASSERT_EQ(gpsOnly.files.size(), 1u);
    const Sp3File& f = gpsOnly.files[0];

    EXPECT_EQ(f.system, 'G');
    EXPECT_EQ(f.version, 'c');
    EXPECT_EQ(f.interval, 900 * ticksPerSecond);
    EXPECT_EQ(f.prns, (std::vector<int>{1, 2}));
    EXPECT_EQ(gpsOnly.skippedSatellites, (std::vector<SatelliteId>{{'R', 5}, {'E', 11}}));
    // Two skipped satellites times four epochs.
    EXPECT_EQ(gpsOnly.skippedRecords, 8);
    EXPECT_EQ(f.dataUsed, "ORBIT");
    EXPECT_EQ(f.agency, "TST");
    EXPECT_EQ(f.accuracy[2], 3);
    ASSERT_EQ(f.epochs.size(), 4u);
    EXPECT_EQ(f.epochs[3].time, 2048 * ticksPerWeek + 2700 * ticksPerSecond);
    // Four satellites make an epoch five lines long: 23 + 3 * 5 = 38.
    EXPECT_EQ(f.epochs[3].line, 38);

    const Sp3Record& g1 = f.epochs[0].records[0];
    EXPECT_EQ(g1.prn, 1);
    EXPECT_EQ(g1.line, 24);
    EXPECT_FALSE(g1.posBad || g1.clockBad);
    // Positions are held in units of 0.05 m: 18253804.139 / 0.05 = 365076082.78, rounded to
    // 365076083. The Z value of 0.025 m is half a unit and must round up to 1.
    EXPECT_EQ(g1.units[0], 365076083);
    EXPECT_EQ(g1.units[1], -284781685);
    EXPECT_EQ(g1.units[2], 1);
    EXPECT_EQ(g1.metres[0], 18253804.139);
    EXPECT_EQ(g1.metres[2], 0.025);
    // Clock units are 0.0001 us, so -196.354993 us is -1963549.93 units and rounds to -1963550.
    EXPECT_EQ(g1.clockUnits, -1963550);

    const Sp3Record& noPosition = f.epochs[1].records[1];
    EXPECT_TRUE(noPosition.posBad);
    EXPECT_FALSE(noPosition.clockBad);
    EXPECT_EQ(noPosition.clockUnits, 125000);
    EXPECT_TRUE(f.epochs[2].records[1].clockBad);
    EXPECT_FALSE(f.epochs[2].records[1].posBad);
    EXPECT_TRUE(f.epochs[3].records[1].clockBad);
}

TEST_P(Sp3Read, SplitsEverySystemInTheSystemTablesOrder)
{
    TempDir dir;
    const std::string path = dir.file(GetParam() ? "mixed.sp3.gz" : "mixed.sp3");
    writeLines(path, sp3Lines(mixedFile()), GetParam());
    const Sp3Systems all = readSp3Systems(path, "");
    EXPECT_TRUE(all.skippedSatellites.empty());
    EXPECT_EQ(all.skippedRecords, 0);
    ASSERT_EQ(all.files.size(), 3u);
    const char order[] = {'G', 'R', 'E'};
    const std::vector<int> numbers[] = {{1, 2}, {5}, {11}};
    for (std::size_t i = 0; i < 3; ++i) {
        const Sp3File& f = all.files[i];
        EXPECT_EQ(f.system, order[i]);
        EXPECT_EQ(f.prns, numbers[i]);
        EXPECT_EQ(f.agency, "TST");
        ASSERT_EQ(f.epochs.size(), 4u);
        for (const Sp3Epoch& e : f.epochs)
            ASSERT_EQ(e.records.size(), numbers[i].size());
    }
    const Sp3Record& e11 = all.files[2].epochs[3].records[0];
    EXPECT_EQ(e11.prn, 11);
    // Splitting by system must not renumber: the record keeps its line in the shared input, 24 + 3
    // * 5 + 3 = 42.
    EXPECT_EQ(e11.line, sp3RecordLine(mixedFile(), 3, 3));
    EXPECT_EQ(e11.metres[0], 18256804.139);
    EXPECT_EQ(e11.clockUnits, -1963550);

    const Sp3Systems galileo = readSp3Systems(path, "E");
    ASSERT_EQ(galileo.files.size(), 1u);
    EXPECT_EQ(galileo.files[0].system, 'E');
    // Three of the four satellites are not Galileo, over four epochs.
    EXPECT_EQ(galileo.skippedRecords, 12);
}

// The generator gives false and true; the lambda names them so that a failure shows which form of
// the file broke.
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
        // The V line repeats the satellite's name with other numbers: taken for a position, it
        // would give 1000 m below instead of 11000000 m.
        if (l[0] == 'P')
            withExtras.push_back("V" + l.substr(1, 3) + sp3Fields(1.0, 2.0, 3.0, 4.0) + "\r");
        if (l[0] == '*')
            withExtras.push_back("   ");
    }
    TempDir dir;
    writeLines(dir.file("a.sp3"), withExtras);
    const Sp3File f = readSp3File(dir.file("a.sp3"));
    EXPECT_EQ(f.version, 'a');
    EXPECT_EQ(f.prns, (std::vector<int>{1, 12}));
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
    const Sp3Systems gpsOnly = readSp3Systems(tenDays()[0], "G");
    const Sp3File& f = gpsOnly.files.at(0);
    EXPECT_EQ(f.prns.size(), 31u);
    EXPECT_EQ(gpsOnly.skippedSatellites.size(), 107u - 31u);
    EXPECT_EQ(f.epochs.size(), 96u);
    // 96 epochs times the 107 - 31 = 76 satellites of other systems.
    EXPECT_EQ(gpsOnly.skippedRecords, 96 * 76);
    EXPECT_EQ(f.epochs.front().time, 2048 * ticksPerWeek);
    // 96 epochs spaced 900 s apart end 95 * 900 = 85500 s after the first.
    EXPECT_EQ(f.epochs.back().time, 2048 * ticksPerWeek + 85500 * ticksPerSecond);
}

TEST(Sp3ReadRealData, MultiGnssDayKeepsEverySystem)
{
    const Sp3Systems all = readSp3Systems(tenDays()[0], "");
    struct Expected {
        char system;
        std::size_t satellites;
    };
    const Expected expected[] = {{'G', 31}, {'R', 22}, {'E', 21}, {'C', 29}, {'J', 4}};
    ASSERT_EQ(all.files.size(), std::size(expected));
    std::size_t records = 0;
    for (std::size_t i = 0; i < all.files.size(); ++i) {
        const Sp3File& f = all.files[i];
        EXPECT_EQ(f.system, expected[i].system);
        EXPECT_EQ(f.prns.size(), expected[i].satellites) << f.system;
        ASSERT_EQ(f.epochs.size(), 96u);
        for (const Sp3Epoch& e : f.epochs)
            records += e.records.size();
    }
    // The counts per system add up to 107, so the split loses no record.
    EXPECT_EQ(records, 96u * 107u);
    EXPECT_TRUE(all.skippedSatellites.empty());
}
