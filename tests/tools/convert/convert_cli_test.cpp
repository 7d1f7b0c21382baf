// sarvane-convert as a program: exit status, messages, summary, and what
// it leaves in the output directory.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "case_name.h"
#include "ef18_slot.h"
#include "output_files.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

// Commands are built by joining this path and the arguments with blanks into one shell line; later
// tests rely on the shell for pipes and for expanding a variable. A path holding a blank would
// therefore fall apart into several arguments.
const std::string tool = SARVANE_CONVERT_EXE;

// GoogleTest constructs a new fixture for each test, so every test starts from its own temporary
// directory and no output of one test can be merged into that of another.
class ConvertCommand : public ::testing::Test {
protected:
    // Writes a synthetic SP3 file and returns its path, so that a call can stand inside the
    // command line being put together. A second call with the same name in one test would write to
    // the same path.
    std::string input(const std::string& name, const SyntheticSp3& sp3)
    {
        writeLines(dir.file(name), sp3Lines(sp3));
        return dir.file(name);
    }
    // Gives the path and does not create it: several tests check that a refused command has left
    // no such directory behind.
    std::string out() const { return dir.file("out"); }
    TempDir dir;
};

// Reads a written day file back through the library's own loader, which proves more than the
// file's name does. Slot type 4 fits the .ore files written when no --type is given, so this does
// not serve for the .orb files of --type 2. The cast is needed because braces forbid narrowing an
// int to 16 bits.
bool loads(const std::string& dir, int week, int day)
{
    Ef18Slot slot;
    slot.setSlotType(4);
    slot.pathBuffer.setDirectory(dir.c_str());
    ErrorStatus status{};
    return slot.openAndLoad({static_cast<std::uint16_t>(week), day, 0}, status) == 1;
}

} // namespace

