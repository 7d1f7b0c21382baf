/*
 * Checks how EF18 file names are read and what the report says of a file's header, samples, faults
 * and loader verdict. A table of names drives the name tests. The report tests share a fixture
 * that converts three days into one weekly file, which they then report on as it is, cut, renamed
 * or copied. The reports are made by calling reportEf18File and, in one test, by running the tool,
 * whose output and exit status must agree with the function.
 */
#include "ef18_report.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "convert.h"
#include "ef18_family.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

// For a name that belongs to no family, orbitType is -1 and week, day and hour are not compared.
struct NameCase {
    const char* name;
    int orbitType; // -1: none
    int week, day, hour;
};

// gtest finds this by argument lookup and prints the case's name in failures instead of the
// struct's bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class Ef18Name : public ::testing::TestWithParam<NameCase> {};

// The last three bundled days as one weekly file, ecf2049.eph.
class InfoOnWeeklyFile : public ::testing::Test {
protected:
    // Runs before each test on a new TempDir, so a test may cut or rename the file without
    // touching another's. The three days, at 96 epochs each, give the 288 epochs the tests expect.
    void SetUp() override
    {
        const std::vector<std::string> days = tenDays();
        convertSp3ToEf18({0, dir.file("out"), {days.begin() + 7, days.end()}});
        path = dir.file("out/ecf2049.eph");
    }
    // Checks the return value, 0 for a file the loader accepts and 1 otherwise, and hands back the
    // text for the caller to search.
    std::string report(const std::string& file, int orbitType, int expectedResult)
    {
        std::ostringstream out;
        EXPECT_EQ(reportEf18File(out, file, orbitType), expectedResult);
        return out.str();
    }
    TempDir dir;
    std::string path;
};

} // namespace

TEST_P(Ef18Name, IsReadOnlyWhereTheLibraryFormsIt)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(ef18OrbitTypeOfName(c.name), c.orbitType);
    Ef18Key key;
    if (c.orbitType >= 0) {
        // Fatal, because key holds nothing worth comparing when the name was not parsed.
        ASSERT_TRUE(parseEf18FileName(c.name, c.orbitType, key));
        EXPECT_EQ(key.week, c.week);
        EXPECT_EQ(key.day, c.day);
        EXPECT_EQ(key.hour, c.hour);
    }
}

// ef18OrbitTypeOfName tries the families in their order: that holds only while
// no name is that of two families.
TEST_P(Ef18Name, IsTheNameOfOneFamilyAtMost)
{
    const NameCase& c = GetParam();
    for (const Ef18Family& family : ef18Families) {
        Ef18Key key;
        // Checked both ways: the name's own family must accept it and every other family refuse
        // it. For a case with -1 each family must refuse.
        EXPECT_EQ(parseEf18FileName(c.name, family.orbitType, key), family.orbitType == c.orbitType)
            << "type " << family.orbitType;
    }
}

// The week has at least four digits, zero-filled: ecf00050_00.orb is week 0005, day 0, hour 00. A
// fifth digit is for weeks above 9999, so ecf02048.eph is refused. The last week is 65535, which
// makes ecf655356.ore week 65535 day 6 and ecf655360.ore no name. Days end at 6, hours are 00 or
// 12, and the prefix is lower case. ecf2048.ore has four digits where a daily name needs week and
// day, five at least.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ef18Name,
    ::testing::Values(NameCase{"ecf20480.ore", 4, 2048, 0, 0}, NameCase{"ecf2048.eph", 0, 2048, 0, 0},
                      NameCase{"ecf2048.prc", 1, 2048, 0, 0}, NameCase{"ecf20483.orb", 2, 2048, 3, 0},
                      NameCase{"ecf20486_12.orb", 3, 2048, 6, 12}, NameCase{"ecf00050_00.orb", 3, 5, 0, 0},
                      NameCase{"ecf12345.eph", 0, 12345, 0, 0}, NameCase{"ecf655356.ore", 4, 65535, 6, 0},
                      NameCase{"ecf204.eph", -1, 0, 0, 0}, NameCase{"ecf20487.orb", -1, 0, 0, 0},
                      NameCase{"ecf20486_06.orb", -1, 0, 0, 0}, NameCase{"ecf655360.ore", -1, 0, 0, 0},
                      NameCase{"ecf02048.eph", -1, 0, 0, 0}, NameCase{"ECF2048.eph", -1, 0, 0, 0},
                      NameCase{"ecf2048.ore", -1, 0, 0, 0}));

