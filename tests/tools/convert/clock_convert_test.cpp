// RINEX clock inputs through the converter into clock files, read back
// through the library's class.
#include "clock_convert.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

#include "output_files.h"
#include "rinex_clock.h"
#include "sarvane_clock.h"
#include "temp_dir.h"
#include "tool_error.h"
#include "tool_test_support.h"

namespace {

// The expected figures in this suite are properties of this one file: 116 satellites (31 GPS, 37
// C, 24 E, 3 J, 21 R) at 121 epochs, 19:30:00 to 20:30:00 every 30 s, so 116 * 121 = 14036
// records. Swapping the file means recomputing the counts, the digests and the columns edited
// below.
const std::string realClocks = testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz");

// One converter run with the options a test cares about. An empty `systems` leaves every system of
// the inputs selected; a refusal reaches the caller as the ToolError that the converter throws.
ClockConvertSummary convertClocks(const std::string& out, const std::vector<std::string>& inputs,
                                  bool force = false, bool replace = false, const std::string& systems = "")
{
    ConvertRequest r(4, out, inputs);
    r.force = force;
    r.replace = replace;
    r.systems = systems;
    // The lock tests hold the directory lock in this same thread, so a run that waited for it
    // would hang the test; without waiting it fails at once and the message can be checked.
    r.wait = false;
    return convertRinexClocks(r);
}

// The real file cut to the records whose line `keep` accepts (the header
// kept whole), written to `path`.
std::string cutClocks(const std::string& path, const std::function<bool(const std::string&)>& keep)
{
    Lines lines = readTextLines(realClocks), out;
    bool header = true;
    for (const std::string& l : lines) {
        // The short circuit matters: the predicates compare from a fixed column, and
        // std::string::compare throws out_of_range when that start lies past the end of a short
        // line. Header lines are therefore kept without being passed to `keep`.
        if (header || keep(l))
            out.push_back(l);
        // Looked at after the line is stored, so END OF HEADER itself stays in the output and
        // filtering starts with the line after it.
        if (l.find("END OF HEADER") != std::string::npos)
            header = false;
    }
    writeLines(path, out);
    return path;
}

// Records of 19:30:00 to 20:00:00, or 20:00:00 to 20:30:00 (the hour is in
// columns 25-26 of a 3.04 record).
bool onlyAt(const std::string& l, const char* hhmmss) { return l.compare(24, 15, hhmmss) == 0; }
// 20:00:00 is added here on purpose, although hour 20 belongs to secondHalf: the two halves then
// share exactly one epoch, which the merge test counts as shared samples.
bool firstHalf(const std::string& l) { return l.compare(24, 2, "19") == 0 || onlyAt(l, "20 00  0.000000"); }
bool secondHalf(const std::string& l) { return l.compare(24, 2, "20") == 0; }

std::map<std::string, std::vector<unsigned char>> clockFilesIn(const std::string& root)
{
    std::map<std::string, std::vector<unsigned char>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.path().extension() == ".clk")
            files[std::filesystem::relative(e.path(), root).string()] = readFileBytes(e.path().string());
    return files;
}

// FNV-1a, 64 bits: a file's bytes pinned in a line.
std::uint64_t digestOf(const std::vector<unsigned char>& bytes)
{
    // The XOR comes before the multiplication, and the product wraps modulo 2^64 as unsigned
    // arithmetic does. The digests pinned further down depend on both.
    std::uint64_t h = 0xcbf29ce484222325u;
    for (const unsigned char b : bytes)
        h = (h ^ b) * 0x100000001b3u;
    return h;
}

// The real file with the value of the first record of `satellite` changed
// in its last digit, written to `path`.
std::string withOneValueChanged(const std::string& path, const std::string& satellite)
{
    Lines lines = readTextLines(realClocks);
    // rfind with position 0 tests for a prefix only. The loop stops at the first hit, so exactly
    // one sample of the whole file differs.
    for (std::string& l : lines)
        if (l.rfind("AS " + satellite + " ", 0) == 0) {
            // Index 57 falls on a digit inside the value's columns 46-64. A 9 goes down to 8
            // because adding one would give ':', which is no digit; the others go up by one, so
            // the line keeps its length and its columns.
            l[57] = l[57] == '9' ? '8' : static_cast<char>(l[57] + 1);
            break;
        }
    writeLines(path, lines);
    return path;
}

} // namespace

