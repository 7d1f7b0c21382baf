/*
 * Converts small synthetic SP3 texts to EF18 files in a scratch directory and checks the outcome
 * twice: in the summary that the converter returns, and in the samples that the library's own
 * loader reads back. Tests write their inputs through convertTexts and open the result through
 * load, which must be given the same orbit type and directory scheme, or the file is not found.
 * Rows are indexed by satellite, then by 900 s epoch. The last test skips the files and queries
 * the epoch grid directly.
 */
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "convert.h"
#include "ef18_encode.h"
#include "ef18_slot.h"
#include "orbit_grid.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

constexpr std::uint16_t week = 2048;

// Converts SP3 texts with the given orbit type into dir/out.
ConvertSummary convertTexts(const TempDir& dir, const std::vector<Lines>& texts, int orbitType)
{
    ConvertRequest request;
    request.orbitType = orbitType;
    request.outDir = dir.file("out");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        request.inputs.push_back(dir.file("in" + std::to_string(i) + ".sp3"));
        writeLines(request.inputs.back(), texts[i]);
    }
    return convertSp3ToEf18(request);
}

// Loads a written file with the library's loader, as the file cache would.
void load(Ef18Slot& slot, const TempDir& dir, int orbitType, int day)
{
    slot.setSlotType(orbitType);
    // Type and directory are set before openAndLoad, which gets just the date and has to find the
    // file from them.
    slot.pathBuffer.setDirectory(dir.file("out").c_str());
    ErrorStatus status{};
    // A failing ASSERT leaves this helper alone, not the calling test, so callers assert the epoch
    // count before they index rows.
    ASSERT_EQ(slot.openAndLoad({week, day, 0}, status), 1);
    ASSERT_EQ(status.code, 1);
}

// The default sample of satellite s at epoch k (see SyntheticSp3), in metres.
double defaultX(int s, int k) { return (10000.0 + 1000.0 * s + k * 0.5) * 1000.0; }

} // namespace

TEST(Convert, OverlappingInputsThatAgreeMergeInAnyOrder)
{
    SyntheticSp3 later;
    later.start += 1800; // epochs 2 and 3 of the first input again, then two more
    later.value = [](int k, int s) {
        // Epoch k here is epoch k + 2 of the first input: k = 0 gives g = 2, thus X = 10001 km for
        // satellite 0 in both, and the overlap agrees exactly.
        const int g = k + 2;
        return sp3Fields(10000.0 + 1000.0 * s + g * 0.5, -20000.0 + g * 0.25, 15000.0 + s, s - g * 0.125);
    };
    const Lines first = sp3Lines({}), second = sp3Lines(later);

    // Two directories, because a conversion also takes account of files that an earlier run left
    // in its output directory.
    TempDir a, b;
    const ConvertSummary s = convertTexts(a, {first, second}, 4);
    convertTexts(b, {second, first}, 4);
    EXPECT_EQ(readFileBytes(a.file("out/ecf20480.ore")), readFileBytes(b.file("out/ecf20480.ore")));
    // Four epochs each, two of them shared: 4 + 4 - 2 = 6.
    EXPECT_EQ(s.epochs, 6u);
    EXPECT_EQ(s.suppliedEpochs, 6u);

    Ef18Slot slot;
    load(slot, a, 4, 0);
    ASSERT_EQ(slot.header.epochCount, 6u);
    for (std::uint32_t k = 0; k < 6; ++k)
        for (int s = 0; s < 3; ++s) {
            const Ef18Sample& x = slot.rows[s][k];
            EXPECT_EQ(x.posFlag, 0);
            EXPECT_EQ(x.pos[0], defaultX(s, static_cast<int>(k)));
        }
}