TEST_F(InfoOnWeeklyFile, ShowsHeaderSatellitesEpochsFlagsAndTheLoadersVerdict)
{
    // The text is compared whole, so a change of wording or spacing in the report has to be made
    // here too. The sizes follow from the header: 32 satellites x 288 epochs = 9216 samples of 18
    // bytes, plus 792. The last epoch is 287 x 900 = 258300 s, and the 96 flagged samples of G04
    // are as many as one day's epochs.
    const std::string expected =
        "file:         " + path +
        "\n"
        "orbit type:   0 (weekly .eph files, compact encoding)\n"
        "system:       GPS (G): " +
        dir.file("out") +
        " has no .sarvane-system record\n"
        "name:         the library's name of week 2049\n"
        "size:         166680 bytes; complete: 792 + 32 x 288 x 18 = 166680\n"
        "header:\n"
        "  gpsWeek        2049\n"
        "  weekSeconds    0\n"
        "  epochInterval  900 s\n"
        "  epochCount     288\n"
        "  satCount       32\n"
        "  prnList        1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 "
        "31 32\n"
        "  start          2019-04-14 00:00:00, MJD 58587, day fraction 0\n"
        "  labels         data \"u+U  \", coordinates \"IGb08\", orbit \"FIT\", agency \"WHU \"\n"
        "satellites:   32: G01 G02 G03 G04 G05 G06 G07 G08 G09 G10 G11 G12 G13 G14 G15 G16 G17 G18 G19 G20 "
        "G21 G22 G23 G24 G25 G26 G27 G28 G29 G30 G31 G32\n"
        "epochs:       288 of 900 s\n"
        "first epoch:  GPS week 2049, 0 s = 2019-04-14 00:00:00\n"
        "last epoch:   GPS week 2049, 258300 s = 2019-04-16 23:45:00\n"
        "flagged:      96 position, 96 clock, of 9216 samples\n"
        "              G04: 96 position, 96 clock\n"
        "loader:       accepts the file (status 1: OK)\n";
    EXPECT_EQ(report(path, 0, 0), expected);
}

// A file of the Galileo directory names its satellites E..; a record that
// cannot be read is shown as such.
TEST_F(InfoOnWeeklyFile, ShowsTheSystemItsDirectoryRecords)
{
    // The first day lies in week 2048, so this adds files beside the fixture's week 2049, with the
    // Galileo ones in out/E.
    convertSp3ToEf18({0, dir.file("out"), {tenDays()[0]}});
    const std::string galileo = report(dir.file("out/E/ecf2048.eph"), 0, 0);
    EXPECT_NE(
        galileo.find("system:       Galileo (E), recorded in " + dir.file("out/E/.sarvane-system") + "\n"),
        std::string::npos)
        << galileo;
    EXPECT_NE(galileo.find("satellites:   21: E01 E02 E03 E04 E05 E07 E08 E09 E11 E12 E14 E18 E19 E21 E24 E25 "
                           "E26 E27 E30 E31 E36\n"),
              std::string::npos)
        << galileo;

    // Replaces the record with one that cannot be read. The report still returns 0: the system
    // becomes unknown, but the loader's verdict on the orbit file does not depend on it.
    std::ofstream(dir.file("out/E/.sarvane-system")) << "?\n";
    const std::string broken = report(dir.file("out/E/ecf2048.eph"), 0, 0);
    EXPECT_NE(
        broken.find("system:       unknown, " + dir.file("out/E/.sarvane-system") + ": not a system record"),
        std::string::npos)
        << broken;
}

