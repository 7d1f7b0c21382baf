// Conversions that fail while writing, or before: every file is left as it
// was or all are written, and no directory or lock file of the failed run
// stays behind.
#include <cerrno>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "clock_convert.h"
#include "convert.h"
#include "output_files.h"
#include "temp_dir.h"
#include "tool_error.h"
#include "tool_test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string realClocks = testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz");
const std::string realOrbits = testDataPath("COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz");

// Every path under `root` (directories ending in '/') with its bytes.
std::map<std::string, std::string> treeOf(const std::string& root)
{
    std::map<std::string, std::string> tree;
    std::error_code ec;
    if (!fs::exists(root, ec))
        return tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(e.path(), root).string();
        if (e.is_directory())
            tree[name + "/"] = "";
        else {
            const std::vector<unsigned char> bytes = readFileBytes(e.path().string());
            tree[name] = std::string(bytes.begin(), bytes.end());
        }
    }
    return tree;
}

// The fault the writer is given: the `failAt`th call of `failing`, counted
// from 1, fails with ENOSPC; every call's target is noted.
WriteStep failing = WriteStep::write;
int failAt = 0;
int calls = 0;
std::vector<std::string> targets;

int injected(WriteStep step, const std::string& target)
{
    if (step != failing)
        return 0;
    targets.push_back(target);
    return ++calls == failAt ? ENOSPC : 0;
}

// The writer's fault, set for one scope.
class Fault {
public:
    Fault(WriteStep step, int nth)
    {
        failing = step;
        failAt = nth;
        calls = 0;
        targets.clear();
        setWriteFault(injected);
    }
    ~Fault() { setWriteFault(nullptr); }
    Fault(const Fault&) = delete;
    Fault& operator=(const Fault&) = delete;
};

enum class Kind { orbits, clocks, mixed };

ConvertRequest requestOf(const std::string& out, const std::vector<std::string>& inputs)
{
    ConvertRequest r(4, out, inputs);
    r.wait = false;
    return r;
}

void convert(Kind kind, const std::string& out, const std::vector<std::string>& inputs)
{
    if (kind == Kind::orbits)
        convertSp3ToEf18(requestOf(out, inputs));
    else if (kind == Kind::clocks)
        convertRinexClocks(requestOf(out, inputs));
    else
        convertInputs(requestOf(out, inputs));
}

// The real products, and their first part.
struct Inputs {
    std::vector<std::string> whole, first;
};

Inputs inputsOf(Kind kind, const TempDir& dir)
{
    Inputs inputs;
    if (kind != Kind::orbits) {
        Lines lines = readTextLines(realClocks), half;
        bool header = true;
        for (const std::string& l : lines) {
            if (header || l.compare(24, 2, "19") == 0) // of 19:30 to 20:30
                half.push_back(l);
            if (l.find("END OF HEADER") != std::string::npos)
                header = false;
        }
        writeLines(dir.file("first.clk"), half);
        inputs.whole.push_back(realClocks);
        inputs.first.push_back(dir.file("first.clk"));
    }
    if (kind != Kind::clocks) {
        const Sp3Parts parts = sp3PartsOf(readTextLines(realOrbits));
        const std::vector<Lines> morning(parts.epochs.begin(), parts.epochs.begin() + 36); // to 21:00
        writeLines(dir.file("first.sp3"), sp3Of(parts.header, morning));
        inputs.whole.insert(inputs.whole.begin(), realOrbits);
        inputs.first.insert(inputs.first.begin(), dir.file("first.sp3"));
    }
    return inputs;
}

