// Crafted and broken files: each is rejected, or loaded and serving only
// what it soundly can, and nothing reads or writes outside the loader's
// storage (the sanitizer run checks that).
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

#include "case_name.h"
#include "ef18_source_fixture.h"

namespace {

// At namespace scope so that the case table's lambdas, which capture nothing, can name these two
// values.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// What a request for PRN 5 finds: at an epoch of the file (raw sample), and
// in the middle of it (a window).
enum class Serves { nothing, samples, windows };

// A file that loads may still serve nothing, so loading and serving are expected separately: an
// interval of 0 has loads true and Serves::nothing.
struct HostileCase {
    const char* what;
    int orbitType;
    // A function rather than finished bytes, because the encoding follows the orbit type of the
    // Ef18Files passed in: file() sets wide from source.type(). The same base() therefore gives
    // compact bytes for type 0 and wide bytes for type 4.
    std::function<Ef18Bytes(const Ef18Files&)> bytes;
    bool loads;
    Serves serves;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

class HostileFile : public ::testing::TestWithParam<HostileCase> {};

// 40 epochs every 900 s from 0 s of week W, PRNs 5, 1 and 9.
Ef18Fixture base(const Ef18Files& f, std::uint32_t epochs = 40) { return f.file(Ef18Files::W, 0.0, epochs); }

// Cuts a complete file after n bytes. An n beyond the end leaves the file whole; nothing is
// padded.
Ef18Bytes firstBytes(const Ef18Fixture& f, std::size_t n)
{
    Ef18Bytes b = f.bytes();
    b.resize(std::min(n, b.size()));
    return b;
}

// The change is made before the bytes are formed, so the samples of the fixture still follow the
// altered header.
Ef18Bytes withHeader(const Ef18Files& f, const std::function<void(Ef18Header&)>& change)
{
    Ef18Fixture x = base(f);
    change(x.header);
    return x.bytes();
}

// Header fields as given, and only two samples behind them.
Ef18Bytes countsOnly(const Ef18Files& f, std::uint8_t satCount, std::uint32_t epochCount)
{
    // The body is first written for 2 satellites and 1 epoch, then the header alone is overwritten
    // with the claimed counts. Forming the bytes from those counts directly would mean producing
    // every claimed sample: 1 satellite with 0xFFFFFFFE epochs is 4294967294 of them, whose total
    // at 18 bytes each does not fit in 32 bits.
    Ef18Fixture x = base(f, 1);
    x.header.satCount = 2;
    Ef18Bytes b = x.bytes();
    x.header.satCount = satCount;
    x.header.epochCount = epochCount;
    const Ef18Bytes header = x.headerBytes();
    // Overwriting in place needs a header of the same length whatever the counts say; the two
    // samples behind it stay where they were.
    std::copy(header.begin(), header.end(), b.begin());
    return b;
}

// A wide file whose PRN 5 has a non-finite coordinate at epoch 20.
Ef18Bytes wideWith(const Ef18Files& f, double bad)
{
    // Row 0 is PRN 5, the first of the default list, and epoch 20 is 18000 s. All other samples
    // keep the finite pattern, so a refusal elsewhere can only come from a window that reaches
    // epoch 20.
    Ef18Fixture x = base(f);
    x.sample = [bad](unsigned row, std::uint32_t epoch) {
        TestSample s = patternSample(row, epoch);
        if (row == 0 && epoch == 20)
            s.metres[1] = bad;
        return s;
    };
    return x.bytes();
}

// Header bytes before the first sample. base() has 40 epochs of 3 satellites, thus 120 samples:
// 792 + 18 * 120 = 2952 bytes compact and 1320 + 30 * 120 = 4920 bytes wide. The "one byte short"
// cases stop at 2951 and 4919.
constexpr std::size_t compactHeader = 792, wideHeader = 1320;

} // namespace

TEST_P(HostileFile, IsRejectedOrServesOnlyWhatItSoundlyCan)
{
    const HostileCase& c = GetParam();
    Ef18Files files(c.orbitType);
    files.put(c.bytes(files), Ef18Files::W, 0, 0);
    const Gps_Time t = at(0.0);
    // Loading is checked on its own first; the queries below then find either the file already
    // held or its failure remembered.
    EXPECT_EQ(files.source.selectSlot(t, Ef18Files::W, 0) != -1, c.loads);

    // 9000 s lies exactly on epoch 10, as a raw sample needs. 10923 s lies between epochs 12 and
    // 13, so it takes a window, and one that reaches epoch 20, where wideWith puts its bad value.
    // That is why those files serve samples but no windows.
    const Gps_Time epoch = at(10 * 900.0), middle = at(12 * 900.0 + 123.0);
    // The 7s are finite marks that show whether a refused call wrote anything. Seven places are
    // needed by posVelClock; rawPosition uses the first ones.
    double xyz[7] = {7, 7, 7, 7, 7, 7, 7}, clock = 7;
    const int raw = files.source.rawPosition(5, epoch, epoch, epoch, xyz);
    const int rawClock = files.source.rawClock(5, epoch, epoch, epoch, &clock);
    EXPECT_EQ(raw, c.serves != Serves::nothing ? 1 : 0);
    EXPECT_EQ(rawClock, c.serves != Serves::nothing ? 1 : 0);
    const int window = files.source.posVelClock(5, middle, xyz);
    EXPECT_EQ(window, c.serves == Serves::windows ? 1 : 0);
    // Either call writes xyz when it succeeds, so the mark can be expected only when both refused.
    if (raw == 0 && window == 0) {
        EXPECT_EQ(xyz[0], 7.0);
    }
    // Holds for every case, loaded or not: neither a NaN nor an infinity from a file may reach the
    // caller's arrays, even from a call that reports failure.
    for (double v : xyz)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_TRUE(std::isfinite(clock));
}

// The two zero counts differ: no satellites is rejected, while no epochs loads and has nothing to
// serve. Counts that claim more samples than the file holds are rejected, but a grid that makes no
// sense is not a reason to refuse the load; it only leaves each request unanswered.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFile,
    ::testing::Values(
        // Every class of truncation point, compact encoding.
        HostileCase{"compact empty", 0, [](auto& f) { return firstBytes(base(f), 0); }, false, Serves::nothing},
        HostileCase{"compact inside record 1", 0, [](auto& f) { return firstBytes(base(f), 10); }, false,
                    Serves::nothing},
        HostileCase{"compact inside the PRN list", 0, [](auto& f) { return firstBytes(base(f), 100); }, false,
                    Serves::nothing},
        HostileCase{"compact inside the last header block", 0, [](auto& f) { return firstBytes(base(f), 600); },
                    false, Serves::nothing},
        HostileCase{"compact header only", 0, [](auto& f) { return firstBytes(base(f), compactHeader); }, false,
                    Serves::nothing},
        HostileCase{"compact inside a flag pair", 0,
                    [](auto& f) { return firstBytes(base(f), compactHeader + 1); }, false, Serves::nothing},
        HostileCase{"compact inside the coordinates", 0,
                    [](auto& f) { return firstBytes(base(f), compactHeader + 7); }, false, Serves::nothing},
        HostileCase{"compact inside the clock", 0,
                    [](auto& f) { return firstBytes(base(f), compactHeader + 16); }, false, Serves::nothing},
        HostileCase{"compact one byte short", 0,
                    [](auto& f) { return firstBytes(base(f), compactHeader + 18 * 120 - 1); }, false,
                    Serves::nothing},
        HostileCase{"compact complete", 0, [](auto& f) { return base(f).bytes(); }, true, Serves::windows},
        // Wide encoding.
        HostileCase{"wide 258 bytes", 4, [](auto& f) { return firstBytes(base(f), 258); }, false,
                    Serves::nothing},
        HostileCase{"wide 259 bytes", 4, [](auto& f) { return firstBytes(base(f), 259); }, false,
                    Serves::nothing},
        HostileCase{"wide header only", 4, [](auto& f) { return firstBytes(base(f), wideHeader); }, false,
                    Serves::nothing},
        HostileCase{"wide inside the coordinates", 4,
                    [](auto& f) { return firstBytes(base(f), wideHeader + 20); }, false, Serves::nothing},
        HostileCase{"wide one byte short", 4,
                    [](auto& f) { return firstBytes(base(f), wideHeader + 30 * 120 - 1); }, false,
                    Serves::nothing},
        HostileCase{"wide complete", 4, [](auto& f) { return base(f).bytes(); }, true, Serves::windows},
        // Counts.
        HostileCase{"compact no satellites", 0, [](auto& f) { return countsOnly(f, 0, 1); }, false,
                    Serves::nothing},
        HostileCase{"wide no satellites", 4, [](auto& f) { return countsOnly(f, 0, 1); }, false,
                    Serves::nothing},
        HostileCase{"wide no epochs", 4, [](auto& f) { return countsOnly(f, 2, 0); }, true, Serves::nothing},
        HostileCase{"255 satellites, rows beyond the list", 0,
                    [](auto& f) {
                        // Here the samples do match the count, 255 rows for each of the 40 epochs,
                        // unlike in countsOnly. The file is therefore complete and loads, and PRN
                        // 5 is still served from row 0.
                        Ef18Fixture x = base(f);
                        x.header.satCount = 255;
                        return x.bytes();
                    },
                    true, Serves::windows},
        HostileCase{"epoch count near 2^32", 0, [](auto& f) { return countsOnly(f, 1, 0xFFFFFFFEu); }, false,
                    Serves::nothing},
        HostileCase{"sample count beyond any memory", 4,
                    [](auto& f) { return countsOnly(f, 255, 0xFFFFFFFFu); }, false, Serves::nothing},
        // PRN lists: 0, 65 and 255 skipped, PRN 5 twice (its later row counts).
        HostileCase{"PRN list with 0, 65, 255 and duplicates", 0,
                    [](auto& f) {
                        // Skipped entries keep their place in the list, so PRN 5 stands at rows 1
                        // and 4, and the rows of the unusable entries still have samples in the
                        // file.
                        Ef18Fixture x = f.file(Ef18Files::W, 0.0, 40, 900.0, {0, 5, 65, 255, 5});
                        return x.bytes();
                    },
                    true, Serves::windows},
        HostileCase{"PRN list without PRN 5", 0,
                    [](auto& f) {
                        // With every entry skipped the file still loads; a usable PRN is not a
                        // condition for that, and the request for PRN 5 simply finds no row.
                        return f.file(Ef18Files::W, 0.0, 40, 900.0, {0, 65, 255}).bytes();
                    },
                    true, Serves::nothing},
        // Epoch grids no request can be on.
        HostileCase{"interval 0", 0,
                    [](auto& f) { return withHeader(f, [](auto& h) { h.epochInterval = 0; }); }, true,
                    Serves::nothing},
        HostileCase{"interval negative", 0,
                    [](auto& f) { return withHeader(f, [](auto& h) { h.epochInterval = -900; }); }, true,
                    Serves::nothing},
        HostileCase{"interval 1e-300", 0,
                    [](auto& f) { return withHeader(f, [](auto& h) { h.epochInterval = 1e-300; }); }, true,
                    Serves::nothing},
        HostileCase{"interval NaN", 0,
                    [](auto& f) { return withHeader(f, [](auto& h) { h.epochInterval = notANumber; }); }, true,
                    Serves::nothing},
        HostileCase{"interval infinite", 0,
                    [](auto& f) { return withHeader(f, [](auto& h) { h.epochInterval = infinity; }); }, true,
                    Serves::nothing},
        HostileCase{"start NaN", 0,
                    [](auto& f) { return withHeader(f, [](auto& h) { h.weekSeconds = notANumber; }); }, true,
                    Serves::nothing},
        HostileCase{"start infinite", 0,
                    [](auto& f) { return withHeader(f, [](auto& h) { h.weekSeconds = infinity; }); }, true,
                    Serves::nothing},
        HostileCase{"start huge", 0,
                    [](auto& f) { return withHeader(f, [](auto& h) { h.weekSeconds = 1e300; }); }, true,
                    Serves::nothing},
        // Coordinates that are no numbers: the sample is refused, and so is
        // every window that needs it; others are served.
        HostileCase{"wide coordinate NaN", 4, [](auto& f) { return wideWith(f, notANumber); }, true,
                    Serves::samples},
        HostileCase{"wide coordinate infinite", 4, [](auto& f) { return wideWith(f, -infinity); }, true,
                    Serves::samples}),
    CaseNameFromWhat());

