// The converter and the query tool on an orbit directory where a file they
// read by name (a system record, a clock file, the converter's lock) is a
// FIFO or a loop of symbolic links, or where a system's directory is a
// regular file: each refuses at once, saying what is there. The tools run
// under `timeout`, so that one that waits on a FIFO fails (status 124)
// instead of hanging the test.
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>

#include "case_name.h"
#include "output_files.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string converter = SARVANE_CONVERT_EXE;
const std::string query = SARVANE_QUERY_EXE;
const std::string orbits = testDataPath("COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz");
const std::string clocks = testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz");

// A failed ASSERT_EQ returns from this function alone: the failure is recorded, but the calling
// test goes on.
void makeFifo(const std::string& path)
{
    // mkfifo fails when the name exists, so a file already there must go first; removing an absent
    // name is no error.
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

// path -> loop -> path
void makeLoop(const std::string& path)
{
    fs::remove(path);
    const fs::path p(path);
    // Both targets are bare names, resolved in the directory that holds the link:
    // E/.sarvane-system points to loop and E/loop points back to .sarvane-system, so following
    // either never reaches a file.
    fs::create_symlink("loop", p);
    fs::create_symlink(p.filename(), p.parent_path() / "loop");
}

// One way to damage a converted directory, with the exit status and the complete standard error
// expected of each tool afterwards. An empty error text demands that the tool print nothing there.
struct Case {
    std::string what;
    std::function<void(const std::string& dir)> spoil;
    int convertStatus;
    std::string convertError; // "{D}" stands for the orbit directory
    std::string queryArgs;
    int queryStatus;
    std::string queryError;
};

// googletest finds this by argument-dependent lookup and shows the name in failure messages
// instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

std::string withDir(std::string text, const std::string& dir)
{
    // The search starts again from the front after each replacement, so dir must not contain the
    // mark itself or the loop would not end.
    for (std::size_t at; (at = text.find("{D}")) != std::string::npos;)
        text.replace(at, 3, dir);
    return text;
}

class SpecialFiles : public ::testing::TestWithParam<Case> {
protected:
    // googletest builds a new fixture for each case, so one case's damage does not reach the next.
    TempDir tmp;
};

TEST_P(SpecialFiles, AreRefusedAtOnceForWhatTheyAre)
{
    const Case& c = GetParam();
    const std::string d = tmp.file("D");
    const std::string convert = "timeout 60 " + converter + " --out " + d + " " + orbits + " " + clocks;
    // The directory must be good before it is damaged; otherwise a later refusal could have
    // another cause. A failure here ends the test.
    ASSERT_EQ(runCommand(convert).exitCode, 0);
    c.spoil(d);

    // The same command again, so the damage is the only change from the run that succeeded.
    const CommandResult converted = runCommand(convert);
    EXPECT_EQ(converted.exitCode, c.convertStatus);
    EXPECT_EQ(converted.err, withDir(c.convertError, d));

    // Second 331200 of week 2155 is 3 days and 20 hours after Sunday 00:00, that is 20:00 on
    // 2021-04-28, within the converted day.
    const CommandResult asked =
        runCommand("timeout 60 " + query + " --dir " + d + " --week 2155 --sow 331200 " + c.queryArgs);
    EXPECT_EQ(asked.exitCode, c.queryStatus);
    EXPECT_EQ(asked.err, withDir(c.queryError, d));
}

// The converter refuses each case with status 1, but the query tool fails only where the damage
// hits the system record or directory of the satellite asked for. A FIFO as clock file still
// leaves position and velocity, so the status is 0 with a message, and a damaged lock file draws
// no message from the query.
INSTANTIATE_TEST_SUITE_P(
    OrbitDirectory, SpecialFiles,
    ::testing::Values(
        Case{"FifoGalileoRecord", [](const std::string& d) { makeFifo(d + "/E/.sarvane-system"); }, 1,
             "sarvane-convert: {D}/E/.sarvane-system is a FIFO, not a regular file; Galileo files are not "
             "written there\n",
             "--sat E11", 1,
             "sarvane-query: {D}/E/.sarvane-system is a FIFO, not a regular file: Galileo satellites are not "
             "answered from it\n"},
        Case{"FifoRecordOfTheDirectoryItself", [](const std::string& d) { makeFifo(d + "/.sarvane-system"); },
             1,
             "sarvane-convert: {D}/.sarvane-system is a FIFO, not a regular file; GPS files are not written "
             "there\n",
             "--sat G05", 1,
             "sarvane-query: {D}/.sarvane-system is a FIFO, not a regular file: GPS satellites are not answered "
             "from it\n"},
        Case{"RecordThatLoops", [](const std::string& d) { makeLoop(d + "/E/.sarvane-system"); }, 1,
             "sarvane-convert: {D}/E/.sarvane-system is a symbolic link that loops; Galileo files are not "
             "written there\n",
             "--sat E11", 1,
             "sarvane-query: {D}/E/.sarvane-system is a symbolic link that loops: Galileo satellites are not "
             "answered from it\n"},
        Case{"GalileoDirectoryIsARegularFile",
             [](const std::string& d) {
                 // fs::remove would throw on a directory that still holds files.
                 fs::remove_all(d + "/E");
                 writeLines(d + "/E", {"E"});
             },
             1, "sarvane-convert: {D}/E is a regular file, not a directory\n", "--sat E11", 1,
             "sarvane-query: E11 at week 2155, 331200 s is not available (no-directory): {D} holds no Galileo "
             "orbits: {D}/E is a regular file, not a directory\n"},
        Case{"FifoClockFile", [](const std::string& d) { makeFifo(d + "/ecf21553.clk"); }, 1,
             "sarvane-convert: {D}/ecf21553.clk is a FIFO, not a regular file (remove it to write the clock "
             "file there)\n",
             "--sat G05 --clock --clock-source precise", 0,
             "sarvane-query: the clock of G05 at week 2155, 331200 s is not available (clock-file-rejected): "
             "clock file rejected (ecf21553.clk); {D}/ecf21553.clk is a FIFO, not a regular file; the position "
             "and velocity are given\n"},
        Case{"FifoLockFile", [](const std::string& d) { makeFifo(d + "/" + outputLockName); }, 1,
             "sarvane-convert: {D}/.sarvane-convert.lock is a FIFO, not a regular file; the lock is a regular "
             "file: remove what is there\n",
             "--sat G05", 0, ""},
        Case{"LockFileThatLoops", [](const std::string& d) { makeLoop(d + "/" + outputLockName); }, 1,
             "sarvane-convert: {D}/.sarvane-convert.lock is a symbolic link that loops; the lock is a regular "
             "file: remove what is there\n",
             "--sat G05", 0, ""}),
    CaseNameFromWhat());

} // namespace
