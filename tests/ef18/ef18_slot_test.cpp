#include "ef18_slot.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#ifndef _WIN32
#  include <sys/stat.h>
#  include <unistd.h>
#endif

#include "case_name.h"
#include "ef18_fixture.h"
#include "temp_dir.h"

namespace {

constexpr std::uint16_t week = 1300;

// A slot prepared as the file cache prepares one: orbit type set, the test
// directory given, and a status record that shows whether it was written.
class SlotLoad : public ::testing::Test {
protected:
    // Writes the bytes under the name the slot will look for, so the file is found and the result
    // depends on its contents. The orbit type comes first because the name is formed from it. The
    // week is cut to 16 bits: 1300 + 65536 = 66836 becomes 1300 again.
    int load(int orbitType, const Ef18Bytes& bytes, int openWeek = week, int day = 0, int hour = 0)
    {
        slot.setSlotType(orbitType);
        slot.pathBuffer.setDirectory(dir.path().c_str());
        const std::string name = slot.fileName({static_cast<std::uint16_t>(openWeek), day, hour});
        writeFile(dir.file(name), bytes);
        // The slot joins directory and name with a backslash and reports the path that way,
        // whatever the platform.
        expectedPath = dir.path() + "\\" + name;
        // Fills the record so that stale bytes show: a failed load must have zeroed the third
        // argument, and a good one the whole argument list.
        std::memset(&status, 0x5A, sizeof status);
        status.code = static_cast<StatusCode>(99);
        return slot.openAndLoad({static_cast<std::uint16_t>(openWeek), day, hour}, status);
    }

    // For failed loads. The path is compared twice, with the slot's own buffer and with the path
    // the test worked out, so an error in building it cannot hide behind a matching copy.
    void expectFileStatus(int code)
    {
        EXPECT_EQ(status.code, code);
        EXPECT_STREQ(status.args[0].text, "EF18 ");
        EXPECT_EQ(status.args[1].text, slot.pathBuffer.path());
        EXPECT_EQ(std::string(status.args[1].text), expectedPath);
        std::uint64_t zero = 0;
        EXPECT_EQ(std::memcmp(status.args[2].bytes, &zero, 8), 0);
    }

    void expectLoaded()
    {
        EXPECT_NE(slot.rows, nullptr);
        EXPECT_EQ(status.code, 1);
        for (const StatusArg& arg : status.args)
            for (unsigned char b : arg.bytes)
                EXPECT_EQ(b, 0);
    }

    TempDir dir;
    Ef18Slot slot;
    ErrorStatus status{};
    std::string expectedPath;
};

// With the defaults the file has 3 x 4 = 12 samples: 792 + 12 x 18 = 1008 bytes compact, and 1320
// + 12 x 30 = 1680 wide.
Ef18Fixture compactFile(std::uint32_t epochs = 4, std::vector<std::uint8_t> prns = {3, 7, 12})
{
    Ef18Fixture f;
    f.header = makeHeader(week, 0.0, 900.0, epochs, prns);
    return f;
}

Ef18Fixture wideFile(std::uint32_t epochs = 4, std::vector<std::uint8_t> prns = {3, 7, 12})
{
    Ef18Fixture f = compactFile(epochs, std::move(prns));
    f.wide = true;
    return f;
}

Ef18Bytes cut(Ef18Bytes bytes, long drop)
{
    bytes.resize(bytes.size() - static_cast<std::size_t>(drop));
    return bytes;
}

} // namespace

TEST_F(SlotLoad, CompactFileOfExactLengthLoadsEverySampleInItsRow)
{
    Ef18Fixture file = compactFile(5, {3, 7, 12});
    file.sample = [](unsigned row, std::uint32_t epoch) {
        TestSample s = patternSample(row, epoch);
        // One sample gets a position flag and another a clock flag. Their coordinates and offsets
        // are compared like the rest, so a flag must not stop a sample from being stored.
        s.posFlag = row == 1 && epoch == 2;
        s.clockFlag = row == 2 && epoch == 4 ? 9 : 0;
        return s;
    };
    const Ef18Bytes bytes = file.bytes();
    ASSERT_EQ(bytes.size(), 792u + 18u * 3 * 5);
    ASSERT_EQ(load(0, bytes), 1);
    expectLoaded();
    EXPECT_EQ(slot.header.gpsWeek, week);
    EXPECT_EQ(slot.rowOf(3), 0);
    EXPECT_EQ(slot.rowOf(7), 1);
    EXPECT_EQ(slot.rowOf(12), 2);
    EXPECT_EQ(slot.rowOf(1), ef18NoRow);
    EXPECT_EQ(slot.rowOf(64), ef18NoRow);
    EXPECT_EQ(slot.rows[1], slot.rows[0] + 5); // one block, row after row
    for (unsigned i = 0; i < 3; ++i)
        for (std::uint32_t j = 0; j < 5; ++j) {
            const TestSample want = file.sample(i, j);
            const Ef18Sample& got = slot.rows[i][j];
            EXPECT_EQ(got.posFlag, want.posFlag);
            EXPECT_EQ(got.clockFlag, want.clockFlag);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(got.pos[k], want.units[k] * 0.05);
            EXPECT_EQ(got.clockOffset, want.clockOffset);
        }
    slot.freeRows();
    EXPECT_EQ(slot.rows, nullptr);
    slot.freeRows(); // releases once only
}

