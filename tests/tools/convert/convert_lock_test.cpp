// sarvane-convert as processes sharing one output directory: the lock,
// signals, and runs killed in the middle.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ef18_slot.h"
#include "output_files.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

// Starts converters as real child processes, since waiting for a lock, dying by a signal and being
// killed can be seen only from outside. Converter forks, runs the program and later reports how it
// ended; the helpers then check the directory it wrote for temporary files, for files that load,
// and for equality with a reference run. Each Converter has to be waited for once, and any signal
// has to be sent before that, because the process number stays reserved only until the child is
// collected.
const std::string tool = SARVANE_CONVERT_EXE;

// A converter run as a child process, its standard error into a file.
class Converter {
public:
    Converter(const std::vector<std::string>& args, const std::string& errFile)
    {
        std::vector<std::string> argv = {tool};
        argv.insert(argv.end(), args.begin(), args.end());
        pid = fork();
        if (pid == 0) {
            // Truncating lets successive runs share one error file, which then holds the text of
            // the last run alone.
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            const int null = open("/dev/null", O_WRONLY);
            dup2(err, 2);
            dup2(null, 1);
            // The pointers lead into the strings of argv, which must stay unchanged until execv;
            // the null pointer ends the list as execv requires.
            std::vector<char*> c;
            for (std::string& a : argv)
                c.push_back(a.data());
            c.push_back(nullptr);
            execv(tool.c_str(), c.data());
            // Reached only if execv fails. _exit skips the exit handlers and stream buffers copied
            // from the test process, which must not run twice.
            _exit(127);
        }
    }
    // A child that has ended but has not been waited for still accepts the signal without effect,
    // so a late signal leaves its exit status as it was.
    void signal(int s) const { kill(pid, s); }
    // The exit status, 128 + n for death by signal n.
    int wait() const
    {
        int status = 0;
        waitpid(pid, &status, 0);
        // SIGINT (2) gives 130 and SIGTERM (15) gives 143. A converter that catches the signal and
        // exits with that status itself looks the same here.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid = -1;
};

// The text of a file.
std::string slurp(const std::string& path)
{
    const std::vector<unsigned char> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> args(const std::string& out, const std::vector<std::string>& inputs, int type = 3)
{
    std::vector<std::string> a = {"--type", std::to_string(type), "--out", out};
    a.insert(a.end(), inputs.begin(), inputs.end());
    return a;
}

bool isTemporary(const std::string& name)
{
    // Two spellings count: the current marker and the plain .tmp- form of files left by converters
    // before the lock.
    return name.find(temporaryMarker) != std::string::npos || name.find(".tmp-") != std::string::npos;
}

std::vector<std::string> temporaries(const std::string& dir)
{
    std::vector<std::string> t;
    for (const std::string& n : directoryNames(dir))
        if (isTemporary(n))
            t.push_back(n);
    return t;
}

// Whether each file of the directory (temporaries aside) loads whole with
// the library's loader as a half-day file.
bool allLoad(const std::string& dir)
{
    for (const std::string& name : outputNames(dir)) {
        if (isTemporary(name))
            continue;
        std::FILE* f = std::fopen((dir + "/" + name).c_str(), "rb");
        Ef18Slot slot;
        slot.setSlotType(3);
        ErrorStatus status{};
        if (f == nullptr || slot.load(f, name.c_str(), ef18AnyWeek, status) != 1) {
            ADD_FAILURE() << name << " does not load";
            return false;
        }
    }
    return true;
}

bool sameFiles(const std::string& a, const std::string& b)
{
    // Once the lists of names agree, going through the files of one side is enough.
    if (outputNames(a) != outputNames(b))
        return false;
    for (const std::string& n : outputNames(a))
        if (readFileBytes(a + "/" + n) != readFileBytes(b + "/" + n))
            return false;
    return true;
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The text of a file once it is `expected`, looked at every few
// milliseconds; what it holds after two minutes otherwise. A converter
// started on a loaded machine may take seconds to reach its wait.
std::string textOnceItIs(const std::string& path, const std::string& expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    std::string text = slurp(path);
    while (text != expected && std::chrono::steady_clock::now() < deadline) {
        pause(5);
        text = slurp(path);
    }
    return text;
}

} // namespace

TEST(ConvertLock, ASecondConverterWaitsOrFailsAtOnceAndSignalsEndItsWait)
{
    TempDir dir;
    const std::string out = dir.file("out");
    const std::vector<std::string> day = {tenDays()[1]};
    auto held = std::make_unique<DirectoryLock>(out, false, std::function<void()>());

    const CommandResult r = runCommand(tool + " --no-wait --out " + out + " " + day[0]);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "sarvane-convert: " + out + ": another converter is writing into this directory (--no-wait)\n");

    const Converter waiting(args(out, day, 4), dir.file("err"));
    const Converter interrupted(args(out, day, 4), dir.file("err2"));
    const Converter terminated(args(out, day, 4), dir.file("err3"));
    // Each is told to wait before the signals, so that they end a wait.
    const std::string waitMessage = "sarvane-convert: waiting for another converter writing into " + out + "\n";
    for (const char* err : {"err", "err2", "err3"})
        EXPECT_EQ(textOnceItIs(dir.file(err), waitMessage), waitMessage) << err;
    interrupted.signal(SIGINT);
    terminated.signal(SIGTERM);
    EXPECT_EQ(interrupted.wait(), 130);
    EXPECT_EQ(terminated.wait(), 143);
    EXPECT_EQ(outputNames(out), std::vector<std::string>{});

    held.reset();
    EXPECT_EQ(waiting.wait(), 0);
    EXPECT_EQ(outputNames(out), std::vector<std::string>{"ecf20481.ore"});
}

TEST(ConvertLock, TwoConvertersStartedTogetherGiveTheFilesOfOneRun)
{
    const std::vector<std::string> days = tenDays();
    TempDir dir;
    // The reference is a single run over all days; the lambda joins their paths, each with a space
    // before it, and is called on the spot.
    const CommandResult one = runCommand(tool + " --type 3 --out " + dir.file("one") + [&] {
        std::string all;
        for (const std::string& d : days)
            all += " " + d;
        return all;
    }());
    ASSERT_EQ(one.exitCode, 0);
    // Each process gets half of the days. Either may take the lock first, and the result must be
    // the same byte for byte.
    const Converter a(args(dir.file("out"), {days.begin(), days.begin() + 5}), dir.file("err_a"));
    const Converter b(args(dir.file("out"), {days.begin() + 5, days.end()}), dir.file("err_b"));
    EXPECT_EQ(a.wait(), 0) << slurp(dir.file("err_a"));
    EXPECT_EQ(b.wait(), 0) << slurp(dir.file("err_b"));
    EXPECT_TRUE(sameFiles(dir.file("out"), dir.file("one")));
}

// SIGTERM at times spread over a conversion's run, and SIGKILL likewise:
// every file in the directory is whole at every moment; SIGTERM leaves no
// temporary file; after SIGKILL, the next run removes what was left and
// writes the files of an uninterrupted run.
TEST(ConvertLock, InterruptedAndKilledRunsLeaveWholeFilesAndTheNextRunNoDebris)
{
    const std::vector<std::string> days = tenDays();
    TempDir dir;
    const std::string one = dir.file("one");
    ASSERT_EQ(Converter(args(one, days), dir.file("err")).wait(), 0);

    int terminated = 0;
    for (int delay = 0; delay <= 60; delay += 5) {
        // A new directory for each delay makes every run do the full work, so the delays hit
        // different stages of it.
        const std::string out = dir.file("term" + std::to_string(delay));
        const Converter c(args(out, days), dir.file("err"));
        pause(delay);
        c.signal(SIGTERM);
        const int status = c.wait();
        // Status 0 is allowed because a short conversion may finish before the signal arrives.
        EXPECT_TRUE(status == 0 || status == 143) << status;
        terminated += status == 143;
        EXPECT_EQ(temporaries(out), std::vector<std::string>{}) << "SIGTERM after " << delay << " ms";
        EXPECT_TRUE(allLoad(out));
    }
    // At least one run must really have been interrupted, or the loop would have tested nothing.
    EXPECT_GT(terminated, 0);

    const std::string out = dir.file("out");
    for (int delay = 0; delay <= 60; delay += 5) {
        // Here all runs share one directory, so each starts among the files and leftovers of the
        // killed one before it.
        const Converter c(args(out, days), dir.file("err"));
        pause(delay);
        c.signal(SIGKILL);
        c.wait();
        EXPECT_TRUE(allLoad(out)) << "SIGKILL after " << delay << " ms";
    }
    // What killed converters leave, and what converters before the lock
    // left, in any case.
    writeFile(out + "/.ecf20480_12.orb" + temporaryMarker + "99999-1", {1, 2, 3});
    writeFile(out + "/.ecf20481_00.orb.tmp-123456", {1, 2, 3});
    const CommandResult again = runCommand(tool + " --type 3 --out " + out + " " + days[0]);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("removed "), std::string::npos) << again.out;
    EXPECT_EQ(temporaries(out), std::vector<std::string>{});
    // A full run over whatever the killed ones had finished must end with the same bytes as the
    // reference.
    ASSERT_EQ(Converter(args(out, days), dir.file("err")).wait(), 0);
    EXPECT_TRUE(sameFiles(out, one));
}