TEST(ClockConvert, RealFileGivesEveryRecordBackBitForBitPerSystemDirectory)
{
    TempDir dir;
    const ClockConvertSummary s = convertClocks(dir.path(), {realClocks});
    EXPECT_EQ(s.records, 14036u);
    // Intervals and epochs are held in integer ticks, so the 30 s spacing compares exactly.
    EXPECT_EQ(s.interval, 30 * ticksPerSecond);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : clockFilesIn(dir.path()))
        names.push_back(name);
    // The map sorts by character code, so the capital directory names come before "ecf". GPS files
    // lie in the root and the other systems below their letter. In 21553, 2155 is the GPS week and
    // 3 the day: 2021-04-25 is day 0, so 04-28 is day 3.
    EXPECT_EQ(names, (std::vector<std::string>{"C/ecf21553.clk", "E/ecf21553.clk", "J/ecf21553.clk",
                                               "R/ecf21553.clk", "ecf21553.clk"}));
    SarvaneClock clocks;
    clocks.setOrbitPath(dir.path().c_str());
    for (const RinexClockRecord& r : readRinexClockFile(realClocks).records) {
        // Splits the tick count into whole week and second of week: 20:00:00 on 2021-04-28 becomes
        // week 2155 and 3 * 86400 + 72000 = 331200 s. The integer division drops fractions of a
        // second, which loses nothing on this file's 30 s epochs.
        const Gps_Time t{static_cast<double>(floorMod(r.time, ticksPerWeek) / ticksPerSecond),
                         static_cast<std::uint16_t>(r.time / ticksPerWeek)};
        double offset = 0;
        // ASSERT rather than EXPECT, so that a broken format stops at the first bad record, named
        // by its input line, instead of printing thousands of failures.
        ASSERT_EQ(clocks.clock(r.satellite.system, r.satellite.number, t, offset), 1) << r.line;
        // Compared without a tolerance: an epoch that was stored must come back as the same
        // double, not as a nearly equal result of interpolation.
        ASSERT_EQ(offset, r.offset) << r.line;
    }
}

TEST(ClockConvert, HalvesInEitherOrderMergeIntoTheFilesOfTheWhole)
{
    TempDir dir;
    const std::string a = cutClocks(dir.file("a.clk"), firstHalf), b = cutClocks(dir.file("b.clk"), secondHalf);
    convertClocks(dir.file("whole"), {realClocks});
    const auto whole = clockFilesIn(dir.file("whole"));
    for (const auto& order : {std::vector<std::string>{a, b}, std::vector<std::string>{b, a}}) {
        // The comparison gives 1 or 0, so the two orders write into "split1" (a first) and
        // "split0" and do not see each other's files.
        const std::string out = dir.file("split" + std::to_string(order[0] == a));
        convertClocks(out, {order[0]});
        const ClockConvertSummary s = convertClocks(out, {order[1]});
        // The second run has to read back all five files of the first, one per system, before it
        // can extend them.
        EXPECT_EQ(s.existingFilesRead, 5u);
        // One shared sample for each of the 116 satellites (31 + 37 + 24 + 3 + 21) at the single
        // common epoch.
        EXPECT_EQ(s.sharedSamples, 116u); // 20:00:00, in both halves
        // Both halves come from the same file, so the shared samples agree and there is nothing to
        // resolve.
        EXPECT_EQ(s.resolvedSamples, 0u);
        ASSERT_EQ(s.files.size(), 5u);
        EXPECT_EQ(s.files[0].action, FileAction::extended);
        // Equality of the bytes, not just of the samples: a file must not depend on the order or
        // the number of runs that built it.
        EXPECT_EQ(clockFilesIn(out), whole);
    }
}

TEST(ClockConvert, ConflictsFailWithBothSourcesAndLeaveTheFilesOrGoToTheLaterWithForce)
{
    TempDir dir;
    const std::string out = dir.file("out");
    convertClocks(out, {realClocks});
    const auto before = clockFilesIn(out);
    // 20:00:00 and 20:00:30, with the value of G01 at 20:00:00 changed in
    // its last digit.
    const std::string changed = cutClocks(dir.file("changed.clk"), [](const std::string& l) {
        return onlyAt(l, "20 00  0.000000") || onlyAt(l, "20 00 30.000000");
    });
    Lines lines = readTextLines(changed);
    long line = 0;
    // `line` doubles as the "not yet found" flag: only the first G01 record, the one at 20:00:00,
    // is changed. It counts from 1, as the converter's messages do.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("AS G01 ", 0) == 0 && line == 0) {
            lines[i][57] = lines[i][57] == '9' ? '8' : static_cast<char>(lines[i][57] + 1);
            line = static_cast<long>(i) + 1;
        }
    writeLines(changed, lines);
    try {
        convertClocks(out, {changed});
        FAIL() << "no conflict";
    } catch (const ToolError& e) {
        // The whole text is compared, because it must name both sources: the input with its line
        // number, and the clock file that already holds the other value.
        EXPECT_EQ(std::string(e.what()),
                  changed + ":" + std::to_string(line) + ": G01 at 2021-04-28 20:00:00 differs from " + out +
                      "/ecf21553.clk (two products hold the same sample; --force takes the later)");
    }
    // The refused run must leave every file byte for byte as it was, those of the systems without
    // a conflict included.
    EXPECT_EQ(clockFilesIn(out), before);
    // With force the same input goes through, and the single changed G01 value is the only sample
    // counted as resolved. The GPS file therefore changes below, while Galileo's, which received
    // equal values, does not.
    const ClockConvertSummary s = convertClocks(out, {changed}, true);
    EXPECT_EQ(s.resolvedSamples, 1u);
    EXPECT_GT(s.largestDisagreement, 0.0);
    EXPECT_NE(clockFilesIn(out).at("ecf21553.clk"), before.at("ecf21553.clk"));
    EXPECT_EQ(clockFilesIn(out).at("E/ecf21553.clk"), before.at("E/ecf21553.clk"));
}