TEST_F(ConvertCommand, HelpVersionAndBadUsage)
{
    const CommandResult help = runCommand(tool + " --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--out"), std::string::npos);
    EXPECT_NE(help.out.find("Exit status: 0 success, 1 failure, 2 bad usage."), std::string::npos);

    const CommandResult version = runCommand(tool + " --version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string(SARVANE_VERSION) + "\n");

    const std::string sp3 = input("a.sp3", {});
    // Six command lines, each wrong in one way: nothing at all, no input, no --out, a type out of
    // range, a type that is no number, and an unknown option. The first is spelled std::string
    // because the loop deduces one element type from the braces.
    for (const std::string& args :
         {std::string(""), "--out " + out(), sp3, "--type 5 --out " + out() + " " + sp3,
          "--type x --out " + out() + " " + sp3, "--quiet --out " + out() + " " + sp3}) {
        const CommandResult r = runCommand(tool + " " + args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_NE(r.err, "") << args;
        EXPECT_EQ(r.out, "") << args;
    }
    // Checked once after all six runs: bad usage has to be noticed before the output directory is
    // created.
    EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(ConvertCommand, PrintsWhatItReadAndWrote)
{
    // The two inputs leave a gap. Early has epochs at 0, 900, 1800 and 2700 s, late at 5400 to
    // 8100 s, so the span of 0 to 8100 s holds 10 epochs, of which 3600 and 4500 s are missing.
    // R05 is in the early file alone, so the GLONASS file ends at 2700 s and has no gap.
    SyntheticSp3 early;
    early.satellites = {"G01", "R05", "G02"};
    SyntheticSp3 late;
    late.start += 5400;
    late.satellites = {"G01", "G02"};
    const std::string inputs = input("a.sp3", early) + " " + input("b.sp3", late);
    const std::string read =
        "read 2 SP3 files: 10 epochs of 900 s (2 missing, flagged where a file spans them)\n"
        "  from 2019-04-07 00:00:00 (week 2048 0 s)\n"
        "  to   2019-04-07 02:15:00 (week 2048 8100 s)\n"
        "satellites: 2 GPS: G01 G02\n";
    // Kept apart because the run with --systems g must print the same GPS lines. Two satellites
    // times the two missing epochs give the 4 flagged positions and 4 flagged clocks.
    const std::string gps = "wrote 1 file of orbit type 2 to " + out() +
                            " (GPS: 2 satellites, 8 epochs):\n"
                            "  ecf20480.orb  created, 2 satellites, 10 epochs (8 from the inputs), flagged 4 "
                            "position, 4 clock\n";
    // Both streams are compared whole, so any change of wording in the summary has to be made here
    // too. The 24 samples are 2 GPS satellites times 10 epochs plus 1 GLONASS satellite times 4.
    const CommandResult r = runCommand(tool + " --type 2 --out " + out() + " " + inputs);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              read +
                  "            1 GLONASS: R05\n"
                  "skipped systems: none\n" +
                  gps + "wrote 1 file of orbit type 2 to " + out() +
                  "/R (GLONASS: 1 satellite, 4 epochs):\n"
                  "  ecf20480.orb  created, 1 satellites, 4 epochs (4 from the inputs), flagged 0 position, 0 "
                  "clock\n"
                  "flagged samples: 4 position, 4 clock, of 24 written\n");
    // GPS files lie directly in the output directory and those of another system in a subdirectory
    // named by its letter, with a .sarvane-system file beside them. The expected list names
    // neither the R directory nor the lock file.
    EXPECT_EQ(outputNames(out()), std::vector<std::string>{"ecf20480.orb"});
    EXPECT_EQ(outputNames(out() + "/R"), (std::vector<std::string>{".sarvane-system", "ecf20480.orb"}));

    // --systems G leaves GLONASS out, as converters before other systems did.
    std::filesystem::remove_all(out());
    // The letter is accepted in lower case. Without R05 the total falls from 24 samples to 20, and
    // its 4 records are reported as skipped.
    const CommandResult g = runCommand(tool + " --type 2 --systems g --out " + out() + " " + inputs);
    EXPECT_EQ(g.exitCode, 0);
    EXPECT_EQ(g.out, read + "skipped systems: R 1 satellite (4 records)\n" + gps +
                         "flagged samples: 4 position, 4 clock, of 20 written\n");
    // directoryNames is used here because it lists the lock file as well, which stays after the
    // run. The absence of R shows that no directory is made for a system left out.
    EXPECT_EQ(directoryNames(out()), (std::vector<std::string>{".sarvane-convert.lock", "ecf20480.orb"}));

    // X is no system letter and GE is not a single one, so both are bad usage (2). E is valid but
    // the inputs hold no Galileo satellite, which shows once they are read and is thus a failure
    // (1).
    for (const char* bad : {"--systems X", "--systems GE", "--systems E"}) {
        const CommandResult refused = runCommand(tool + " --type 2 " + bad + " --out " + out() + " " + inputs);
        EXPECT_EQ(refused.exitCode, std::string(bad) == "--systems E" ? 1 : 2) << bad;
        EXPECT_EQ(refused.out, "") << bad;
    }
    EXPECT_EQ(runCommand(tool + " --type 2 --systems E --out " + out() + " " + inputs).err,
              "sarvane-convert: the inputs hold no Galileo satellites (--systems E)\n");
}

TEST_F(ConvertCommand, ClockInputsHonourTheSystemsChosen)
{
    // The counts check each other: 19:30 to 20:30 every 30 s is 121 epochs, and 31 satellites
    // times 121 make 3751 records. The skipped 37 + 24 + 3 + 21 = 85 satellites times 121 make
    // 10285. The file name is that of week 2155, day 3.
    const CommandResult r = runCommand(tool + " --systems g --out " + out() + " " +
                                       testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "read 1 RINEX clock file: 3751 satellite records every 30 s (1863 receiver records skipped)\n"
              "  from 2021-04-28 19:30:00\n"
              "  to   2021-04-28 20:30:00\n"
              "satellites: 31 GPS\n"
              "skipped systems: C 37, E 24, J 3, R 21 satellites (10285 records)\n"
              "wrote 1 clock file:\n"
              "  " +
                  out() + "/ecf21553.clk  created, 31 satellites, 121 epochs, 0 missing samples\n");
    EXPECT_EQ(directoryNames(out()), (std::vector<std::string>{outputLockName, "ecf21553.clk"}));
}

TEST_F(ConvertCommand, BadInputFailsOnStandardErrorAndWritesNothing)
{
    Lines lines = sp3Lines({});
    lines[0][1] = 'x';
    writeLines(dir.file("bad.sp3"), lines);
    const CommandResult r =
        runCommand(tool + " --out " + out() + " " + input("good.sp3", {}) + " " + dir.file("bad.sp3"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "sarvane-convert: " + dir.file("bad.sp3") +
                         ":1: unknown SP3 version 'x' (versions a to d are read)\n");
    EXPECT_EQ(outputNames(out()), std::vector<std::string>{});

    const CommandResult missing = runCommand(tool + " --out " + out() + " " + dir.file("none.sp3"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find(dir.file("none.sp3") + ": cannot open"), std::string::npos);
}

// Only regular files are read, as the library reads its files: a FIFO (it
// used to wait for a writer forever), a device (/dev/urandom was read up to
// the 256 MiB bound) or a directory is refused before anything is read.
TEST_F(ConvertCommand, InputsThatAreNoRegularFilesAreRefusedBeforeReading)
{
    // The refused paths come after a good input on the command line, so the missing output
    // directory shows that the refusal precedes any writing. This loop must run before the
    // symbolic link is converted, since that run creates the directory.
    ASSERT_EQ(mkfifo(dir.file("fifo.sp3").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("dir.sp3"));
    const std::string good = input("good.sp3", {});
    std::filesystem::create_symlink(good, dir.file("link.sp3"));
    for (const auto& [path, message] : std::vector<std::pair<std::string, std::string>>{
             {dir.file("fifo.sp3"), "not a regular file (a FIFO)"},
             {"/dev/urandom", "not a regular file (a character device)"},
             {dir.file("dir.sp3"), "not a regular file (a directory)"},
         }) {
        // The timeout stops a converter that waits on the FIFO (status 124).
        const CommandResult r = runCommand("timeout 300 " + tool + " --out " + out() + " " + good + " " + path);
        EXPECT_EQ(r.exitCode, 1) << path;
        EXPECT_EQ(r.err, "sarvane-convert: " + path + ": " + message + "\n") << path;
        EXPECT_FALSE(std::filesystem::exists(out())) << path;
    }
    // A symbolic link to a regular file is read as the file.
    EXPECT_EQ(runCommand(tool + " --out " + out() + " " + dir.file("link.sp3")).exitCode, 0);
    EXPECT_TRUE(loads(out(), 2048, 0));
}

TEST_F(ConvertCommand, FailedWriteLeavesOnlyWholeFiles)
{
    // The eight epochs are 23:00, 23:15, 23:30 and 23:45 of day 0, then 00:00 to 00:45 of day 1,
    // so one run has two files to rename into place.
    SyntheticSp3 midnight; // 23:00 to 00:45: a file for each of two days
    midnight.start += 82800;
    midnight.epochs = 8;
    const std::string sp3 = input("a.sp3", midnight);
    // A directory that is not empty stands where the file of day 1 belongs. A file cannot be
    // renamed onto a directory, not even by root, so the failure does not depend on who runs the
    // test.
    std::filesystem::create_directories(dir.file("out/ecf20481.ore/blocked"));
    // Three bytes are fewer than an EF18 header, so the existing file of day 0 cannot be read back
    // for merging.
    writeFile(dir.file("out/ecf20480.ore"), {1, 2, 3});

    // Without --replace the broken file is not merged with, and stays.
    const CommandResult refused = runCommand(tool + " --out " + out() + " " + sp3);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(
        refused.err,
        "sarvane-convert: " + dir.file("out/ecf20480.ore") +
            ": the existing file cannot be read back: it is shorter than an EF18 header; --replace writes it "
            "from the inputs alone\n");

    const CommandResult r = runCommand(tool + " --replace --out " + out() + " " + sp3);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(dir.file("out/ecf20481.ore") + ": cannot rename into place"), std::string::npos)
        << r.err;
    // No temporary file is left; the file of day 0 was replaced whole.
    EXPECT_EQ(outputNames(out()), (std::vector<std::string>{"ecf20480.ore", "ecf20481.ore"}));
    // Day 0 was renamed into place before day 1 failed, and it stays: a failed run keeps the whole
    // files it has finished. The ecf20481.ore listed above is still the blocking directory.
    EXPECT_TRUE(loads(out(), 2048, 0));

    // With the obstacle gone the same command succeeds, so the failed run left nothing behind that
    // hinders the next.
    std::filesystem::remove_all(dir.file("out/ecf20481.ore"));
    EXPECT_EQ(runCommand(tool + " --replace --out " + out() + " " + sp3).exitCode, 0);
    EXPECT_TRUE(loads(out(), 2048, 1));
}

namespace {

// One system call as strace -f writes it: "PID name(arguments) = result".
struct Call {
    std::string name, arguments;
    // For openat this is the new file descriptor, which ties the later write, fsync and close
    // calls to the file; a negative number means that the call failed.
    long result = 0;
};

// Turns the log into calls in the order of its lines, so that an index serves as a point in time.
// For example "123 close(5) = 0" becomes name "close", arguments "5", result 0. Lines of another
// form, such as a signal or a process's exit, are dropped.
std::vector<Call> tracedCalls(const std::string& log)
{
    static const std::regex line(R"(^(?:\d+ +)?(\w+)\((.*)\) += (-?\d+).*$)");
    std::vector<Call> calls;
    std::istringstream in(log);
    std::string text;
    std::smatch m;
    while (std::getline(in, text))
        if (std::regex_match(text, m, line))
            calls.push_back({m[1], m[2], std::stol(m[3])});
    return calls;
}

} // namespace

// Files that survive a power cut: each temporary file is flushed to the
// disk (fsync) after its last write and before it is closed and renamed,
// and the directory is flushed after the last rename, as strace sees the
// converter's system calls.
TEST_F(ConvertCommand, FilesAreFlushedBeforeTheirRenameAndTheDirectoryAfter)
{
    if (runCommand("strace -V").exitCode != 0)
        GTEST_SKIP() << "strace is not installed (scripts/setup installs it)";
    const std::string log = dir.file("trace.log");
    // The leak checker cannot run under ptrace.
    const CommandResult r =
        runCommand("ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 strace -f -qq -o " + log +
                   " -e trace=openat,write,fsync,fdatasync,close,rename,renameat,renameat2 " + tool +
                   " --out " + out() + " " + tenDays()[0] + " " + tenDays()[1]);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ostringstream trace;
    trace << std::ifstream(log).rdbuf();
    const std::vector<Call> calls = tracedCalls(trace.str());
    // The quotes make a search match the whole path: without them the temporary file's name or the
    // output directory would also be found inside a longer path, as /t/out is in /t/out/R.
    const auto quoted = [](const std::string& path) { return "\"" + path + "\""; };
    // The descriptor is the first argument, up to the comma. For close, whose arguments are just
    // "5", find gives npos and substr returns the whole text.
    const auto fdOf = [](const Call& c) { return c.arguments.substr(0, c.arguments.find(',')); };
    std::size_t temporaries = 0, lastRename = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& open = calls[i];
        if (open.name != "openat" || open.arguments.find(temporaryMarker) == std::string::npos)
            continue;
        ++temporaries;
        // The first quoted argument of openat is the path: cut after the opening quote here, then
        // before the closing one.
        const std::string path = open.arguments.substr(open.arguments.find('"') + 1);
        const std::string temporary = path.substr(0, path.find('"'));
        const std::string fd = std::to_string(open.result);
        // Zero stands for "not seen". It cannot be a real position, because the search below
        // starts at i + 1, which is at least 1.
        std::size_t lastWrite = 0, sync = 0, closed = 0, renamed = 0;
        for (std::size_t k = i + 1; k < calls.size() && renamed == 0; ++k) {
            const Call& c = calls[k];
            // The system hands out a descriptor number again after its close, so calls on the same
            // number count for this file only until the first close is seen.
            const bool onFd = closed == 0 && fdOf(c) == fd;
            if (onFd && c.name == "write")
                lastWrite = k;
            else if (onFd && c.name == "fsync" && c.result == 0)
                sync = k;
            else if (onFd && c.name == "close")
                closed = k;
            else if (c.name.rfind("rename", 0) == 0 && c.arguments.find(quoted(temporary)) != std::string::npos)
                renamed = k;
        }
        // The positions must rise. With the open at 10, writes at 11 and 12, fsync at 13, close at
        // 14 and rename at 15 all four checks hold; a further write at 14 would put lastWrite past
        // the fsync and fail the second. A missing or failed fsync leaves sync at 0 and fails it
        // too.
        EXPECT_GT(lastWrite, i) << temporary;
        EXPECT_GT(sync, lastWrite) << temporary << ": no fsync after the last write";
        EXPECT_GT(closed, sync) << temporary;
        EXPECT_GT(renamed, sync) << temporary << ": renamed before it was flushed";
        // The latest rename of all files, not of one directory, is what the directory flushes
        // below must follow.
        lastRename = std::max(lastRename, renamed);
    }
    // Every system's files and records, in out() and its system directories.
    std::vector<std::string> directories;
    std::size_t renames = 0;
    for (const Call& c : calls)
        if (c.name.rfind("rename", 0) == 0) {
            ++renames;
            // The target is the last quoted argument of rename, renameat and renameat2 alike. The
            // text after its opening quote still carries the closing quote and perhaps flags;
            // cutting at the last slash removes them with the file name, so that
            // /t/out/ecf20480.ore gives /t/out.
            const std::string target = c.arguments.substr(c.arguments.rfind(", \"") + 3);
            const std::string dir = target.substr(0, target.rfind('/'));
            if (std::find(directories.begin(), directories.end(), dir) == directories.end())
                directories.push_back(dir);
        }
    // Equal counts mean that no temporary file was left without its rename and that nothing else
    // was renamed.
    EXPECT_EQ(temporaries, renames);
    EXPECT_GE(temporaries, 2u); // at least the two days' GPS files
    EXPECT_NE(std::find(directories.begin(), directories.end(), out()), directories.end());
    for (const std::string& directory : directories) {
        // A directory counts as flushed when it is opened after the last rename and a later fsync
        // on that descriptor succeeds. Each such opening is tried in turn until one fits.
        bool directorySynced = false;
        for (std::size_t k = lastRename + 1; k < calls.size() && !directorySynced; ++k)
            if (calls[k].name == "openat" &&
                calls[k].arguments.find(quoted(directory) + ", O_RDONLY") != std::string::npos &&
                calls[k].arguments.find("O_DIRECTORY") != std::string::npos)
                for (std::size_t j = k + 1; j < calls.size() && !directorySynced; ++j)
                    directorySynced = calls[j].name == "fsync" &&
                                      fdOf(calls[j]) == std::to_string(calls[k].result) && calls[j].result == 0;
        EXPECT_TRUE(directorySynced) << "no fsync of " << directory << " after the last rename";
    }
}

// A full disk: the message names the file that could not be written (the
// temporary one it was being written to is gone), and nothing is left.
TEST_F(ConvertCommand, AFullDiskNamesTheFileThatCouldNotBeWritten)
{
    const std::string small = dir.file("small");
    std::filesystem::create_directory(small);
    const CommandResult mount = runCommand("mount -t tmpfs -o size=16k sarvane-test " + small);
    if (mount.exitCode != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << mount.err;
    // The destructor unmounts at the end of the test body, also when an expectation has failed.
    // The body's locals are destroyed before the fixture's members, so the file system is gone
    // before the temporary directory that holds its mount point.
    struct Unmount {
        std::string path;
        ~Unmount() { runCommand("umount " + path); }
    } unmount{small};
    const CommandResult r = runCommand(tool + " --out " + small + " " + tenDays()[0]);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "sarvane-convert: " + small + "/ecf20480.ore: cannot write: No space left on device\n");
    EXPECT_EQ(outputNames(small), std::vector<std::string>{});
}

// A bundled day converted twice: the second run says what it found held
// twice in terms one can check (epochs, and satellites times epochs) and
// that all of it was identical and kept.
TEST_F(ConvertCommand, ADayConvertedTwiceSaysWhatTheMergeKept)
{
    const std::string day = tenDays()[0];
    // This run has to succeed for the second to find anything to merge with, hence ASSERT rather
    // than EXPECT.
    ASSERT_EQ(runCommand(tool + " --out " + out() + " " + day).exitCode, 0);
    const CommandResult again = runCommand(tool + " --out " + out() + " " + day);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // Taken from the input itself, so that the expected number does not come from the converter.
    // An SP3 position record starts with P, one for a satellite at an epoch; the 96 epochs are a
    // day at 900 s.
    std::size_t records = 0;
    for (const std::string& line : readTextLines(day))
        records += line.rfind("P", 0) == 0; // every system's
    const std::string samples = std::to_string(records);
    // The same number is expected as the total and as the identical samples, which together with
    // "0 differed" accounts for every sample.
    EXPECT_NE(again.out.find("\noverlaps: 96 epochs held by more than one source, " + samples +
                             " satellite samples in them: " + samples +
                             " identical in every source (kept as they were), 0 differed\n"),
              std::string::npos)
        << again.out;
}

// SP3 velocity records are read past: the summary names the inputs that
// hold them.
TEST_F(ConvertCommand, SaysThatVelocityRecordsAreNotUsed)
{
    // The third character of an SP3 file's first line tells whether it holds positions alone (P)
    // or velocities too (V).
    Lines lines = sp3Lines({});
    lines[0][2] = 'V';
    Lines withVelocities;
    // A velocity record follows its position record and repeats the satellite, so "PG01" is
    // followed by one starting "VG01". There is one for each position record, 3 satellites times 4
    // epochs, hence the 12 in the summary.
    for (const std::string& line : lines) {
        withVelocities.push_back(line);
        if (line[0] == 'P')
            withVelocities.push_back("V" + line.substr(1, 3) + sp3Fields(1234.5, -2345.6, 3456.7, 0.001));
    }
    writeLines(dir.file("v.sp3"), withVelocities);
    const CommandResult r = runCommand(tool + " --out " + out() + " " + dir.file("v.sp3"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\nvelocity records not used: 12 in " + dir.file("v.sp3") +
                         " (EF18 files hold positions and clocks; velocities are those of the interpolated "
                         "positions)\n"),
              std::string::npos)
        << r.out;
    // The counterpart: an input without such records must not bring up the message. It goes to a
    // directory of its own, so nothing of the first run is merged in.
    const CommandResult plain = runCommand(tool + " --out " + dir.file("out2") + " " + input("p.sp3", {}));
    EXPECT_EQ(plain.out.find("velocity"), std::string::npos) << plain.out;
}

namespace {

// A command line of sarvane-convert and what it converts: the words after
// an option's one value are inputs, never more of its values.
struct ArgumentCase {
    const char* what;
    std::string arguments; // DAY0 (every system) and DAY1 (GPS alone) stand for the bundled products
    // Also chooses the stream that firstLine is compared with: standard output for 0, standard
    // error otherwise.
    int exitCode;
    std::string firstLine;                           // of standard output, or of standard error on failure
    std::vector<std::string> gpsFiles, galileoFiles; // in the output and its E directory
};

class ConvertArguments : public ::testing::TestWithParam<ArgumentCase> {};

} // namespace

TEST_P(ConvertArguments, AnOptionTakesOneValueAndTheRestAreInputs)
{
    const ArgumentCase& c = GetParam();
    TempDir dir;
    std::string arguments = c.arguments;
    // Puts the real paths in place of every DAY0 and DAY1. Each round searches from the start
    // again, so the loop ends only because the paths do not contain the placeholder themselves.
    for (const auto& [name, path] :
         {std::pair<std::string, std::string>{"DAY0", tenDays()[0]}, {"DAY1", tenDays()[1]}})
        for (std::size_t at; (at = arguments.find(name)) != std::string::npos;)
            arguments.replace(at, name.size(), path);
    const CommandResult r = runCommand(tool + " --out " + dir.file("out") + " " + arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    const std::string& shown = c.exitCode == 0 ? r.out : r.err;
    // Only the first line is compared, since the rest of the summary is covered by the tests
    // above. If there is no line break, find gives npos and the whole text is taken.
    EXPECT_EQ(shown.substr(0, shown.find('\n')), c.firstLine);
    EXPECT_EQ(outputNames(dir.file("out")), c.gpsFiles);
    EXPECT_EQ(outputNames(dir.file("out/E")), c.galileoFiles);
}

// DAY0 and DAY1 together give 192 epochs for G but 96 for E, because DAY1 holds no Galileo
// satellites; that is why OptionsBetweenInputs expects a file for day 0 alone. GoogleTest appends
// the generated names to the test's name, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ConvertArguments,
    ::testing::Values(
        ArgumentCase{"SystemsThenTwoInputs",
                     "--systems G DAY0 DAY1",
                     0,
                     "read 2 SP3 files: 192 epochs of 900 s",
                     {"ecf20480.ore", "ecf20481.ore"},
                     {}},
        ArgumentCase{"SystemsSplitAtCommas",
                     "--systems G,E DAY0",
                     0,
                     "read 1 SP3 file: 96 epochs of 900 s",
                     {"ecf20480.ore"},
                     {".sarvane-system", "ecf20480.ore"}},
        ArgumentCase{"SystemsRepeated",
                     "--systems G --systems E DAY0",
                     0,
                     "read 1 SP3 file: 96 epochs of 900 s",
                     {"ecf20480.ore"},
                     {".sarvane-system", "ecf20480.ore"}},
        ArgumentCase{"SystemsWithEquals",
                     "--systems=E DAY0",
                     0,
                     "read 1 SP3 file: 96 epochs of 900 s",
                     {},
                     {".sarvane-system", "ecf20480.ore"}},
        ArgumentCase{"OptionsBetweenInputs",
                     "DAY0 --systems E --type 2 DAY1",
                     0,
                     "read 2 SP3 files: 96 epochs of 900 s",
                     {},
                     {".sarvane-system", "ecf20480.orb"}},
        // A second letter after a blank is an input, as any other word.
        ArgumentCase{"LetterAfterABlankIsAnInput",
                     "--systems G E DAY0",
                     1,
                     "sarvane-convert: E: cannot open: No such file or directory",
                     {},
                     {}},
        ArgumentCase{"BadLetter", "--systems X DAY0", 2, "--systems: not a system letter: 'X'", {}, {}}),
    CaseNameFromWhat());
// '-' reads standard input through a pipe, told by its content as a file
// is; the files written are those of the same input given by its path.
TEST_F(ConvertCommand, StandardInputIsAnInputOfEitherKind)
{
    // bzip2 data through a pipe, which the reader cannot set back to its start.
    const std::pair<std::string, std::string> pipes[] = {
        {testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz"), "gzip -dc {} | bzip2 -c"},
        {testDataPath("COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz"), "cat {}"}};
    for (const auto& [input, command] : pipes) {
        // Both directories are emptied for each pair, because a converter merges with files it
        // finds and the comparison would then cover more than this input.
        const std::string byPath = dir.file("by-path"), piped = dir.file("piped");
        std::filesystem::remove_all(byPath);
        std::filesystem::remove_all(piped);
        const CommandResult direct = runCommand(tool + " --type 2 --systems G --out " + byPath + " " + input);
        ASSERT_EQ(direct.exitCode, 0) << direct.err;
        std::string writer = command;
        // The braces mark where the input's path goes in the writing command; one pair is
        // replaced, so a command may hold them once.
        writer.replace(writer.find("{}"), 2, input);
        // The shell reports the status of a pipeline's last command, here the converter, so
        // exitCode is the converter's and not that of gzip, bzip2 or cat.
        const CommandResult r =
            runCommand(writer + " | " + tool + " --type 2 --systems G --out " + piped + " -");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(directoryNames(piped), directoryNames(byPath));
        for (const std::string& name : directoryNames(byPath)) {
            // The lock file must exist in both directories, as the lists of names show, but its
            // content is not compared.
            if (name != outputLockName) {
                EXPECT_EQ(readFileBytes(piped + "/" + name), readFileBytes(byPath + "/" + name)) << name;
            }
        }
    }
}

TEST_F(ConvertCommand, StandardInputOnceAndNamedAsSuch)
{
    // "true" writes nothing, so standard input is an empty pipe. Giving '-' twice is bad usage
    // (2), whereas the empty input of the next run is a failure (1).
    const CommandResult twice = runCommand("true | " + tool + " --out " + out() + " - -");
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_EQ(twice.err, "sarvane-convert: '-' (standard input) may be given once\n");
    const CommandResult empty = runCommand("true | " + tool + " --out " + out() + " -");
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.err, "sarvane-convert: standard input: empty file, not SP3\n");
    // A RINEX header line has its label from column 61, hence the padding to 60 characters. The
    // doubled backslash leaves \n for the shell's printf to turn into a line break.
    const CommandResult observations =
        runCommand("printf '%-60s%s\\n' '     3.04           OBSERVATION DATA    M' 'RINEX VERSION / TYPE' | " +
                   tool + " --out " + out() + " -");
    EXPECT_EQ(observations.exitCode, 1);
    EXPECT_EQ(observations.err,
              "sarvane-convert: standard input: a RINEX observation file, not an SP3 or RINEX "
              "clock file: sarvane-convert reads those\n");
    // Holds for all three runs: none of them may create the output directory before its input has
    // been accepted.
    EXPECT_FALSE(std::filesystem::exists(out()));
}