TEST(HostileSamples, NonFiniteCoordinateRefusesOnlyItsOwnSampleAndWindows)
{
    Ef18Files files(4);
    files.put(wideWith(files, notANumber), Ef18Files::W, 0, 0);
    double xyz[3] = {7, 7, 7};
    const Gps_Time bad = at(20 * 900.0);
    EXPECT_EQ(files.source.rawPosition(5, bad, bad, bad, xyz), 0);
    // Index 1 is the coordinate that is NaN in the file, so this is the place a careless copy
    // would have spoiled.
    EXPECT_EQ(xyz[1], 7.0);
    EXPECT_EQ(files.source.position(5, at(29 * 900.0 + 1.0), xyz), 1); // samples from epoch 21 on
    EXPECT_EQ(files.source.position(5, at(28 * 900.0 + 1.0), xyz), 0); // needs epoch 20
    // A window reaches eight epochs to either side: just after epoch 12 it extends to epoch 20,
    // just after epoch 11 only to 19. Looking back, 28 - 8 = 20 is refused and 29 - 8 = 21 is
    // served.
    EXPECT_EQ(files.source.position(5, at(12 * 900.0 + 1.0), xyz), 0);
    EXPECT_EQ(files.source.position(5, at(11 * 900.0 + 1.0), xyz), 1);
}