TEST(ClockConvert, AnotherGridIsRefusedUnlessReplacedAndTheLockIsHonoured)
{
    TempDir dir;
    const std::string out = dir.file("out");
    // 19:31:30 and 19:33:30: a 120-s grid, not the 30-s one of the file there.
    const std::string odd = cutClocks(dir.file("odd.clk"), [](const std::string& l) {
        // The test for "AS" comes first; the minute is then read from columns 28-29 and the second
        // from columns 31-32. Two epochs 120 s apart are left, so that is the interval the
        // converter finds in this input.
        return l.compare(0, 2, "AS") == 0 && (l.compare(27, 2, "31") == 0 || l.compare(27, 2, "33") == 0) &&
               l.compare(30, 2, "30") == 0;
    });
    convertClocks(out, {realClocks});
    try {
        convertClocks(out, {odd});
        FAIL() << "merged onto another grid";
    } catch (const ToolError& e) {
        EXPECT_NE(std::string(e.what()).find("lie off the 120 s grid of the inputs (--replace writes it anew)"),
                  std::string::npos)
            << e.what();
    }
    // Replacing, with force still off, is enough: the existing samples are dropped instead of
    // merged, so neither the grid nor a differing value can stand in the way, and the action reads
    // rewritten instead of extended.
    const ClockConvertSummary s = convertClocks(out, {odd}, false, true);
    EXPECT_EQ(s.files[0].action, FileAction::rewritten);

    // Taken only after the runs above, which need this directory themselves, and held to the end
    // of the test.
    const DirectoryLock held(out, false, std::function<void()>());
    try {
        convertClocks(out, {realClocks});
        FAIL() << "wrote under another converter's lock";
    } catch (const ToolError& e) {
        EXPECT_EQ(std::string(e.what()),
                  out + ": another converter is writing into this directory (--no-wait)");
    }
}

TEST(ClockConvert, EverySystemByDefaultWritesTheFilesItAlwaysWroteAndEachAloneTheSame)
{
    TempDir dir;
    const std::string every = dir.file("every"), oneByOne = dir.file("one-by-one");
    convertClocks(every, {realClocks});
    const auto files = clockFilesIn(every);
    // Pins the exact bytes of all five files. A change to the file layout, the encoding of a value
    // or digestOf shows up here even when reading back still works; such a change has to be
    // intended before these numbers are renewed.
    const std::map<std::string, std::uint64_t> digests = {{"C/ecf21553.clk", 0xb0400145e933c22fu},
                                                          {"E/ecf21553.clk", 0x21c6f00419e0d985u},
                                                          {"J/ecf21553.clk", 0xfd301f0f22639483u},
                                                          {"R/ecf21553.clk", 0xcb6aa89bf9c181aau},
                                                          {"ecf21553.clk", 0xebd0dfecc8876d6fu}};
    std::map<std::string, std::uint64_t> written;
    for (const auto& [name, bytes] : files)
        written[name] = digestOf(bytes);
    EXPECT_EQ(written, digests);

    // Five runs into one directory, in an order unlike that of the files. The result equals a
    // single run only if each run writes its own system's file and leaves those of the earlier
    // runs alone.
    for (const char* system : {"J", "G", "R", "C", "E"})
        convertClocks(oneByOne, {realClocks}, false, false, system);
    EXPECT_EQ(clockFilesIn(oneByOne), files);
}