TEST_F(SlotLoad, WideFileLoadsMetresUnchanged)
{
    Ef18Fixture file = wideFile(3, {5, 6});
    file.filler = 0xFF;
    file.header.gpsWeek = 4321; // wide files have no week test
    Ef18Bytes bytes = file.bytes();
    // Records 10 to 44 of the wide header get arbitrary bytes; the load must succeed without
    // depending on them.
    for (std::size_t b = 270; b < 1320; ++b)
        bytes[b] = static_cast<unsigned char>(b);
    ASSERT_EQ(bytes.size(), 1320u + 30u * 2 * 3);
    ASSERT_EQ(load(4, bytes), 1);
    expectLoaded();
    EXPECT_EQ(slot.rows[1][2].pos[0], file.sample(1, 2).metres[0]);
    EXPECT_EQ(slot.rows[0][1].clockOffset, file.sample(0, 1).clockOffset);
}

TEST_F(SlotLoad, FilesOfManyReadBlocksLoadEverySampleInPlace)
{
    // Records cross the ends of the loader's 64 KiB reads in both encodings.
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "compact");
        // A 65536-byte read ends 16 bytes into a record in both encodings: 65536 = 3640 x 18 + 16
        // = 2184 x 30 + 16. The headers are 44 records long, so this holds whether blocks count
        // from the file start or the first sample. The samples take 401 x 32 x 18 = 230976 and 301
        // x 32 x 30 = 288960 bytes, several blocks each.
        Ef18Fixture file = wide ? wideFile(301) : compactFile(401);
        file.header.satCount = 32;
        for (int i = 0; i < 32; ++i)
            file.header.prnList[i] = static_cast<std::uint8_t>(i + 1);
        file.sample = [](unsigned row, std::uint32_t epoch) {
            TestSample s = patternSample(row, epoch);
            s.posFlag = static_cast<std::uint8_t>((row + epoch) % 3);
            s.clockFlag = static_cast<std::uint8_t>(row * epoch % 5);
            return s;
        };
        ASSERT_EQ(load(wide ? 4 : 0, file.bytes()), 1);
        expectLoaded();
        for (unsigned i = 0; i < 32; ++i)
            for (std::uint32_t j = 0; j < file.header.epochCount; ++j) {
                const TestSample want = file.sample(i, j);
                const Ef18Sample& got = slot.rows[i][j];
                ASSERT_EQ(got.posFlag, want.posFlag) << i << " " << j;
                ASSERT_EQ(got.clockFlag, want.clockFlag) << i << " " << j;
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(got.pos[k], wide ? want.metres[k] : want.units[k] * 0.05) << i << " " << j;
                ASSERT_EQ(got.clockOffset, want.clockOffset) << i << " " << j;
            }
        slot.freeRows();
    }
}

TEST_F(SlotLoad, BytesAfterTheLastSampleAreIgnored)
{
    Ef18Bytes bytes = compactFile().bytes();
    bytes.insert(bytes.end(), 100, 0xAB);
    ASSERT_EQ(load(0, bytes), 1);
    expectLoaded();
}

// One damaged or mismatched file and the request that loads it. bytes is a function, so the file
// is built when its test runs and not while the table is set up.
struct RejectCase {
    const char* what;
    int orbitType;
    std::function<Ef18Bytes()> bytes;
    int openWeek;
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.what; }

class SlotReject : public SlotLoad, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(SlotReject, InconsistentFileLeavesTheSlotEmpty)
{
    const RejectCase& c = GetParam();
    EXPECT_EQ(load(c.orbitType, c.bytes(), c.openWeek), 0);
    EXPECT_EQ(slot.rows, nullptr);
    expectFileStatus(4);
}

// Intact apart from the week: 1301 in the header against the 1300 asked for. Types 0, 1 and 2
// refuse it below, and type 3 loads it.
Ef18Bytes otherWeek()
{
    Ef18Fixture f = compactFile();
    f.header.gpsWeek = week + 1;
    return f.bytes();
}