#ifndef _WIN32
// Each stands under the exact name the source looks for, so the name lookup succeeds and the
// refusal must come from what is found there. /dev/zero never reaches an end of file, so reading
// until the end would not return.
TEST(HostileFiles, DirectoriesAndDevicesInPlaceOfAFileAreNotLoaded)
{
    Ef18Files files(0);
    std::filesystem::create_directory(files.dir.file("ecf1300.eph"));
    std::filesystem::create_symlink("/dev/zero", files.dir.file("ecf1301.eph")); // endless zeros
    std::filesystem::create_symlink("/dev/null", files.dir.file("ecf1302.eph")); // nothing
    // One week for each object, so that the remembered failure of one cannot answer for the next.
    for (int w : {1300, 1301, 1302}) {
        EXPECT_EQ(files.source.selectSlot(at(0.0, static_cast<std::uint16_t>(w)), w, 0), -1) << w;
        double xyz[3];
        EXPECT_EQ(files.source.position(5, at(10000.0, static_cast<std::uint16_t>(w)), xyz), 0) << w;
    }
}
#endif

#ifndef _WIN32
// (POSIX paths: the directories are made with '/' and UTF-8 names.)
TEST(HostileFiles, TheLongestDirectoryWithMultibyteNames)
{
    // A directory of the most bytes the library takes, made of two-byte
    // characters ("\xC3\xA9") where it can be.
    Ef18Files files(0);
    const std::string root = files.dir.path();
    const std::string name = "ecf1300.eph";
    const std::size_t directoryLength = SARVANE_MAX_DIRECTORY_BYTES;
    std::string dir = root + "/";
    while (dir.size() + 2 <= directoryLength)
        dir += dir.size() % 100 == 99 ? std::string("/") : std::string("\xC3\xA9");
    // The loop stops with at most one byte to go, where a two-byte character no longer fits; a
    // single 'd' then brings the length to the exact limit without splitting a character.
    dir.append(directoryLength - dir.size(), 'd');
    ASSERT_EQ(dir.size(), directoryLength);
    std::filesystem::create_directories(dir);
    writeFile(dir + "/" + name, files.file(1300).bytes());

    files.source.setOrbitPath(dir.c_str());
    EXPECT_NE(files.source.selectSlot(at(0.0), 1300, 0), -1);

    // One byte more and the directory is refused, its files not looked for.
    const std::string longer = dir + "x";
    // The longer directory and its file really exist, so the -1 below is due to the length and not
    // to a missing file.
    std::filesystem::create_directories(longer);
    writeFile(longer + "/" + name, files.file(1300).bytes());
    // A new source, because the first one holds week 1300 and could answer from its slot. The new
    // one's own directory is empty and offers no file either.
    Ef18Files other(0);
    other.source.setOrbitPath(longer.c_str());
    EXPECT_EQ(other.source.selectSlot(at(0.0), 1300, 0), -1);
}
#endif

