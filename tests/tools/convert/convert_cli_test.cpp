// sarvane-convert as a program: exit status, messages, summary, and what
// it leaves in the output directory.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "ef18_slot.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

const std::string tool = SARVANE_CONVERT_EXE;

class ConvertCommand : public ::testing::Test {
protected:
    std::string input(const std::string& name, const SyntheticSp3& sp3)
    {
        writeLines(dir.file(name), sp3Lines(sp3));
        return dir.file(name);
    }
    std::string out() const { return dir.file("out"); }
    TempDir dir;
};

bool loads(const std::string& dir, int week, int day)
{
    Ef18Slot slot;
    slot.slotType = 4;
    slot.pathBuffer.setDirectory(dir.c_str());
    ErrorStatus status{};
    return slot.openAndLoad(week, day, 0, status) == 1;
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
    for (const std::string& args :
         {std::string(""), "--out " + out(), sp3, "--type 5 --out " + out() + " " + sp3,
          "--type x --out " + out() + " " + sp3, "--quiet --out " + out() + " " + sp3}) {
        const CommandResult r = runCommand(tool + " " + args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_NE(r.err, "") << args;
        EXPECT_EQ(r.out, "") << args;
    }
    EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(ConvertCommand, PrintsWhatItReadAndWrote)
{
    SyntheticSp3 early;
    early.satellites = {"G01", "R05", "G02"};
    SyntheticSp3 late;
    late.start += 5400;
    late.satellites = {"G01", "G02"};
    const std::string inputs = input("a.sp3", early) + " " + input("b.sp3", late);
    const std::string read = "read 2 SP3 files: 10 epochs of 900 s (2 missing, filled with flagged samples)\n"
                             "  from 2019-04-07 00:00:00 (week 2048 0 s)\n"
                             "  to   2019-04-07 02:15:00 (week 2048 8100 s)\n"
                             "satellites: 2 GPS: G01 G02\n";
    const std::string gps = "wrote 1 file of orbit type 2 to " + out() +
                            " (GPS: 2 satellites, 8 epochs):\n"
                            "  ecf20480.orb  created, 2 satellites, 10 epochs (8 from the inputs), flagged 4 "
                            "position, 4 clock\n";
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
    EXPECT_EQ(outputNames(out()), std::vector<std::string>{"ecf20480.orb"});
    EXPECT_EQ(outputNames(out() + "/R"), (std::vector<std::string>{".sarvane-system", "ecf20480.orb"}));

    // --systems G leaves GLONASS out, as converters before other systems did.
    std::filesystem::remove_all(out());
    const CommandResult g = runCommand(tool + " --type 2 --systems g --out " + out() + " " + inputs);
    EXPECT_EQ(g.exitCode, 0);
    EXPECT_EQ(g.out, read + "skipped systems: R 1 satellite (4 records)\n" + gps +
                         "flagged samples: 4 position, 4 clock, of 20 written\n");
    EXPECT_EQ(directoryNames(out()), (std::vector<std::string>{".sarvane-convert.lock", "ecf20480.orb"}));

    for (const char* bad : {"--systems X", "--systems GE", "--systems E"}) {
        const CommandResult refused = runCommand(tool + " --type 2 " + bad + " --out " + out() + " " + inputs);
        EXPECT_EQ(refused.exitCode, std::string(bad) == "--systems E" ? 1 : 2) << bad;
        EXPECT_EQ(refused.out, "") << bad;
    }
    EXPECT_EQ(runCommand(tool + " --type 2 --systems E --out " + out() + " " + inputs).err,
              "sarvane-convert: the inputs hold no Galileo satellites (--systems E)\n");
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

TEST_F(ConvertCommand, FailedWriteLeavesOnlyWholeFiles)
{
    SyntheticSp3 midnight; // 23:00 to 00:45: a file for each of two days
    midnight.start += 82800;
    midnight.epochs = 8;
    const std::string sp3 = input("a.sp3", midnight);
    std::filesystem::create_directories(dir.file("out/ecf20481.ore/blocked"));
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
    EXPECT_TRUE(loads(out(), 2048, 0));

    std::filesystem::remove_all(dir.file("out/ecf20481.ore"));
    EXPECT_EQ(runCommand(tool + " --replace --out " + out() + " " + sp3).exitCode, 0);
    EXPECT_TRUE(loads(out(), 2048, 1));
}

// A bundled day converted twice: the second run says what it found held
// twice in terms one can check (epochs, and satellites times epochs) and
// that all of it was identical and kept.
TEST_F(ConvertCommand, ADayConvertedTwiceSaysWhatTheMergeKept)
{
    const std::string day = tenDays()[0];
    ASSERT_EQ(runCommand(tool + " --out " + out() + " " + day).exitCode, 0);
    const CommandResult again = runCommand(tool + " --out " + out() + " " + day);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    std::size_t records = 0;
    for (const std::string& line : readTextLines(day))
        records += line.rfind("P", 0) == 0; // every system's
    const std::string samples = std::to_string(records);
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
    Lines lines = sp3Lines({});
    lines[0][2] = 'V';
    Lines withVelocities;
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
    const CommandResult plain = runCommand(tool + " --out " + dir.file("out2") + " " + input("p.sp3", {}));
    EXPECT_EQ(plain.out.find("velocity"), std::string::npos) << plain.out;
}