struct FaultCase {
    const char* name;
    Kind kind;
    WriteStep step;
    bool last; // the last call of the step, else the first
    bool before; // files of the first half already there
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FailedWrite : public ::testing::TestWithParam<FaultCase> {};

// A write that fails at any file leaves every directory as it was: no
// file of another system's directory put in place, no temporary, and,
// where the run made the directories, none of them.
TEST_P(FailedWrite, LeavesTheTreeByteIdentical)
{
    const FaultCase& c = GetParam();
    TempDir dir;
    const Inputs inputs = inputsOf(c.kind, dir);
    const std::string out = dir.file("out");
    if (c.before)
        convert(c.kind, out, inputs.first);
    int steps = 1;
    if (c.last) {
        TempDir scratch;
        if (c.before)
            convert(c.kind, scratch.path(), inputs.first);
        const Fault counting(c.step, 0);
        convert(c.kind, scratch.path(), inputs.whole);
        steps = calls;
        ASSERT_GT(steps, 2);
    }
    const std::map<std::string, std::string> before = treeOf(out);
    const Fault fault(c.step, steps);
    try {
        convert(c.kind, out, inputs.whole);
        FAIL() << "no write failed";
    } catch (const ToolError& e) {
        const std::string why = c.step == WriteStep::rename ? ": cannot rename into place: No space left on device"
                                                            : ": cannot write: No space left on device";
        EXPECT_EQ(std::string(e.what()).substr(0, targets.back().size() + why.size()), targets.back() + why);
    }
    EXPECT_EQ(treeOf(out), before);
}

INSTANTIATE_TEST_SUITE_P(
    Converters, FailedWrite,
    ::testing::Values(FaultCase{"OrbitsLastWriteIntoNothing", Kind::orbits, WriteStep::write, true, false},
                      FaultCase{"OrbitsLastSyncOverFiles", Kind::orbits, WriteStep::sync, true, true},
                      FaultCase{"OrbitsFirstRename", Kind::orbits, WriteStep::rename, false, true},
                      FaultCase{"ClocksLastWriteIntoNothing", Kind::clocks, WriteStep::write, true, false},
                      FaultCase{"ClocksLastWriteOverFiles", Kind::clocks, WriteStep::write, true, true},
                      FaultCase{"ClocksLastSyncOverFiles", Kind::clocks, WriteStep::sync, true, true},
                      FaultCase{"ClocksFirstRename", Kind::clocks, WriteStep::rename, false, true},
                      FaultCase{"MixedLastWriteIntoNothing", Kind::mixed, WriteStep::write, true, false},
                      FaultCase{"MixedLastSyncOverFiles", Kind::mixed, WriteStep::sync, true, true}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A rename failing midway says which files were put in place and which
// were left as they were, and leaves them so.
TEST(FailedRename, NamesTheFilesReplacedAndThoseLeft)
{
    TempDir dir;
    const Inputs inputs = inputsOf(Kind::clocks, dir);
    const std::string out = dir.file("out");
    convert(Kind::clocks, out, inputs.first);
    const std::map<std::string, std::string> before = treeOf(out);
    std::string message;
    {
        const Fault fault(WriteStep::rename, 2);
        try {
            convert(Kind::clocks, out, inputs.whole);
        } catch (const ToolError& e) {
            message = e.what();
        }
    }
    ASSERT_EQ(targets.size(), 2u);
    TempDir whole;
    convert(Kind::clocks, whole.path(), inputs.whole);
    const std::map<std::string, std::string> after = treeOf(out), complete = treeOf(whole.path());
    std::vector<std::string> files; // those of the run, in their order of writing
    std::string left;
    for (const auto& [name, bytes] : complete)
        if (name.back() != '/' && name.find(outputLockName) == std::string::npos &&
            before.count(name) != 0 && before.at(name) != bytes)
            files.push_back(name);
    ASSERT_GT(files.size(), 2u);
    const std::string first = fs::relative(targets[0], out).string();
    for (const std::string& name : files) {
        if (name == first)
            EXPECT_EQ(after.at(name), complete.at(name)) << name;
        else
            EXPECT_EQ(after.at(name), before.at(name)) << name;
    }
    EXPECT_NE(message.find(targets[1] + ": cannot rename into place: No space left on device; put in place: " +
                           targets[0] + "; left as they were: " + targets[1] + ", "),
              std::string::npos)
        << message;
}

class BlockedSystem : public ::testing::TestWithParam<Kind> {};

// A system's directory that is a file stops the run before anything is
// written; the directories and lock files it made for the others go too.
TEST_P(BlockedSystem, LeavesNoDirectoryOrLockFile)
{
    TempDir dir;
    const std::string out = dir.file("h");
    fs::create_directory(out);
    writeLines(out + "/E", {"x"});
    const std::map<std::string, std::string> before = treeOf(out);
    try {
        convert(GetParam(), out, inputsOf(GetParam(), dir).whole);
        FAIL() << "wrote with E a file";
    } catch (const ToolError& e) {
        EXPECT_EQ(std::string(e.what()), out + "/E is a regular file, not a directory");
    }
    EXPECT_EQ(treeOf(out), before);
}

INSTANTIATE_TEST_SUITE_P(Converters, BlockedSystem, ::testing::Values(Kind::orbits, Kind::clocks, Kind::mixed));

// The orbits and clocks of one run are the files that a run of each
// writes, the new directories' system records once.
TEST(MixedRun, WritesWhatTheOrbitsAndTheClocksAloneWrite)
{
    TempDir dir;
    convert(Kind::mixed, dir.file("mixed"), {realOrbits, realClocks});
    convert(Kind::orbits, dir.file("apart"), {realOrbits});
    convert(Kind::clocks, dir.file("apart"), {realClocks});
    const std::map<std::string, std::string> mixed = treeOf(dir.file("mixed"));
    EXPECT_EQ(mixed, treeOf(dir.file("apart")));
    EXPECT_EQ(mixed.count("E/ecf21553.clk"), 1u);
    EXPECT_EQ(mixed.count("E/.sarvane-system"), 1u);
}

// A directory held by another converter stops a run that made the
// directory above it: that directory stays, as the other's lock is in it,
// and the run's own lock file goes.
TEST(BlockedSystem, KeepsTheDirectoriesThatAnotherConverterUses)
{
    TempDir dir;
    const std::string out = dir.file("fresh/out");
    const DirectoryLock galileo(out + "/E", false, std::function<void()>());
    EXPECT_THROW(convert(Kind::clocks, out, {realClocks}), ToolError);
    EXPECT_EQ(treeOf(dir.file("fresh")),
              (std::map<std::string, std::string>{
                  {"out/", ""}, {"out/E/", ""}, {std::string("out/E/") + outputLockName, ""}}));
}

// A converter waiting for a lock whose holder fails and removes the lock
// file takes the lock on the file at its path, which a third converter
// then finds held; one on the removed file would let the third in.
TEST(RemovedLockFile, IsLockedAnewByTheConverterWaitingForIt)
{
    TempDir dir;
    const std::string out = dir.file("out");
    auto failing = std::make_unique<DirectoryLock>(out, false, std::function<void()>());
    std::promise<void> waiting;
    std::future<void> waits = waiting.get_future();
    std::future<std::unique_ptr<DirectoryLock>> next = std::async(std::launch::async, [&] {
        return std::make_unique<DirectoryLock>(out, true, [&] { waiting.set_value(); });
    });
    waits.wait();
    failing->discard();
    failing.reset();
    const std::unique_ptr<DirectoryLock> holder = next.get();
    EXPECT_TRUE(holder->waited());
    EXPECT_EQ(treeOf(out), (std::map<std::string, std::string>{{outputLockName, ""}}));
    try {
        const DirectoryLock third(out, false, std::function<void()>());
        FAIL() << "two converters hold one directory";
    } catch (const ToolError& e) {
        EXPECT_EQ(std::string(e.what()), out + ": another converter is writing into this directory (--no-wait)");
    }
}

// A real file system of 80 KB, as root where tmpfs mounts: each kind of run
// fails for want of space and leaves it as it was.
TEST(FullDisk, LeavesTheFileSystemAsItWas)
{
    const std::string tool = SARVANE_CONVERT_EXE;
    TempDir dir;
    const std::string mountPoint = dir.file("small");
    fs::create_directory(mountPoint);
    const CommandResult mount = runCommand("mount -t tmpfs -o size=80k sarvane-test " + mountPoint);
    if (mount.exitCode != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << mount.err;
    struct Unmount {
        std::string path;
        ~Unmount() { runCommand("umount " + path); }
    } unmount{mountPoint};
    const std::vector<std::vector<std::string>> runs = {{realClocks}, {realOrbits}, {realOrbits, realClocks}};
    for (const std::vector<std::string>& inputs : runs) {
        std::string command = tool + " --out " + mountPoint + "/out";
        for (const std::string& i : inputs)
            command += " " + i;
        const CommandResult r = runCommand(command);
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
        EXPECT_EQ(treeOf(mountPoint), (std::map<std::string, std::string>{})) << command;
    }
}

} // namespace