// Cuts are counted from the end. Dropping 200 bytes of the compact header leaves 592, and dropping
// 1000 of the wide one leaves 320; both are long enough for the header reader to return 1, so the
// refusal comes from the absent samples. With 392 or 258 bytes left, the header read itself fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlotReject,
    ::testing::Values(
        RejectCase{"compact one byte short", 0, [] { return cut(compactFile().bytes(), 1); }, week},
        RejectCase{"compact one sample short", 2, [] { return cut(compactFile().bytes(), 18); }, week},
        RejectCase{"empty file", 1, [] { return Ef18Bytes{}; }, week},
        RejectCase{"cut in the header", 0, [] { return cut(compactFile().headerBytes(), 400); }, week},
        RejectCase{"cut in the last header block", 0, [] { return cut(compactFile().headerBytes(), 200); },
                   week},
        RejectCase{"week differs, weekly", 0, otherWeek, week},
        RejectCase{"week differs, weekly prc", 1, otherWeek, week},
        RejectCase{"week differs, daily", 2, otherWeek, week},
        RejectCase{"no satellites", 0, [] { return compactFile(4, {}).bytes(); }, week},
        RejectCase{"no epochs", 0,
                   [] {
                       // Refused for the compact encoding; a wide file with no epochs loads, as a
                       // test further down shows.
                       return compactFile(0, {1, 2, 3}).bytes();
                   },
                   week},
        RejectCase{"wide without satellites", 4, [] { return wideFile(4, {}).bytes(); }, week},
        RejectCase{"wide one byte short", 4, [] { return cut(wideFile().bytes(), 1); }, week},
        RejectCase{"wide header only", 4, [] { return wideFile().headerBytes(); }, week},
        RejectCase{"wide cut after record 9", 4, [] { return cut(wideFile().headerBytes(), 1000); }, week},
        RejectCase{"wide cut in record 9", 4, [] { return cut(wideFile().headerBytes(), 1320 - 258); }, week},
        RejectCase{"wide empty", 4, [] { return Ef18Bytes{}; }, week}),
    CaseNameFromWhat());

TEST_F(SlotLoad, WeekOfTheFileIsNotTestedForHalfDaysOrAnyWeek)
{
    EXPECT_EQ(load(3, otherWeek()), 1);
    expectLoaded();
    slot.freeRows();
    Ef18Fixture f = compactFile();
    EXPECT_EQ(load(0, f.bytes(), ef18AnyWeek), 1);
    expectLoaded();
    slot.freeRows();
    EXPECT_EQ(load(0, f.bytes(), week + 65536), 1); // weeks compare by their low 16 bits
    expectLoaded();
}

TEST_F(SlotLoad, WideFileWithoutEpochsLoadsEmptyRows)
{
    ASSERT_EQ(load(4, wideFile(0, {1, 2}).bytes()), 1);
    expectLoaded();
    EXPECT_EQ(slot.header.epochCount, 0u);
}

TEST_F(SlotLoad, MissingFileIsNotFound)
{
    slot.setSlotType(2);
    slot.pathBuffer.setDirectory(dir.path().c_str());
    // Type 2 names the file from week and day: 1300 and 4 give ecf13004. Nothing is written under
    // that name.
    expectedPath = dir.path() + "\\ecf13004.orb";
    EXPECT_EQ(slot.openAndLoad({week, 4, 0}, status), 0);
    EXPECT_EQ(slot.rows, nullptr);
    expectFileStatus(3);
}

TEST_F(SlotLoad, DirectoryFillingThePathLeavesNoRoomForTheName)
{
    // The path keeps 254 characters of the directory and the backslash, 255 in all, which leaves
    // no place for a name. The failure is reported like a file that cannot be opened.
    slot.pathBuffer.setDirectory(std::string(300, 'd').c_str());
    EXPECT_EQ(slot.openAndLoad({week, 0, 0}, status), 0);
    EXPECT_EQ(status.code, 3);
    EXPECT_EQ(std::string(status.args[1].text), std::string(254, 'd') + "\\");
}

TEST_F(SlotLoad, PrnListedTwiceMapsToItsLaterRow)
{
    // PRN 7 stands at rows 2 and 5. The later entry wins, so rowOf() no longer leads to row 2.
    ASSERT_EQ(load(0, compactFile(2, {1, 2, 7, 4, 5, 7}).bytes()), 1);
    EXPECT_EQ(slot.rowOf(7), 5);
    EXPECT_EQ(slot.rowOf(4), 3);
}