// --systems G beside the files of every system, one of them (Galileo)
// holding a sample that differs from the input: the Galileo directory is
// neither read nor written nor locked.
TEST(ClockConvert, ChosenSystemsAloneAreReadWrittenAndLocked)
{
    TempDir dir;
    const std::string out = dir.file("out");
    convertClocks(dir.file("whole"), {realClocks});
    const auto whole = clockFilesIn(dir.file("whole"));
    convertClocks(out, {withOneValueChanged(dir.file("changed.clk"), "E01")});
    const auto before = clockFilesIn(out);
    // Guards the set-up: if the edit of E01 had not reached the Galileo file, the checks below
    // would pass without showing that Galileo was left out.
    ASSERT_NE(before.at("E/ecf21553.clk"), whole.at("E/ecf21553.clk"));

    ClockConvertSummary s;
    {
        // Two traps at once: a run that tried to lock E would be refused here, and one that merged
        // Galileo would meet the changed E01 sample and fail on the conflict, since force is off.
        const DirectoryLock galileo(out + "/E", false, std::function<void()>());
        s = convertClocks(out, {realClocks}, false, false, "G");
    }
    ASSERT_EQ(s.files.size(), 1u);
    EXPECT_EQ(s.files[0].path, out + "/ecf21553.clk");
    EXPECT_EQ(s.files[0].action, FileAction::extended);
    EXPECT_EQ(s.existingFilesRead, 1u);
    // 31 GPS satellites at 121 epochs give 3751 records.
    EXPECT_EQ(s.records, 3751u);
    // The container has one entry per system, not per satellite; the 31 satellites appear in the
    // printed summary.
    EXPECT_EQ(s.satellites.size(), 1u);
    EXPECT_EQ(s.skippedSatellites, (std::map<char, std::size_t>{{'C', 37}, {'E', 24}, {'J', 3}, {'R', 21}}));
    // The skipped systems have 37 + 24 + 3 + 21 = 85 satellites, and 85 * 121 = 10285. Together
    // with the 3751 records read, that is the 14036 of the file.
    EXPECT_EQ(s.skippedRecords, 10285);
    std::ostringstream summary;
    printClockSummary(summary, s);
    EXPECT_NE(summary.str().find("\nsatellites: 31 GPS\nskipped systems: C 37, E 24, J 3, R 21 satellites "
                                 "(10285 records)\nread back 1 clock file already there\n"),
              std::string::npos)
        << summary.str();
    // Everything but the GPS file must be as before, the changed Galileo sample included. The GPS
    // file equals that of the untouched input, because only an E01 value was altered.
    std::map<std::string, std::vector<unsigned char>> expected = before;
    expected["ecf21553.clk"] = whole.at("ecf21553.clk");
    EXPECT_EQ(clockFilesIn(out), expected);

    // Galileo alone while another converter holds the GPS directory: only
    // Galileo's directory is made.
    const std::string fresh = dir.file("fresh");
    // GPS files go into the root of the output directory, so a lock on the root is the GPS lock.
    // It must not keep a Galileo run from working one level below.
    const DirectoryLock gps(fresh, false, std::function<void()>());
    convertClocks(fresh, {realClocks}, false, false, "E");
    EXPECT_EQ(directoryNames(fresh), (std::vector<std::string>{outputLockName, "E"}));
    EXPECT_EQ(clockFilesIn(fresh), (std::map<std::string, std::vector<unsigned char>>{
                                       {"E/ecf21553.clk", whole.at("E/ecf21553.clk")}}));
}