TEST(HostileFiles, FilesThatVanishOrChangeBetweenQueries)
{
    Ef18Files files(0);
    // Eight loads of weeks not held replace every slot.
    int nextWeek = 1310;
    // nextWeek runs on between calls, 1310 to 1317 and then 1318 to 1325. Starting again at 1310
    // would ask for weeks that may still be held, and those load nothing and replace no slot.
    const auto replaceEverySlot = [&] {
        for (int k = 0; k < 8; ++k, ++nextWeek) {
            files.putWeek(files.file(static_cast<std::uint16_t>(nextWeek)));
            files.source.selectSlot(at(0.0, static_cast<std::uint16_t>(nextWeek)), nextWeek, 0);
        }
    };
    // The default 672 epochs reach 603900 s, so every time asked for below lies well inside the
    // file and a refusal cannot come from its edges.
    Ef18Fixture first = files.file(1300);
    files.putWeek(first);
    double xyz[3];
    ASSERT_EQ(files.source.position(5, at(45000.0), xyz), 1);
    const double before = xyz[0];

    // Changed on disk: the held file answers until its slot is reused.
    Ef18Fixture changed = first;
    // 1000 units at 0.05 each move x by 50.0, enough to tell from any single result which version
    // of the file was read.
    changed.sample = [](unsigned row, std::uint32_t epoch) {
        TestSample s = patternSample(row, epoch);
        s.units[0] += 1000;
        return s;
    };
    files.putWeek(changed);
    ASSERT_EQ(files.source.position(5, at(54000.0), xyz), 1);
    // 54000 / 900 = 60, and the pattern gives row 0 a step of 0.5 an epoch, so 30.0; the changed
    // file would give 80.0.
    EXPECT_EQ(xyz[0], 60 * 0.5); // epoch 60 of the file as first read
    replaceEverySlot();
    // (A new window: the one of 45000 s still holds what it sampled.)
    ASSERT_EQ(files.source.position(5, at(90000.0), xyz), 1);
    // x grows in proportion to the epoch: 25.0 at epoch 50, so 50.0 at epoch 100, and 100.0 with
    // the 50.0 of the changed file.
    EXPECT_EQ(xyz[0], 2 * before + 50.0); // epoch 100, 1000 units more

    // Vanished: held data still answer; once replaced, the week is not
    // available and is remembered as failed.
    std::filesystem::remove(files.dir.file("ecf1300.eph"));
    // 180000 s is far from the earlier windows, so the answer has to be sampled from the slot that
    // the 90000 s query filled, not from a window kept since.
    ASSERT_EQ(files.source.position(5, at(180000.0), xyz), 1);
    replaceEverySlot();
    EXPECT_EQ(files.source.position(5, at(270000.0), xyz), 0);
    // Another time of the same week: zero opens shows that the failure is remembered for the
    // week's file and not for the time asked.
    EXPECT_EQ(files.opensDuring([&] { files.source.position(5, at(360000.0), xyz); }), 0u);
}