TEST_F(SlotLoad, PrnsOutsideOneToSixtyFourAreSkipped)
{
    // Skipped entries still take up a row: 9 is fifth in the list and gets row 4, and 64 gets row
    // 5.
    ASSERT_EQ(load(0, compactFile(2, {0, 65, 200, 255, 9, 64}).bytes()), 1);
    for (int p = 1; p <= 64; ++p) {
        const int expected = p == 9 ? 4 : p == 64 ? 5 : ef18NoRow;
        EXPECT_EQ(slot.rowOf(p), expected) << p;
    }
    // Asked for a listed PRN outside the table, the slot reads nothing beyond it.
    for (int p : {0, 65, 200, 255, -1, 1 << 30})
        EXPECT_EQ(slot.rowOf(p), ef18NoRow) << p;
}

TEST_F(SlotLoad, RowsBeyondTheListStayUnmapped)
{
    Ef18Fixture f = compactFile(2, {});
    f.header.satCount = 90; // the list has 85 entries
    for (int i = 0; i < ef18PrnListSize; ++i)
        f.header.prnList[i] = static_cast<std::uint8_t>(i < 80 ? 100 : i - 79); // rows 80..84: PRN 1..5
    ASSERT_EQ(load(0, f.bytes()), 1);
    for (int p = 1; p <= 5; ++p)
        EXPECT_EQ(slot.rowOf(p), 79 + p); // stored, and read as absent (64 or more)
    for (int p = 6; p <= 64; ++p)
        EXPECT_EQ(slot.rowOf(p), ef18NoRow);
    // Rows 85 to 89 have no list entry, yet their samples are loaded: the number of rows comes
    // from satCount, not from the length of the list.
    EXPECT_EQ(slot.rows[89][1].clockOffset, f.sample(89, 1).clockOffset);
}

// Headers that announce more sample records than their file holds: each
// load ends as a load cut at the file's end does, and never asks for a
// block of the announced size (the sanitizer build watches every
// allocation: none beyond the loader's read buffer).
enum class Shortfall { oneRecord, twoToThe40Bytes, largestCounts };

struct OversizedCase {
    const char* what;
    bool wide;
    Shortfall shortfall;
};

void PrintTo(const OversizedCase& c, std::ostream* os) { *os << c.what; }

class OversizedHeader : public SlotLoad, public ::testing::WithParamInterface<OversizedCase> {};

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. That test is nested
// because a preprocessor without __has_feature could not parse it in the same condition.
#  define SARVANE_WATCH_ALLOCATIONS 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define SARVANE_WATCH_ALLOCATIONS 1
#  endif
#endif

#ifdef SARVANE_WATCH_ALLOCATIONS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
// Largest request since the last reset, kept by the hook below, which must not allocate or it
// would trigger itself again.
std::size_t largestAllocation = 0;
void noteAllocation(const volatile void*, std::size_t size)
{
    largestAllocation = std::max(largestAllocation, size);
}
void noteRelease(const volatile void*) {}
#endif

TEST_P(OversizedHeader, IsRefusedAsACutFileWithoutAskingForTheBlock)
{
    const OversizedCase& c = GetParam();
    // 2 x 4000 records: a block of 320 000 bytes, more than the read buffer.
    constexpr std::uint64_t records = 8000;
    Ef18Fixture f = c.wide ? wideFile(4000, {3, 7}) : compactFile(4000, {3, 7});
    const Ef18Bytes full = f.bytes();
    const std::uint64_t recordBytes = c.wide ? 30 : 18;
    Ef18Bytes file = cut(full, static_cast<long>(recordBytes));
    if (c.shortfall != Shortfall::oneRecord) {
        // 255 rows over the records of the file.
        f.header.satCount = 255;
        f.header.epochCount = 0xFFFFFFFFu;
        if (c.shortfall == Shortfall::twoToThe40Bytes) {
            // Records needed to pass the real 8000 by at least 2^40 bytes, divided by 255 rows and
            // rounded up. Compact: 2^40 / 18 = 61083979320, plus 1 and 8000 is 61083987321, which
            // gives 239545049 epochs and fits in 32 bits.
            const std::uint64_t announced = (std::uint64_t{1} << 40) / recordBytes + 1 + records;
            f.header.epochCount = static_cast<std::uint32_t>((announced + 254) / 255);
        }
        // The header is made again with the raised counts and followed by the unchanged samples,
        // so the file keeps its real length while it announces far more.
        file = f.headerBytes();
        file.insert(file.end(), full.begin() + static_cast<long>(file.size()), full.end());
        const std::uint64_t announcedBytes = std::uint64_t{255} * f.header.epochCount * recordBytes;
        ASSERT_GE(announcedBytes - records * recordBytes, std::uint64_t{1} << 40);
    }

#ifdef SARVANE_WATCH_ALLOCATIONS
    // Static, so the hooks go in once although the test body runs for several cases; installing
    // returns 0 on failure.
    static const int watching = __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteRelease);
    ASSERT_NE(watching, 0);
    // Reset after the file bytes are built, as those vectors exceed 64 KiB themselves.
    largestAllocation = 0;