TEST(ClockConvert, ChosenSystemsThatNoInputHoldsOrNoLetterNamesAreRefusedBeforeAnythingIsWritten)
{
    TempDir dir;
    const std::string out = dir.file("out");
    const struct {
        const char* systems;
        const char* message;
    } cases[] = {
        {"GI", "the inputs hold no NavIC satellites (--systems GI)"},
        {"SEL", "the inputs hold no SBAS, LEO satellites (--systems SEL)"},
        {"Gx", "unknown system 'x'"},
    };
    for (const auto& c : cases) {
        try {
            convertClocks(out, {realClocks}, false, false, c.systems);
            // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.systems << ": converted";
        } catch (const ToolError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // The directory itself must be absent, which shows that the check of the systems comes
        // before the output directory or any lock in it is made.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.systems;
    }
}

// Another converter writing Galileo orbits holds DIR/E, its temporary file
// there: the clock converter takes each system's directory, so it neither
// writes into DIR/E nor removes that file.
TEST(ClockConvert, LocksEachSystemDirectoryItWritesAndLeavesAnotherConvertersTemporaries)
{
    TempDir dir;
    const std::string out = dir.file("out");
    const DirectoryLock galileo(out + "/E", false, std::function<void()>());
    // Carries the marker of the converters' temporary files, so it is of the kind that a run
    // clearing up leftovers in this directory would look for.
    const std::string temporary = out + "/E/.ecf20480.ore" + temporaryMarker + "99999-1";
    writeLines(temporary, {"being written"});
    try {
        convertClocks(out, {realClocks});
        FAIL() << "wrote under another converter's lock";
    } catch (const ToolError& e) {
        EXPECT_EQ(std::string(e.what()),
                  out + "/E: another converter is writing into this directory (--no-wait)");
    }
    EXPECT_TRUE(std::filesystem::exists(temporary));
    // No system's file may appear, not even those whose directories were free: one locked
    // directory stops the run before it writes any clock file.
    EXPECT_TRUE(clockFilesIn(out).empty());
}

TEST(ClockConvert, SortsItsInputsByTheirContent)
{
    TempDir dir;
    // The CODE clocks under an SP3 name, and the orbits under a clock name.
    const std::string clocks = dir.file("orbits.sp3.gz"), orbits = dir.file("clocks.clk.gz");
    std::filesystem::copy_file(realClocks, clocks);
    std::filesystem::copy_file(testDataPath("COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz"), orbits);
    std::vector<std::string> toOrbits, toClocks;
    // A path that cannot be opened does not throw here; it goes to the orbit list. Each list keeps
    // the order in which its inputs were given.
    sortConvertInputs({clocks, orbits, "/nonexistent/file", testDataPath("COD_rinex200_flagged.clk")}, toOrbits,
                      toClocks);
    EXPECT_EQ(toOrbits, (std::vector<std::string>{orbits, "/nonexistent/file"}));
    EXPECT_EQ(toClocks, (std::vector<std::string>{clocks, testDataPath("COD_rinex200_flagged.clk")}));

    const std::string observations = dir.file("obs.sp3");
    // The version line alone is enough for the file to be recognised as RINEX observations,
    // whatever its .sp3 name says.
    writeLines(observations,
               {"     3.04           OBSERVATION DATA    M                   RINEX VERSION / TYPE"});
    // Produces a genuine clock file of the library, which the second case below passes in as an
    // input.
    convertClocks(dir.file("out"), {realClocks});
    for (const auto& [path, message] :
         {std::pair<std::string, std::string>{observations,
                                              observations + ": a RINEX observation file, not an SP3 or RINEX "
                                                             "clock file: sarvane-convert reads those"},
          {dir.file("out/ecf21553.clk"),
           dir.file("out/ecf21553.clk") + ": a clock file of this library, not an SP3 or RINEX clock file: "
                                          "sarvane-convert reads those (sarvane-info shows what a clock file "
                                          "holds)"}}) {
        try {
            // A valid input stands first, so the refusal has to come from the second path, which
            // the message names.
            sortConvertInputs({realClocks, path}, toOrbits, toClocks);
            FAIL() << path;
        } catch (const ToolError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

namespace {

// A real record line (3.04: the satellite in columns 4-6, the epoch in
// 14-39) with another satellite and epoch ("2021 04 28 19 30 30.000001").
std::string recordAt(std::string record, const std::string& satellite, const std::string& epoch)
{
    record.replace(3, 3, satellite);
    // `epoch` must be exactly 26 characters, as "2021 04 28 19 45  5.000000" is with its padded
    // seconds. A shorter or longer text would shift the value out of columns 46-64.
    record.replace(13, 26, epoch);
    return record;
}

// The real file's header, through END OF HEADER.
Lines realHeader()
{
    Lines lines = readTextLines(realClocks);
    const auto end = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("END OF HEADER") != std::string::npos;
    });
    // The +1 takes in the END OF HEADER line itself, so the file must contain one; with no match
    // `end + 1` would lie past the end of the vector.
    return Lines(lines.begin(), end + 1);
}

// Returns an empty string when no line begins with `start`, which is why tests assert that the
// result is not empty before they cut columns out of it.
std::string firstLineOf(const Lines& lines, const std::string& start)
{
    for (const std::string& l : lines)
        if (l.rfind(start, 0) == 0)
            return l;
    return {};
}

struct StrayCase {
    const char* name;
    // Has no effect when ownInput is set: the cut file is then not among the inputs, and the whole
    // real file takes its place.
    bool wholeFile;      // else G05 at 19:30:00 and 19:30:30 alone
    const char* copied;  // the time of the G05 record copied ("19 45  0.000000")
    const char* strayAt; // its new time
    bool ownInput;       // the copy and the stray in a second input
    const char* message; // after FILE:LINE:
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of the raw bytes of the struct.
void PrintTo(const StrayCase& c, std::ostream* os) { *os << c.name; }

class ClockStrayEpochs : public ::testing::TestWithParam<StrayCase> {};

} // namespace

// The stray record is named; nothing is written (the converter refuses
// before it locks or makes a directory).
TEST_P(ClockStrayEpochs, AreRefusedNamingTheirRecord)
{
    const StrayCase& c = GetParam();
    TempDir dir;
    const std::string g05 = "AS G05       2021 04 28 19 30 ";
    Lines main = readTextLines(cutClocks(dir.file("main.clk"), [&](const std::string& l) {
        return c.wholeFile || l.rfind(g05 + " 0.000000", 0) == 0 || l.rfind(g05 + "30.000000", 0) == 0;
    }));
    Lines second = realHeader();
    // Lets the lines below append to whichever file is to carry the stray record, without a branch
    // at each step.
    Lines& strays = c.ownInput ? second : main;
    // Searched in the complete file and not in the cut one, because the epoch to copy may have
    // been cut away.
    const std::string copied =
        firstLineOf(readTextLines(realClocks), "AS G05       2021 04 28 " + std::string(c.copied));
    ASSERT_FALSE(copied.empty());
    // The second input needs a regular epoch beside the stray one: with a single epoch it would
    // have no interval to be refused for.
    if (c.ownInput)
        strays.push_back(copied);
    // Appended last, out of time order, so its line number is simply strays.size(), and the
    // refusal must still name this line once the epochs are compared in order of time.
    strays.push_back(recordAt(copied, "G05", std::string("2021 04 28 ") + c.strayAt));
    const std::string strayPath = dir.file(c.ownInput ? "b.clk" : "main.clk");
    writeLines(strayPath, strays);
    std::vector<std::string> inputs = {strayPath};
    // The sound file goes first, so that the message shows the fault being traced to the second
    // input.
    if (c.ownInput)
        inputs.insert(inputs.begin(), realClocks);
    const std::string out = dir.file("out");
    try {
        convertClocks(out, inputs);
        FAIL() << "converted";
    } catch (const ToolError& e) {
        EXPECT_EQ(std::string(e.what()), strayPath + ":" + std::to_string(strays.size()) + ": " + c.message);
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The first case keeps only two regular epochs, because an interval below 1 s is refused whatever
// the others are. The 5 s cases need the whole file: 121 epochs 30 s apart make 30 s the interval
// of most, against which the stray one stands out.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockStrayEpochs,
    ::testing::Values(
        StrayCase{
            "AMicrosecondAfterAnEpoch", false, "19 30 30.000000", "19 30 30.000001", false,
            "epoch 2021-04-28 19:30:30.000001 lies 0.000001 s from 2021-04-28 19:30:30: an epoch interval "
            "below 1 s, which no clock product has (a stray epoch)"},
        StrayCase{"FiveSecondsAfterAnEpoch", true, "19 45  0.000000", "19 45  5.000000", false,
                  "epoch 2021-04-28 19:45:05 lies 5 s from 2021-04-28 19:45:00, but most of the input's epochs "
                  "lie 30 s apart (a stray epoch, or epochs of two intervals in one file)"},
        StrayCase{"FiveSecondsBeforeAnEpoch", true, "19 45  0.000000", "19 44 55.000000", false,
                  "epoch 2021-04-28 19:44:55 lies 5 s from 2021-04-28 19:45:00, but most of the input's epochs "
                  "lie 30 s apart (a stray epoch, or epochs of two intervals in one file)"},
        // Each input is planned on its own grid: a stray step in a second
        // input is its own fault, named in it.
        StrayCase{"HalfASecondInASecondInput", true, "19 30  0.000000", "19 30  0.500000", true,
                  "epoch 2021-04-28 19:30:00.5 lies 0.5 s from 2021-04-28 19:30:00: an epoch interval below 1 s, "
                  "which no clock product has (a stray epoch)"}),
    [](const auto& info) { return std::string(info.param.name); });

// One-second samples of G01 to G99 over `days` days from 2021-04-25 (GPS
// week 2155 day 0): each satellite at 00:00:00, G01 also at 00:00:01 and
// 23:59:59, so that every day's file holds 99 satellites of 86400 epochs.
std::string wholeDaysOfOneSecond(const std::string& path, int days)
{
    const std::string record =
        firstLineOf(readTextLines(realClocks), "AS G05       2021 04 28 19 30 30.000000");
    Lines lines = realHeader();
    for (int d = 0; d < days; ++d) {
        char date[32];
        // Carries the date over the end of April: d = 5 gives 04 30, d = 6 gives 05 01 and d = 7
        // gives 05 02.
        std::snprintf(date, sizeof date, "2021 %02d %02d ", d < 6 ? 4 : 5, d < 6 ? 25 + d : d - 5);
        for (int n = 1; n <= clockMaxSatelliteNumber; ++n) {
            char satellite[8];
            std::snprintf(satellite, sizeof satellite, "G%02d", n);
            lines.push_back(recordAt(record, satellite, std::string(date) + "00 00  0.000000"));
        }
        // These two records make the day dense without writing it out: 00:00:01 sets a 1 s
        // interval and 23:59:59 stretches the day to 86400 epochs. 101 records thus stand for 99 *
        // 86400 = 8553600 samples.
        lines.push_back(recordAt(record, "G01", std::string(date) + "00 00  1.000000"));
        lines.push_back(recordAt(record, "G01", std::string(date) + "23 59 59.000000"));
    }
    writeLines(path, lines);
    return path;
}

TEST(ClockConvert, RunsBeyondTheSampleBoundAreRefusedBeforeAnythingIsWritten)
{
    TempDir dir;
    // A week of them is the bound itself (the plan allocates nothing).
    const ClockGridPlan week = planClockGrid({readRinexClockFile(wholeDaysOfOneSecond(dir.file("7.clk"), 7))});
    EXPECT_EQ(week.interval, ticksPerSecond);
    EXPECT_EQ(week.files, 7u);
    // 7 * 8553600 = 59875200, exactly the bound, so the bound itself is still accepted.
    EXPECT_EQ(week.samples, clockMaxSamplesPerRun);
    EXPECT_EQ(clockMaxSamplesPerRun, 59875200u);

    const std::string out = dir.file("out");
    try {
        // The eighth day brings the plan to 68428800 samples, one day's worth over the bound.
        convertClocks(out, {wholeDaysOfOneSecond(dir.file("8.clk"), 8)});
        FAIL() << "converted";
    } catch (const ToolError& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "the clock files to write would hold more than 59875200 samples (satellites times epochs; a GPS "
            "week of 1 s samples of 99 satellites), the most one run writes: convert fewer days at a time");
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

namespace {

// G05 at 2021-04-28 20:00:00 (GPS week 2155, 331200 s), seconds later.
Gps_Time g05At(double secondsAfter) { return Gps_Time{331200 + secondsAfter, 2155}; }

// The real file cut to 20:00:00 and 20:00:30 (the value of a record in
// its columns 46-64), its lines, with the line
// number (from 1) of G05's record at 20:00:00.
Lines twoEpochs(const std::string& path, long& g05Line)
{
    Lines lines = readTextLines(cutClocks(path, [](const std::string& l) {
        return onlyAt(l, "20 00  0.000000") || onlyAt(l, "20 00 30.000000");
    }));
    // Stays 0 when the record is not found, which callers assert against before they use `g05Line
    // - 1` as an index.
    g05Line = 0;
    for (std::size_t i = 0; i < lines.size() && g05Line == 0; ++i)
        if (lines[i].rfind("AS G05       2021 04 28 20 00  0.000000", 0) == 0)
            g05Line = static_cast<long>(i) + 1;
    return lines;
}

struct BoundCase {
    const char* name;
    const char* value; // G05's value at 20:00:00, 19 columns
    bool stored;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class ClockValueBound : public ::testing::TestWithParam<BoundCase> {};

} // namespace

// A value no satellite clock has is stored as missing and counted; the
// store refuses it, and the interpolation beside it, as a missing sample.
TEST_P(ClockValueBound, StoresValuesBeyondItAsMissing)
{
    const BoundCase& c = GetParam();
    TempDir dir;
    long line = 0;
    Lines lines = twoEpochs(dir.file("in.clk"), line);
    ASSERT_GT(line, 0);
    // Nineteen characters replace nineteen, so the columns of the line hold; `line` counts from 1
    // and the vector from 0.
    lines[static_cast<std::size_t>(line - 1)].replace(45, 19, c.value);
    writeLines(dir.file("in.clk"), lines);
    const ClockConvertSummary s = convertClocks(dir.file("out"), {dir.file("in.clk")});
    std::ostringstream text;
    printClockSummary(text, s);
    SarvaneClock clocks;
    clocks.setOrbitPath(dir.file("out").c_str());
    double offset = -1;
    if (c.stored) {
        EXPECT_TRUE(s.beyondBound.empty());
        EXPECT_EQ(text.str().find("stored as missing"), std::string::npos);
        EXPECT_EQ(clocks.clock('G', 5, g05At(0), offset), 1);
        EXPECT_EQ(offset, std::stod(c.value));
        return;
    }
    EXPECT_EQ(s.beyondBound, (std::map<char, std::size_t>{{'G', 1}}));
    EXPECT_NE(text.str().find("\nvalues beyond 1 s stored as missing: 1 GPS\n"), std::string::npos)
        << text.str();
    // 15 s lies midway between the missing sample at 20:00:00 and the good one at 20:00:30.
    // Interpolation there would need both, so it has to fail for the same reason as the epoch
    // itself.
    for (const double after : {0.0, 15.0}) {
        EXPECT_EQ(clocks.clock('G', 5, g05At(after), offset), 0) << after;
        EXPECT_EQ(clocks.reason(), sarvaneClockMissingSample) << after;
    }
    // Failed calls must leave the caller's variable alone, so the starting value is still there
    // after both of them.
    EXPECT_EQ(offset, -1);
    // Only the one sample is lost; the same satellite's next epoch can still be read.
    EXPECT_EQ(clocks.clock('G', 5, g05At(30), offset), 1);
}

// The bound is on the magnitude and includes its end: -0.1E+01 is -1 s and is stored, while
// 0.100000000001E+01 is 1.00000000001 s and becomes missing.
INSTANTIATE_TEST_SUITE_P(Cases, ClockValueBound,
                         ::testing::Values(BoundCase{"Placeholder", " 0.999999999999E+06", false},
                                           BoundCase{"NegativePlaceholder", "-0.999999999999E+06", false},
                                           BoundCase{"JustBeyondOneSecond", " 0.100000000001E+01", false},
                                           BoundCase{"OneSecond", "-0.100000000000E+01", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A record an input repeats is one sample with the same value, and refused
// naming both of its lines with another, --force or not.
TEST(ClockConvert, RecordsRepeatedWithinAnInputAreOneSampleOrRefused)
{
    TempDir dir;
    long line = 0;
    const Lines lines = twoEpochs(dir.file("plain.clk"), line);
    ASSERT_GT(line, 0);
    convertClocks(dir.file("plain"), {dir.file("plain.clk")});
    Lines repeated = lines;
    // Appended at the end, so the repeat's line number is the number of lines, which the messages
    // checked below rely on.
    repeated.push_back(lines[static_cast<std::size_t>(line - 1)]);
    writeLines(dir.file("same.clk"), repeated);
    const ClockConvertSummary s = convertClocks(dir.file("same"), {dir.file("same.clk")});
    EXPECT_EQ(s.repeatedRecords, 1u);
    // Shared samples are those held by two sources, as in the merge of the halves; a repeat inside
    // one input has a counter of its own.
    EXPECT_EQ(s.sharedSamples, 0u);
    EXPECT_EQ(clockFilesIn(dir.file("same")), clockFilesIn(dir.file("plain")));
    std::ostringstream text;
    printClockSummary(text, s);
    EXPECT_NE(text.str().find("\nrecords repeated with the same value: 1 (each read once)\n"),
              std::string::npos);

    std::string& changed = repeated.back();
    changed[57] = changed[57] == '9' ? '8' : static_cast<char>(changed[57] + 1);
    const std::string path = dir.file("other.clk");
    writeLines(path, repeated);
    // Force settles a conflict by taking the later product. Two values within one input have no
    // later product, so both settings must be refused alike.
    for (const bool force : {false, true}) {
        try {
            convertClocks(dir.file("other"), {path}, force);
            FAIL() << "converted";
        } catch (const ToolError& e) {
            EXPECT_EQ(std::string(e.what()), path + ":" + std::to_string(repeated.size()) +
                                                 ": repeats G05 at 2021-04-28 20:00:00 of line " +
                                                 std::to_string(line) + " with another value");
        }
        EXPECT_FALSE(std::filesystem::exists(dir.file("other/ecf21553.clk")));
    }

    // A repeat stored as missing (beyond the clock bound) is still a
    // repeat with another value, whichever of the two comes first.
    const std::string valid = lines[static_cast<std::size_t>(line - 1)];
    std::string absurd = valid;
    absurd.replace(45, 19, " 0.999999999999E+06"); // the first value's 19 columns
    // Were the value beyond the bound turned into a missing sample before repeats are compared,
    // one of the two orders could pass as a first value or as a gap being filled. Both orders must
    // give the same message.
    for (const bool absurdFirst : {false, true}) {
        Lines both = lines;
        both[static_cast<std::size_t>(line - 1)] = absurdFirst ? absurd : valid;
        both.push_back(absurdFirst ? valid : absurd);
        const std::string mixed = dir.file(absurdFirst ? "absurd-first.clk" : "absurd-last.clk");
        writeLines(mixed, both);
        try {
            convertClocks(dir.file("mixed"), {mixed});
            FAIL() << "converted";
        } catch (const ToolError& e) {
            // The line reported first is the later of the two and the one it repeats comes second,
            // whichever of them holds the absurd value.
            EXPECT_EQ(std::string(e.what()), mixed + ":" + std::to_string(both.size()) +
                                                 ": repeats G05 at 2021-04-28 20:00:00 of line " +
                                                 std::to_string(line) + " with another value");
        }
    }
}

// A handle that found no file for a day reads it once it is converted.
TEST(ClockConvert, AFileConvertedAfterAHandleMissedItIsRead)
{
    TempDir dir;
    const std::string out = dir.file("out");
    // The directory exists but is empty, so what the handle runs into is a missing file and not a
    // missing path.
    std::filesystem::create_directory(out);
    SarvaneClock clocks;
    clocks.setOrbitPath(out.c_str());
    double offset = 0;
    // Asks both on an epoch and between two, so the handle has met the missing file through a
    // direct read and through interpolation before the file appears.
    for (const double after : {0.0, 15.0}) {
        EXPECT_EQ(clocks.clock('G', 5, g05At(after), offset), 0);
        EXPECT_EQ(clocks.reason(), sarvaneClockNoFile);
    }
    convertClocks(out, {realClocks});
    const std::string record =
        firstLineOf(readTextLines(realClocks), "AS G05       2021 04 28 20 00  0.000000");
    ASSERT_FALSE(record.empty());
    // The same handle, with no new setOrbitPath: a miss that it remembered for good would still
    // give sarvaneClockNoFile here.
    ASSERT_EQ(clocks.clock('G', 5, g05At(0), offset), 1);
    EXPECT_EQ(offset, std::stod(record.substr(45, 19)));
    EXPECT_EQ(clocks.clock('G', 5, g05At(15), offset), 1);
}