TEST_F(InfoOnWeeklyFile, ShortFileIsRejectedWithTheLoadersMessage)
{
    // The last sample loses one byte and no longer counts: (166679 - 792) / 18 gives 9215 whole
    // samples, while the header still announces 9216.
    std::filesystem::resize_file(path, 166680 - 1);
    const std::string text = report(path, 0, 1);
    EXPECT_NE(text.find("flagged:      96 position, 96 clock, of 9215 samples read (9216 announced)\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("loader:       rejects the file (status 4: EF18 File \"" + path + "\" inconsistent)\n"),
              std::string::npos)
        << text;
}

TEST_F(InfoOnWeeklyFile, FileUnderAnotherNameIsLoadedWithoutTheWeekTest)
{
    const std::string renamed = dir.file("out/ecf2050.eph");
    std::filesystem::rename(path, renamed);
    // The content is untouched; the file is rejected because its header says week 2049 and its
    // name week 2050.
    const std::string weekTested = report(renamed, 0, 1);
    EXPECT_NE(weekTested.find("name:         the library's name of week 2050\n"), std::string::npos);
    EXPECT_NE(weekTested.find("rejects the file (status 4: EF18 File \"" + renamed + "\" inconsistent)"),
              std::string::npos);
    // Half-day files carry no week test; other names none either.
    EXPECT_NE(report(renamed, 3, 0).find("not a name the library looks for (ecfWWWWD_HH.orb)"),
              std::string::npos);
}

TEST_F(InfoOnWeeklyFile, CommandLineExitStatus)
{
    const std::string tool = SARVANE_INFO_EXE;
    const CommandResult ok = runCommand(tool + " " + path);
    EXPECT_EQ(ok.exitCode, 0);
    // The tool has to find type 0 from the name by itself and print just what the function prints.
    EXPECT_EQ(ok.out, report(path, 0, 0));
    EXPECT_EQ(ok.err, "");

    // --type overrides the type of the name: the compact weekly file is read as a wide daily one
    // and fails.
    const CommandResult asWide = runCommand(tool + " --type 4 " + path);
    EXPECT_EQ(asWide.exitCode, 1);
    EXPECT_NE(asWide.out.find("orbit type:   4 (daily .ore files, wide encoding)"), std::string::npos);

    // The name gives a type although no such file exists, so this is a failed load with status 1
    // and not a usage error.
    const CommandResult missing = runCommand(tool + " " + dir.file("out/ecf20500.ore"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("loader:       cannot open the file"), std::string::npos);

    // No such file exists here either, yet the complaint is about the name: without a type there
    // is nothing to try. Status 2 is for command lines that cannot be acted on, such as a type
    // beyond 4 or no file at all.
    const CommandResult unnamed = runCommand(tool + " " + dir.file("orbits.bin"));
    EXPECT_EQ(unnamed.exitCode, 2);
    EXPECT_EQ(unnamed.err, "sarvane-info: " + dir.file("orbits.bin") +
                               ": the name follows no orbit type's pattern; give --type\n");

    EXPECT_EQ(runCommand(tool + " --type 5 " + path).exitCode, 2);
    EXPECT_EQ(runCommand(tool).exitCode, 2);
    const CommandResult help = runCommand(tool + " --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--type"), std::string::npos);
}

// What is wrong with a file, in words, beside the loader's status.
TEST_F(InfoOnWeeklyFile, FaultsAreNamedInWords)
{
    struct Case {
        std::string name;
        // A std::function, since several of the makers capture the fixture or a size.
        std::function<void(const std::string&)> make;
        int orbitType;
        const char* fault;  // the fault line's text, "" for none
        const char* loader; // the start of the loader line
    };
    // Returns a maker that copies the fixture's file and cuts the copy to size bytes. The size is
    // captured by value because the maker runs after this call has returned.
    const auto copyCut = [this](std::uintmax_t size) {
        return [this, size](const std::string& to) {
            std::filesystem::copy_file(path, to);
            std::filesystem::resize_file(to, size);
        };
    };
    // The cut sizes are chosen around the headers: 200 is below the wide 1320 bytes, 700 below the
    // compact 792, and 166680 - 18 x 33 takes off 33 whole samples, leaving 9216 - 33 = 9183. The
    // directory and the FIFO must be told from regular files before the loader runs; opening a
    // FIFO to read would wait for a writer that never comes.
    const Case cases[] = {
        {"ecf2048.eph", [](const std::string& p) { std::ofstream{p}; }, 0, "empty",
         "loader:       rejects the file (status 4: EF18 File \""},
        {"ecf20481.ore", [](const std::string& p) { std::ofstream{p}; }, 4, "empty",
         "loader:       rejects the file (status 4: EF18 File \""},
        {"ecf20482.ore", copyCut(200), 4, "not EF18: 200 bytes, too short for the 1320-byte header",
         "loader:       rejects the file (status 4: EF18 File \""},
        {"ecf2047.eph", [](const std::string& p) { std::filesystem::create_directory(p); }, 0,
         "not a regular file (a directory)", "loader:       not run"},
        {"ecf2046.eph", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, 0,
         "not a regular file (a FIFO)", "loader:       not run"},
        {"ecf2045.eph", copyCut(700), 0, "not EF18: 700 bytes, too short for the 792-byte header",
         "loader:       rejects the file (status 4: EF18 File \""},
        {"ecf2049.eph", copyCut(166680 - 18 * 33), 0, "cut after 9183 of 9216 samples",
         "loader:       rejects the file (status 4: EF18 File \""},
        {"ecf2044.eph", [this](const std::string& p) { std::filesystem::copy_file(path, p); }, 0,
         "the header's week 2049 is not the name's week 2044",
         "loader:       rejects the file (status 4: EF18 File \""},
        // The week of the name is the loader's "any week": no week test.
        {"ecf65535.eph", [this](const std::string& p) { std::filesystem::copy_file(path, p); }, 0, "",
         "loader:       accepts the file (status 1: OK)"},
        {"igs.sp3", [](const std::string& p) { writeLines(p, readTextLines(testDataPath("igs19362.sp3.gz"))); },
         0, "not EF18: the header is not plausible (epoch interval",
         "loader:       rejects the file (status 4: EF18 File \""},
        {"ecf2049.eph", [this](const std::string& p) { std::filesystem::copy_file(path, p); }, 0, "",
         "loader:       accepts the file (status 1: OK)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case has a directory of its own, as two cases use the name ecf2049.eph and
        // copy_file throws when its target exists.
        const std::string where = dir.file("case" + std::to_string(++n));
        std::filesystem::create_directory(where);
        const std::string file = where + "/" + c.name;
        c.make(file);
        // An empty fault text stands for a file that is accepted, and so for the return value 0.
        const std::string text = report(file, c.orbitType, *c.fault == '\0' ? 0 : 1);
        const std::size_t at = text.find("fault:        ");
        if (*c.fault == '\0') {
            EXPECT_EQ(at, std::string::npos) << text;
        } else {
            ASSERT_NE(at, std::string::npos) << c.name << "\n" << text;
            // 14 is the length of the label searched for above. The comparison covers the length
            // of the expected text, so the report may go on after it, as with the implausible
            // header.
            EXPECT_EQ(text.substr(at + 14, std::strlen(c.fault)), c.fault) << text;
            // The loader's line follows the fault's.
            EXPECT_EQ(text.substr(text.find('\n', at) + 1, std::strlen(c.loader)), c.loader) << text;
        }
        EXPECT_NE(text.find(c.loader), std::string::npos) << text;
        // This is 2^64 - 1, which std::filesystem::file_size returns on error; it must not be
        // printed as if it were a size.
        EXPECT_EQ(text.find("18446744073709551615"), std::string::npos) << text;
    }
}