#endif
    EXPECT_EQ(load(c.wide ? 4 : 0, file), 0);
#ifdef SARVANE_WATCH_ALLOCATIONS
    EXPECT_LE(largestAllocation, 64u * 1024);
#endif
    EXPECT_EQ(slot.rows, nullptr);
    expectFileStatus(4);

    // One record more, and the file loads.
    if (c.shortfall == Shortfall::oneRecord) {
        EXPECT_EQ(load(c.wide ? 4 : 0, full), 1);
        expectLoaded();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OversizedHeader,
    ::testing::Values(OversizedCase{"compact one record beyond the file", false, Shortfall::oneRecord},
                      OversizedCase{"wide one record beyond the file", true, Shortfall::oneRecord},
                      OversizedCase{"compact 2^40 bytes beyond the file", false, Shortfall::twoToThe40Bytes},
                      OversizedCase{"wide 2^40 bytes beyond the file", true, Shortfall::twoToThe40Bytes},
                      OversizedCase{"compact largest counts", false, Shortfall::largestCounts},
                      OversizedCase{"wide largest counts", true, Shortfall::largestCounts}),
    CaseNameFromWhat());

#ifndef _WIN32
// Paths that are no regular file once symbolic links are followed are not
// opened, so nothing blocks on them or reads from them: "cannot be opened".
struct PathCase {
    const char* what;
    // Puts something at path, where the slot will look; dir is where a link's target can go.
    std::function<void(const std::string& path, const std::string& dir)> make;
    bool loads;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.what; }

class PathKind : public SlotLoad, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathKind, OnlyRegularFilesAreOpened)
{
    const PathCase& c = GetParam();
    slot.setSlotType(0);
    slot.pathBuffer.setDirectory(dir.path().c_str());
    const std::string name = slot.fileName({week, 0, 0});
    expectedPath = dir.path() + "\\" + name;
    c.make(dir.file(name), dir.path());
    alarm(300); // a load waiting on a FIFO ends the test program
    const int loaded = slot.openAndLoad({week, 0, 0}, status);
    alarm(0);
    EXPECT_EQ(loaded, c.loads ? 1 : 0);
    if (c.loads) {
        expectLoaded();
    } else {
        EXPECT_EQ(slot.rows, nullptr);
        expectFileStatus(3);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PathKind,
                         ::testing::Values(PathCase{"FIFO",
                                                    [](const std::string& path, const std::string&) {
                                                        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                                                    },
                                                    false},
                                           PathCase{"character device",
                                                    [](const std::string& path, const std::string&) {
                                                        std::filesystem::create_symlink("/dev/null", path);
                                                    },
                                                    false},
                                           PathCase{"directory",
                                                    [](const std::string& path, const std::string&) {
                                                        std::filesystem::create_directory(path);
                                                    },
                                                    false},
                                           PathCase{"symbolic link to a FIFO",
                                                    [](const std::string& path, const std::string& dir) {
                                                        ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
                                                        std::filesystem::create_symlink(dir + "/fifo", path);
                                                    },
                                                    false},
                                           PathCase{"symbolic link to a regular file",
                                                    [](const std::string& path, const std::string& dir) {
                                                        writeFile(dir + "/real.eph", compactFile().bytes());
                                                        std::filesystem::create_symlink(dir + "/real.eph",
                                                                                        path);
                                                    },
                                                    true}),
                         CaseNameFromWhat());
#endif

TEST_F(SlotLoad, FailedLoadIntoAReloadedSlotKeepsNothing)
{
    ASSERT_EQ(load(0, compactFile().bytes()), 1);
    slot.freeRows();
    EXPECT_EQ(load(0, cut(compactFile().bytes(), 5)), 0);
    EXPECT_EQ(slot.rows, nullptr);
    // A third file with another PRN shows that the table is rebuilt: 30 gets row 0, and PRN 3 of
    // the first file is gone.
    ASSERT_EQ(load(0, compactFile(3, {30}).bytes()), 1);
    EXPECT_EQ(slot.rowOf(30), 0);
    EXPECT_EQ(slot.rowOf(3), ef18NoRow);
}