TEST(Convert, GapsMissingSatellitesAndBadValuesAreFlagged)
{
    // Epochs 00:00 to 00:45, then a gap of two epochs, then 01:30 to 02:15
    // without G02 at 01:45; G01 has no position at 00:15 and G03 no clock
    // at 00:30.
    SyntheticSp3 early;
    early.value = [](int k, int s) {
        if (k == 1 && s == 0)
            return sp3Fields(0.0, 0.0, 0.0, 7.25);
        if (k == 2 && s == 2)
            return sp3Fields(1.5, 2.5, 3.5, 999999.999999);
        return sp3Fields(10000.0 + 1000.0 * s + k * 0.5, -20000.0 + k * 0.25, 15000.0 + s, s - k * 0.125);
    };
    SyntheticSp3 late;
    // 5400 s is six epochs, so late begins at index 6 and indices 4 and 5 come from neither input.
    late.start += 5400;
    Lines lateLines = sp3Lines(late);
    lateLines.erase(lateLines.begin() + sp3RecordLine(late, 1, 1) - 1);

    TempDir dir;
    const ConvertSummary summary = convertTexts(dir, {sp3Lines(early), lateLines}, 2);
    EXPECT_EQ(summary.epochs, 10u);
    EXPECT_EQ(summary.suppliedEpochs, 8u);
    ASSERT_EQ(summary.files.size(), 1u);
    // G01's missing position, two gap epochs of three satellites, and G02's erased record.
    EXPECT_EQ(summary.files[0].posFlags, 1u + 6u + 1u);
    EXPECT_EQ(summary.files[0].clockFlags, 1u + 6u + 1u);

    Ef18Slot slot;
    load(slot, dir, 2, 0);
    ASSERT_EQ(slot.header.epochCount, 10u);
    const Ef18Sample& noPosition = slot.rows[0][1];
    EXPECT_EQ(noPosition.posFlag, 1);
    EXPECT_EQ(noPosition.pos[0], 0.0);
    EXPECT_EQ(noPosition.clockFlag, 0);
    // 7.25 microseconds in the SP3 text are stored as 72500 steps of 0.1 ns.
    EXPECT_EQ(noPosition.clockOffset, 72500);
    const Ef18Sample& noClock = slot.rows[2][2];
    EXPECT_EQ(noClock.clockFlag, 1);
    EXPECT_EQ(noClock.clockOffset, 0);
    EXPECT_EQ(noClock.posFlag, 0);
    EXPECT_EQ(noClock.pos[2], 3500.0);
    for (const std::uint32_t gap : {4u, 5u})
        for (int s = 0; s < 3; ++s) {
            const Ef18Sample& x = slot.rows[s][gap];
            EXPECT_EQ(x.posFlag, 1);
            EXPECT_EQ(x.clockFlag, 1);
            EXPECT_EQ(x.pos[0], 0.0);
            EXPECT_EQ(x.clockOffset, 0);
        }
    // Index 7 is 01:45, where G02's record was erased; index 8 shows that the flag ends there.
    EXPECT_EQ(slot.rows[1][7].posFlag, 1);
    EXPECT_EQ(slot.rows[1][7].clockFlag, 1);
    EXPECT_EQ(slot.rows[1][8].posFlag, 0);
}

TEST(Convert, WideFilesHoldCoordinatesBeyondTheCompactRange)
{
    SyntheticSp3 far;
    // In metres this is 2^31 steps of 0.05 m, one more than a signed 32-bit count can hold.
    far.value = [](int, int) { return sp3Fields(107374.1824, -107374.1824, 0.5, 0.0); };
    TempDir dir;
    convertTexts(dir, {sp3Lines(far)}, 4);
    Ef18Slot slot;
    load(slot, dir, 4, 0);
    EXPECT_EQ(slot.rows[0][0].pos[0], 107374182.4);
    EXPECT_EQ(slot.rows[0][0].pos[1], -107374182.4);
}

TEST(Convert, GridColumnsAreLookedUpOnlyForGpsPrns)
{
    TempDir dir;
    SyntheticSp3 sp3;
    sp3.satellites = {"G02", "G64", "G07"};
    writeLines(dir.file("in.sp3"), sp3Lines(sp3));
    const Sp3File f = readSp3File(dir.file("in.sp3"));
    const OrbitGrid grid =
        gridOfEpochs({{&f, false, {}}}, f.epochs.front().time, f.epochs.back().time, f.interval);
    EXPECT_EQ(grid.prns, (std::vector<int>{2, 7, 64}));
    // Columns follow ascending PRN, not the input order G02, G64, G07. PRN 1 is absent, and 0, 65
    // and -1 lie just outside 1 to 64; each must give -1.
    const std::pair<int, int> columns[] = {{2, 0}, {7, 1}, {64, 2}, {1, -1}, {0, -1}, {65, -1}, {-1, -1}};
    for (auto [prn, column] : columns)
        EXPECT_EQ(grid.columnOf(prn), column) << prn;
}
