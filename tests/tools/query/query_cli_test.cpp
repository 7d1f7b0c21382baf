#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "query_fixtures.h"
#include "sarvane.h"
#include "sarvane_c.h"
#include "sarvane_version.h"
#include "satellite_id.h"
#include "strict_json.h"
#include "temp_dir.h"
#include "tool_test_support.h"
#include "topocentric.h"

using namespace query_fixtures;

namespace {

const std::string tool = SARVANE_QUERY_EXE;

CommandResult query(const std::string& arguments, const std::string& dir = twoDays())
{
    return runCommand(tool + " --dir " + dir + " " + arguments);
}

// The fields of a CSV line without quotes, empty ones included.
std::vector<std::string> csvCells(const std::string& line)
{
    std::vector<std::string> cells;
    for (std::size_t from = 0;;) {
        const std::size_t comma = line.find(',', from);
        cells.push_back(line.substr(from, comma - from));
        if (comma == std::string::npos)
            return cells;
        from = comma + 1;
    }
}

// The tool's answer to a batch given as text on its standard input.
CommandResult batch(const std::string& lines, const std::string& arguments, const std::string& dir = twoDays())
{
    static TempDir inputs;
    static int count = 0;
    const std::string file = inputs.file("batch" + std::to_string(++count) + ".csv");
    std::ofstream(file) << lines;
    return runCommand(tool + " --dir " + dir + " --batch - " + arguments + " <" + file);
}

JsonValue json(const CommandResult& r)
{
    try {
        return parseStrictJson(r.out);
    } catch (const JsonError& e) {
        ADD_FAILURE() << e.what() << " in\n" << r.out;
        return {};
    }
}

const double wettzell[3] = {4075580.4, 931853.9, 4801568.2};
const std::string wettzellText = "4075580.4,931853.9,4801568.2";

} // namespace

TEST(QueryCli, OneQueryPrintsATableRow)
{
    const CommandResult r = query("--prn 5 --week 2048 --sow 480000 --velocity --clock");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("vx"), std::string::npos);
    EXPECT_NE(r.out.find(" ok "), std::string::npos) << r.out;
}

// Standard error says what was looked for and why it failed, once: the
// note of the row, which for a missing file says what to do.
TEST(QueryCli, UnavailableQuerySaysWhyOnce)
{
    const CommandResult r = query("--prn 5 --week 2048 --sow 300000 --format json");
    EXPECT_EQ(r.exitCode, 1);
    const JsonValue rows = json(r);
    ASSERT_EQ(rows.items.size(), 1u);
    EXPECT_EQ(rows.items[0]["reason"].text, "outside-data");
    EXPECT_EQ(
        r.err,
        "sarvane-query: G05 at week 2048, 300000 s is not available (outside-data): no data at "
        "2019-04-10T11:20:00: the data of the orbit directory begin at 2019-04-12T00:00:00 (ecf20485.ore); "
        "convert with sarvane-convert --out " +
            twoDays() + " --systems G --type 4 <product of 2019-04-10>\n");
    EXPECT_EQ(r.err, "sarvane-query: G05 at week 2048, 300000 s is not available (outside-data): " +
                         rows.items[0]["note"].text + "\n");
}

TEST(QueryCli, NoteOfAnUnavailableRowNamesTheFileOfTheOrbitType)
{
    // None of these files is in the directory, which holds the daily .ore
    // files of days 5 and 6: the type to give is named.
    const std::pair<int, const char*> cases[] = {{0, "ecf2048.eph"},
                                                 {1, "ecf2048.prc"},
                                                 {2, "ecf20483.orb"},
                                                 {3, "ecf20483_00.orb"}};
    for (const auto& [type, name] : cases) {
        const CommandResult r = batch("5,2048,300000\n", "--type " + std::to_string(type) + " --format csv");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(
            r.out.find(",unavailable,,,,no-file,\"" + std::string(name) +
                       " is not in the orbit directory, which holds EF18 files of orbit type 4 (daily .ore "
                       "files, wide encoding: ecf20485.ore and ecf20486.ore) and none of orbit type " +
                       std::to_string(type) + ": give orbit type 4\"\n"),
            std::string::npos)
            << type << ": " << r.out;
    }
}

// The reason of each kind of refusal as the tool gives it, in the CSV note
// and the JSON fields, for queries that the library really refuses.
TEST(QueryCli, RefusalsCarryTheirReason)
{
    struct Case {
        std::string dir;
        std::string arguments;
        const char* reason;
    };
    const Case cases[] = {
        {root().file("none"), "--prn 5 --week 2048 --sow 480000", "no-directory"},
        {twoDays(), "--prn 5 --week 2048 --sow 300000", "outside-data"},
        {twoDays(), "--type 2 --prn 5 --week 2048 --sow 480000", "no-file"},
        {twoDays() + " --type 0", "--prn 5 --time 2019-04-12T12:00:00", "no-file"},
        {twoDays(), "--prn 33 --week 2048 --sow 480000", "prn-not-in-file"},
        {twoDays(), "--prn 5 --week 2048 --sow 597601", "near-data-edge"},
        {twoDays(), "--prn 5 --time 2019-04-12T01:59:59 --clock", "near-data-edge"},
        {flaggedDays(), "--prn 7 --week 2048 --sow " + std::to_string(flaggedEpoch + 6000.0),
         "position-flagged"},
        {flaggedDays(),
         "--prn 7 --week 2048 --sow " + std::to_string(flaggedEpoch) + " --receiver " + wettzellText +
             " --pseudorange 2.2e7",
         "position-flagged"},
        {weekly() + " --type 0", "--prn 4 --week 2049 --sow 216000", "position-flagged"},
    };
    for (const Case& c : cases) {
        const CommandResult r = query(c.arguments + " --format json", c.dir);
        EXPECT_EQ(r.exitCode, 1) << c.arguments << "\n" << r.err;
        const JsonValue rows = json(r);
        ASSERT_EQ(rows.items.size(), 1u) << c.arguments;
        EXPECT_EQ(rows.items[0]["status"].text, "unavailable") << c.arguments;
        EXPECT_EQ(rows.items[0]["reason"].text, c.reason) << c.arguments;
        EXPECT_FALSE(rows.items[0]["note"].text.empty());
        EXPECT_NE(r.err.find(std::string("(") + c.reason + "): " + rows.items[0]["note"].text),
                  std::string::npos)
            << r.err;
    }
}

TEST(QueryCli, BadUsageIsRefusedWithAMessage)
{
    struct Case {
        std::string arguments;
        std::string message;
    };
    for (
        const Case& c : {
            Case{"--prn 5 --week 2048", "a query needs --prn and the time"},
            Case{"--prn 5 --week 2048 --sow 1 --receiver " + wettzellText, "go together"},
            Case{"--prn 5 --week 2048 --sow 1 --format xml", "--format"},
            Case{"--prn 5 --week 2048 --sow nan", "--sow: not a finite number: nan"},
            Case{"--prn 5 --week 2048 --sow inf", "--sow: not a finite number: inf"},
            Case{"--prn 5 --week 2048 --sow -1e400", "--sow: not a finite number: -1e400"},
            Case{"--prn 5 --week 2048 --sow 1 --receiver 4075580.4,nan,4801568.2 --pseudorange 2e7",
                 "not a finite number: nan"},
            Case{"--prn 5 --week 2048 --sow 1 --receiver " + wettzellText + " --pseudorange -inf",
                 "not a finite number: -inf"},
            Case{"--prn 5 --week 2048 --sow 1 --lat nan --lon 1 --pseudorange 2e7", "not a finite number: nan"},
            Case{"--prn 5 --week 65536 --sow 1", "--week: Value 65536 not in range 0 to 65535"},
            Case{"--prn 0 --week 2048 --sow 1",
                 "--prn: bad satellite '0' (an id such as G05 or E11, numbers 1 to 64, or a GPS PRN 1 to 64)"},
            Case{"--prn 65 --week 2048 --sow 1",
                 "--prn: bad satellite '65' (an id such as G05 or E11, numbers 1 to 64, or a GPS PRN 1 to 64)"},
            Case{
                "--prn 257 --week 2048 --sow 1",
                "--prn: bad satellite '257' (an id such as G05 or E11, numbers 1 to 64, or a GPS PRN 1 to 64)"},
            Case{"--prn G5x --week 2048 --sow 1", "--prn: bad satellite 'G5x'"},
            Case{"--prn 5 --week 2048 --sow 1 --receiver 4075580.4,931853.9 --pseudorange 2e7",
                 "--receiver: expected X,Y,Z (three numbers, m), found 2"},
            Case{"--type 5 --prn 5 --week 2048 --sow 1", "--type: Value 5 not in range 0 to 4"},
            Case{"--type -1 --prn 5 --week 2048 --sow 1", "--type: Value -1 not in range 0 to 4"},
            Case{"--prn 5 --time 2019-04-11", "not a date and time"},
            Case{"--prn 5 --time 1980-01-05T23:59:59", "is before the GPS epoch, 1980-01-06"},
            Case{"--prn 5 --time 1980-01-06T00:00:10 --utc", ""},
            Case{"--prn 5 --time 2019-04-11T00:00:00 --week 2048", "excludes"},
            Case{"--prn 5 --week 2048 --sow 1 --utc", "--utc reads the dates"},
            Case{"--visible --week 2048 --sow 1", "--visible needs the receiver"},
            Case{"--visible --receiver " + wettzellText, "--visible needs the time"},
            Case{"--visible --receiver " + wettzellText + " --week 2048 --sow 1 --every 0 --until 2",
                 "--every: a step of 0 s; steps are at least 0.001 s, the resolution of the times written"},
            Case{"--visible --receiver " + wettzellText + " --week 2048 --sow 1 --every 1e-300 --until 2",
                 "--every: a step of 1e-300 s; steps are at least 0.001 s"},
            Case{"--visible --receiver " + wettzellText + " --week 2048 --sow 1 --every 0.0009 --until 2",
                 "--every: a step of 0.0009 s"},
            // Decimal numbers only: strtod reads 0x10 as 16.
            Case{"--visible --receiver " + wettzellText + " --week 2048 --sow 1 --every 0x10 --until 100",
                 "--every: not a finite number: 0x10"},
            Case{"--prn 5 --week 2048 --sow 0x10", "--sow: not a finite number: 0x10"},
            Case{"--prn 5 --week 2048 --sow ' 16'", "--sow: not a finite number:  16"},
            Case{"--visible --receiver " + wettzellText + " --week 2048 --sow 0 --every 1 --until 100000",
                 "--every: 100001 epochs to --until, more than the 100000 of --max-epochs: take a longer step "
                 "or an earlier --until, or raise --max-epochs"},
            Case{"--visible --receiver " + wettzellText + " --week 2048 --sow 1 --every 1 --until 1e300",
                 "--every: 1e+300 epochs to --until"},
            Case{"--visible --receiver " + wettzellText +
                     " --week 2048 --sow 1 --every 1 --until 9 --max-epochs 0",
                 "--max-epochs"},
            Case{"--visible --receiver " + wettzellText + " --week 2048 --sow 1 --max-epochs 5",
                 "--max-epochs"},
            Case{"--visible --receiver " + wettzellText + " --week 2048 --sow 1 --every 60", "--until"},
            Case{"--visible --receiver " + wettzellText + " --week 2048 --sow 1 --every 60 --until x",
                 "--until"},
            Case{"--visible --receiver " + wettzellText + " --week 2048 --sow 1 --mask 91", "--mask"},
            Case{"--visible --receiver " + wettzellText + " --week 2048 --sow 100 --every 60 --until 99",
                 "before the start"},
            // Kilometres for metres.
            Case{"--prn 5 --week 2048 --sow 1 --receiver 4075.5804,931.8539,4801.5682 --pseudorange 2e7",
                 "--receiver: the receiver 4075.5804, 931.8539, 4801.5682 lies 6.4 km from the Earth's centre, "
                 "closer than 6000 km: give X, Y, Z in metres, not kilometres"},
            Case{"--visible --receiver 4075.5804,931.8539,4801.5682 --week 2048 --sow 1", "in metres"},
        }) {
        const CommandResult r = query(c.arguments);
        if (c.message.empty()) { // accepted: 10 s UTC after the epoch is GPS 1980-01-06 00:00:10
            EXPECT_EQ(r.exitCode, 1) << c.arguments << r.err;
            continue;
        }
        EXPECT_EQ(r.exitCode, 2) << c.arguments;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.arguments;
    }
    // The orbit type is checked as the converter checks it, in the same words.
    const CommandResult convert =
        runCommand(std::string(SARVANE_CONVERT_EXE) + " --type 5 --out " + root().file("x") + " none.sp3");
    EXPECT_EQ(convert.exitCode, 2);
    EXPECT_EQ(convert.err.substr(0, convert.err.find('\n')),
              query("--type 5 --prn 5 --week 2048 --sow 1").err.substr(0, convert.err.find('\n')));

    const CommandResult missing = query("--batch /nonexistent/queries.csv");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("/nonexistent/queries.csv: cannot open"), std::string::npos);
}

// The options are declared group by group: --help lists each at the start
// of its line in the order of the groups (the query, the columns, the
// receiver, the batch, the visible run, the output), and exits 0 as
// --version does.
TEST(QueryCli, HelpListsTheOptionsInTheirOrder)
{
    const CommandResult help = runCommand(tool + " --help");
    EXPECT_EQ(help.exitCode, 0);
    std::size_t at = 0;
    for (const char* option :
         {"--dir",        "--type",      "--prn,--sat", "--week",   "--sow",          "--time",
          "--utc",        "--show-time", "--velocity",  "--clock",  "--clock-source", "--relativity",
          "--receiver",   "--lat",       "--lon",       "--height", "--pseudorange",  "--batch",
          "--block",      "--visible",   "--mask",      "--every",  "--until",        "--systems",
          "--max-epochs", "--format",    "--hex",       "--version"}) {
        const std::size_t found = help.out.find("\n  " + std::string(option) + " ", at);
        ASSERT_NE(found, std::string::npos) << option << " after byte " << at << "\n" << help.out;
        at = found;
    }
    EXPECT_NE(help.out.find("\nExit status: 0 success", at), std::string::npos) << help.out;
    const CommandResult version = runCommand(tool + " --version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string(SARVANE_VERSION_STRING) + "\n");
}

// A date in GPS time or UTC is the same query as its week and seconds.
TEST(QueryCli, DatesAreTheSameQueriesAsWeekAndSeconds)
{
    const std::string byWeek = query("--prn 5 --week 2048 --sow 561600 --hex --format csv --clock").out;
    EXPECT_NE(byWeek.find(",ok,"), std::string::npos) << byWeek;
    EXPECT_EQ(query("--prn 5 --time 2019-04-13T12:00:00 --hex --format csv --clock").out, byWeek);
    EXPECT_EQ(query("--prn 5 --time 2019-04-13T11:59:42 --utc --hex --format csv --clock").out, byWeek);
    EXPECT_EQ(batch("prn,time\n5,2019-04-13T11:59:42\n", "--utc --hex --format csv --clock").out, byWeek);

    const CommandResult shown = query("--prn 5 --time 2019-04-13T11:59:42.5 --utc --show-time --format json");
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const JsonValue row = json(shown).items.at(0);
    EXPECT_EQ(row["utc_time"].text, "2019-04-13T11:59:42.5");
    EXPECT_EQ(row["gps_sow"].text, "561600.500");
    EXPECT_EQ(
        json(query("--prn 5 --week 2048 --sow 561600 --show-time --format json")).items.at(0)["gps_time"].text,
        "2019-04-13T12:00:00");
}

TEST(QueryCli, BatchFromStandardInputWithGeometry)
{
    const CommandResult r = batch("5,2048,480000\n12,2048,480000\n",
                                  "--format csv --receiver " + wettzellText + " --pseudorange 2.2e7");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "sat,prn,gps_week,gps_sow,status,x,y,z,range,sin_elevation,elevation_deg,reason,note");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
}

// The same two days with G18's clock flagged at 2019-04-12 18:00 (week
// 2048, 496800 s): no window from 495900 s to 497700 s has its clock. The
// rows there give position and velocity with the clock empty and the
// reason; the receiver geometry, which needs the clock, is unavailable.
TEST(QueryCli, AFlaggedClockWithholdsOnlyTheClock)
{
    TempDir dir;
    Lines day = readTextLines(testDataPath("WUM0MGXFIN_20191020000_01D_15M_ORB.SP3.gz"));
    flagSp3Record(day, "*  2019  4 12 18  0", "G18", false, true);
    writeLines(dir.file("flagged.sp3"), day);
    const std::string out = dir.file("ore");
    const CommandResult converted =
        runCommand(std::string(SARVANE_CONVERT_EXE) + " --out " + out + " " + dir.file("flagged.sp3") + " " +
                   testDataPath("WUM0MGXFIN_20191030000_01D_15M_ORB.SP3.gz"));
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    const std::string tool = std::string(SARVANE_QUERY_EXE) + " --dir " + out + " --format csv ";

    const CommandResult clock = runCommand(tool + "--prn 18 --week 2048 --sow 496900 --velocity --clock");
    EXPECT_EQ(clock.exitCode, 0) << clock.err;
    EXPECT_NE(clock.out.find("\nG18,18,2048,496900.000,ok,"), std::string::npos) << clock.out;
    EXPECT_NE(clock.out.find(",,sp3,clock-flagged,the clock of G18 at 2019-04-12T18:00:00 is flagged\n"),
              std::string::npos)
        << clock.out;
    EXPECT_EQ(clock.err, "sarvane-query: the clock of G18 at week 2048, 496900 s is not available "
                         "(clock-flagged): the clock of G18 at 2019-04-12T18:00:00 is flagged; the position "
                         "and velocity are given\n");
    const CommandResult geometry = runCommand(
        tool + "--prn 18 --week 2048 --sow 496900 --receiver 4075580.4,931853.9,4801568.2 --pseudorange 2.2e7");
    EXPECT_EQ(geometry.exitCode, 1);
    EXPECT_NE(geometry.out.find(",unavailable,"), std::string::npos) << geometry.out;

    const CommandResult batch =
        runCommand("printf '18,2048,495899\\n18,2048,495900\\n18,2048,497699\\n18,2048,497700\\n' | " + tool +
                   "--batch - --clock");
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    std::istringstream rows(batch.out);
    std::string row;
    std::getline(rows, row); // the header
    for (const bool flagged : {false, true, true, false}) {
        ASSERT_TRUE(std::getline(rows, row));
        const std::vector<std::string> cells = csvCells(row);
        ASSERT_EQ(cells.size(), 12u) << row; // sat prn week sow status x y z clock clock_source reason note
        EXPECT_EQ(cells[4], "ok") << row;
        EXPECT_FALSE(cells[7].empty()) << row;
        EXPECT_EQ(cells[8].empty(), flagged) << row;
        EXPECT_EQ(cells[9], "sp3") << row;
        EXPECT_EQ(cells[10], flagged ? "clock-flagged" : "") << row;
    }
}

// Bad lines become error rows in their place; the others are answered;
// the exit status is 1. The JSON stays valid throughout.
TEST(QueryCli, BatchErrorRowsKeepTheirPlaceAndTheJsonValid)
{
    const std::string lines = "prn,week,sow\n5,2048,480000\n5,2048,nan\n33,2048,480000\nprn,2048,1\n"
                              "5,2048,-inf\n5,2019-04-12T12:00:00\n";
    for (const char* block : {"1", "2", "4096"}) {
        const CommandResult r = batch(lines, std::string("--format json --block ") + block);
        EXPECT_EQ(r.exitCode, 1) << block;
        const JsonValue rows = json(r);
        ASSERT_EQ(rows.items.size(), 6u) << r.out;
        const char* status[] = {"ok", "error", "unavailable", "error", "error", "ok"};
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(rows.items[i]["status"].text, status[i]) << i;
        EXPECT_EQ(rows.items[1]["note"].text, "standard input:3: bad seconds of week 'nan'");
        EXPECT_TRUE(rows.items[1]["gps_sow"].isNull());
        EXPECT_EQ(rows.items[2]["reason"].text, "prn-not-in-file");
        EXPECT_EQ(
            rows.items[3]["note"].text,
            "standard input:5: a repeated header line 'prn,2048,1' (a header is read only as the first line)");
        EXPECT_EQ(rows.items[4]["note"].text, "standard input:6: bad seconds of week '-inf'");
        EXPECT_EQ(rows.items[5]["gps_sow"].text, "475200.000");
    }
    EXPECT_EQ(batch("5,2048,480000\n33,2048,1\n", "--format csv").exitCode, 0);
    // No query lines at all: a valid, empty answer.
    const CommandResult none = batch("prn,week,sow\n", "--format json");
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(json(none).items.size(), 0u);
}

// The answers do not depend on how the lines are cut into blocks.
TEST(QueryCli, BlocksOfAnySizeGiveTheSameAnswers)
{
    std::string lines;
    for (int i = 0; i < 300; ++i)
        lines += std::to_string(1 + i % 34) + ",2048," + std::to_string(430000 + 997 * i) + ".25\n";
    const std::string arguments =
        "--format csv --hex --clock --receiver " + wettzellText + " --pseudorange 2.1e7";
    const CommandResult whole = batch(lines, arguments);
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(std::count(whole.out.begin(), whole.out.end(), '\n'), 301);
    for (const char* block : {"1", "7", "299"})
        EXPECT_EQ(batch(lines, arguments + " --block " + block).out, whole.out) << block;
    // A table aligned per block has the same rows, only spaced otherwise.
    EXPECT_EQ(batch(lines, "--block 1").exitCode, 0);
}

namespace {

struct Usage {
    int exitCode = -1;
    long peakKb = -1;       // peak resident memory, kilobytes
    double cpuSeconds = -1; // user and system time
    long long outputBytes = -1;
};

// Runs the tool on a batch that `feed` writes to its standard input through
// a pipe, counts the bytes of its output, and measures it as /usr/bin/time
// does (the resource usage of the finished process).
Usage measure(const std::string& arguments, const std::function<void(std::FILE*)>& feed)
{
    // Under the address sanitizer, freed blocks are held back (quarantined)
    // and would count as memory in use.
    const std::string command = "ASAN_OPTIONS=${ASAN_OPTIONS:-}:quarantine_size_mb=0 exec " + tool + " --dir " +
                                twoDays() + " --batch - " + arguments;
    int input[2], output[2];
    if (pipe(input) != 0)
        return {};
    if (pipe(output) != 0) {
        close(input[0]);
        close(input[1]);
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        for (const int fd : {input[0], input[1], output[0], output[1]})
            close(fd);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    long long outputBytes = 0;
    std::thread drain([&] {
        char buffer[65536];
        for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
            outputBytes += n;
    });
    const auto previous = std::signal(SIGPIPE, SIG_IGN); // a tool that stops early is seen in its status
    std::FILE* in = fdopen(input[1], "w");
    feed(in);
    std::fclose(in);
    std::signal(SIGPIPE, previous);
    Usage u;
    int status = 0;
    rusage usage{};
    const bool exited = wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status);
    drain.join();
    close(output[0]);
    if (!exited)
        return u;
    u.exitCode = WEXITSTATUS(status);
    u.peakKb = usage.ru_maxrss;
    u.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    u.outputBytes = outputBytes;
    return u;
}

// count good query lines.
void goodLines(std::FILE* in, int count)
{
    for (int i = 0; i < count; ++i)
        std::fprintf(in, "%d,2048,%d\n", 1 + i % 32, 432000 + 7200 + (i % 150000));
}

} // namespace

// A million lines stream through in blocks: the tool's memory does not
// grow with the input.
TEST(QueryCli, AMillionLinesDoNotGrowTheMemory)
{
    // Held whole, a million rows would take hundreds of megabytes.
    for (const char* format : {"csv", "table"}) {
        const Usage a = measure(std::string("--format ") + format, [](std::FILE* in) { goodLines(in, 10000); });
        const Usage b =
            measure(std::string("--format ") + format, [](std::FILE* in) { goodLines(in, 1000000); });
        ASSERT_EQ(a.exitCode, 0) << format;
        ASSERT_EQ(b.exitCode, 0) << format;
        EXPECT_LT(b.peakKb - a.peakKb, 16384)
            << format << ": " << a.peakKb << " kB for 10000 lines, " << b.peakKb << " kB for 1000000";
    }
}

// Hostile lines cost what a short line costs: a line is held up to a few
// kilobytes and an error row quotes only the start of what it names, so
// neither the memory, nor the output, nor a later row's cost grows with a
// line's length. (Before the bound: 10.9 s for the first case in a table,
// each of its 2000 rows padded to the width of the whole line quoted; 569
// MB for the second; each error keeping its whole line for the third.)
TEST(QueryCli, HostileLinesCostNoMoreThanShortOnes)
{
    const auto line = [](std::FILE* in, std::size_t length, char fill, const char* start = "") {
        std::fputs(start, in);
        for (std::size_t i = std::strlen(start); i < length; ++i)
            std::fputc(fill, in);
        std::fputc('\n', in);
    };
    struct Case {
        const char* what;
        const char* format;
        std::function<void(std::FILE*)> feed;
        int errors;
        // The same long lines as comments, which the tool reads as it reads
        // the hostile ones and then skips: what reading the bytes costs.
        std::function<void(std::FILE*)> sameBytesSkipped;
    };
    const Case cases[] = {
        {"a 1 MiB line, then 2000 good ones", "table",
         [&](std::FILE* in) {
             line(in, std::size_t{1} << 20, 'x', "5,2048,");
             goodLines(in, 2000);
         },
         1, [&](std::FILE* in) { line(in, std::size_t{1} << 20, 'x', "#"); }},
        {"a 10 MiB line of commas", "csv", [&](std::FILE* in) { line(in, std::size_t{10} << 20, ','); }, 1,
         [&](std::FILE* in) { line(in, std::size_t{10} << 20, ',', "#"); }},
        {"20 malformed 4 MiB lines in one block", "json",
         [&](std::FILE* in) {
             for (int i = 0; i < 20; ++i) {
                 goodLines(in, 1);
                 line(in, std::size_t{4} << 20, '7', "5,2048,");
             }
         },
         20,
         [&](std::FILE* in) {
             for (int i = 0; i < 20; ++i)
                 line(in, std::size_t{4} << 20, '7', "#");
         }},
    };
    for (const Case& c : cases) {
        const std::string arguments = std::string("--format ") + c.format;
        const Usage base = measure(arguments, [](std::FILE* in) { goodLines(in, 2000); });
        const Usage reading = measure(arguments, c.sameBytesSkipped);
        const Usage u = measure(arguments, c.feed);
        ASSERT_EQ(base.exitCode, 0) << c.what;
        ASSERT_EQ(reading.exitCode, 0) << c.what;
        EXPECT_EQ(u.exitCode, 1) << c.what; // the malformed lines are error rows
        // An error row is a few hundred bytes whatever its line's length.
        EXPECT_LT(u.outputBytes, base.outputBytes + 1024 * c.errors)
            << c.what << ": " << u.outputBytes << " bytes out, " << base.outputBytes << " for 2000 short lines";
        EXPECT_LT(u.peakKb - base.peakKb, 16384)
            << c.what << ": " << u.peakKb << " kB, " << base.peakKb << " kB for 2000 short lines";
        // The processor time, against what answering 2000 lines and reading
        // the same bytes cost in this run, with a margin for a loaded
        // machine that only a cost growing with the rows (ten times the sum
        // and more before) exceeds.
        EXPECT_LT(u.cpuSeconds, 3.0 * (base.cpuSeconds + reading.cpuSeconds) + 0.5)
            << c.what << ": " << u.cpuSeconds << " s, " << base.cpuSeconds << " s for 2000 short lines, "
            << reading.cpuSeconds << " s to read the same bytes";
    }
    // What the rows say of such lines.
    const CommandResult r = batch("5,2048," + std::string(5000, 'x') + "\n5,2048,480000\n", "--format csv");
    EXPECT_NE(r.out.find(",\"standard input:1: a line longer than 4096 bytes: '5,2048," + std::string(33, 'x') +
                         "...' of 5007 bytes\"\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("5,2048,480000.000,ok,"), std::string::npos) << r.out;
}

// Bytes of a malformed line that are no UTF-8 reach the JSON as U+FFFD:
// the output parses strictly, byte for byte, whatever the input held.
TEST(QueryCli, JsonOfAnyInputIsValidUtf8)
{
    const std::string lines = "5,2048,\xff\n\xC0\xAF,2048,1\n5,2048,480000\n5,\xED\xA0\x80,1\n"
                              "5,2048,caf\xC3\xA9\n5,2048," +
                              std::string(38, 'x') + "\xE2\x82\xAC\n5,2048," + std::string(5000, '\xE9') + "\n";
    const CommandResult r = batch(lines, "--format json");
    EXPECT_EQ(r.exitCode, 1);
    const JsonValue rows = json(r);
    ASSERT_EQ(rows.items.size(), 7u) << r.out;
    EXPECT_EQ(rows.items[0]["note"].text, "standard input:1: bad seconds of week '\xEF\xBF\xBD'");
    EXPECT_EQ(rows.items[1]["note"].text, "standard input:2: bad satellite '\xEF\xBF\xBD\xEF\xBF\xBD' (an id "
                                          "such as G05 or E11, numbers 1 to 64, or a GPS PRN 1 to 64)");
    EXPECT_EQ(rows.items[2]["status"].text, "ok");
    EXPECT_EQ(rows.items[4]["note"].text, "standard input:5: bad seconds of week 'caf\xC3\xA9'");
    // Quoted whole: the excerpt never cuts a character.
    EXPECT_EQ(rows.items[5]["note"].text,
              "standard input:6: bad seconds of week '" + std::string(38, 'x') + "...' of 41 bytes");
}

// With --block 1 each line is answered before the next is read: a caller
// can talk to the tool through a pipe, line by line.
TEST(QueryCli, BlockOfOneAnswersEachLineAsItComes)
{
    int toTool[2], fromTool[2];
    ASSERT_EQ(pipe(toTool), 0);
    ASSERT_EQ(pipe(fromTool), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toTool[0], 0);
        dup2(fromTool[1], 1);
        close(toTool[1]);
        close(fromTool[0]);
        execl(tool.c_str(), tool.c_str(), "--dir", twoDays().c_str(), "--batch", "-", "--block", "1",
              "--format", "csv", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toTool[0]);
    close(fromTool[1]);
    FILE* in = fdopen(fromTool[0], "r");
    const auto readLine = [&] {
        char answer[512];
        return std::string(fgets(answer, sizeof answer, in) != nullptr ? answer : "");
    };
    const auto ask = [&](const std::string& line) {
        EXPECT_EQ(write(toTool[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
        return readLine();
    };
    EXPECT_EQ(ask("5,2048,480000\n").substr(0, 4), "sat,"); // the header, written with the first block
    EXPECT_EQ(readLine().substr(0, 24), "G05,5,2048,480000.000,ok");
    EXPECT_EQ(ask("6,2048,480000\n").substr(0, 24), "G06,6,2048,480000.000,ok");
    EXPECT_EQ(ask("x\n").substr(0, 10), ",,,,error,");
    close(toTool[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    fclose(in);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

namespace {

struct Station {
    const char* name;
    double xyz[3];
};

// Real stations: Wettzell (Germany), Hobart (Tasmania), Kokee Park (Hawaii).
const Station stations[] = {
    {"Wettzell", {4075580.4, 931853.9, 4801568.2}},
    {"Hobart", {-3950071.7, 2522415.3, -4311638.3}},
    {"Kokee Park", {-5543838.1, -2054586.5, 2387810.0}},
};

std::string coordinates(const double xyz[3])
{
    char text[96];
    std::snprintf(text, sizeof text, "%.17g,%.17g,%.17g", xyz[0], xyz[1], xyz[2]);
    return text;
}

// Elevation and azimuth (degrees) of pos from the receiver in a local frame
// built independently of the tool: up along the gradient of the ellipsoid
// at the point below the receiver, east across the Earth's axis.
void independentLook(const double receiver[3], const double pos[3], double& azimuth, double& elevation)
{
    const double a = 6378137.0, b = a * (1.0 - 1.0 / 298.257223563);
    const Geodetic g = geodeticFromEcef(receiver);
    double foot[3];
    ecefFromGeodetic(Geodetic{g.latitude, g.longitude, 0.0}, foot);
    double up[3] = {foot[0] / (a * a), foot[1] / (a * a), foot[2] / (b * b)};
    const double upNorm = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    for (double& u : up)
        u /= upNorm;
    double east[3] = {-up[1], up[0], 0.0}; // z x up
    const double eastNorm = std::hypot(east[0], east[1]);
    east[0] /= eastNorm;
    east[1] /= eastNorm;
    const double north[3] = {up[1] * east[2] - up[2] * east[1], up[2] * east[0] - up[0] * east[2],
                             up[0] * east[1] - up[1] * east[0]};
    double d[3], e = 0.0, n = 0.0, u = 0.0;
    for (int k = 0; k < 3; ++k) {
        d[k] = pos[k] - receiver[k];
        e += d[k] * east[k];
        n += d[k] * north[k];
        u += d[k] * up[k];
    }
    elevation = std::asin(u / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])) * 180.0 / M_PI;
    azimuth = std::atan2(e, n) * 180.0 / M_PI;
    if (azimuth < 0.0)
        azimuth += 360.0;
}

double hexNumber(const JsonValue& v) { return std::strtod(v.text.c_str(), nullptr); }

} // namespace

// Every row of --visible carries the position xecf3 gives for the
// geometric range (bit for bit, as the class answers), and azimuth,
// elevation and range of that position as an independent frame gives them;
// the rows are sorted by elevation, and every satellite left out is below
// the mask.
TEST(QueryVisible, RealStationsSeeWhatTheClassAndAnIndependentFrameSay)
{
    Sarvane orbits(4);
    orbits.setOrbitPath(twoDays().c_str());
    const Gps_Time t{561600.0, 2048}; // 2019-04-13 12:00:00
    const double mask = 5.0;
    for (const Station& s : stations) {
        const CommandResult r = query("--visible --receiver " + coordinates(s.xyz) +
                                      " --time 2019-04-13T12:00:00 --mask 5 --format json --hex");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const JsonValue rows = json(r);
        ASSERT_GE(rows.items.size(), 6u) << s.name;
        std::vector<int> listed;
        double previous = 90.0;
        for (const JsonValue& row : rows.items) {
            const int prn = static_cast<int>(row["prn"].number());
            listed.push_back(prn);
            double pos[3];
            ASSERT_EQ(orbits.xsat3(prn, t, pos), 1);
            const double dx = pos[0] - s.xyz[0], dy = pos[1] - s.xyz[1], dz = pos[2] - s.xyz[2];
            const double geometric = std::sqrt(dx * dx + dy * dy + dz * dz);
            double range = 0.0, sinElevation = 0.0, ecf[3];
            ASSERT_EQ(orbits.xecf3(geometric, s.xyz, prn, t, range, sinElevation, ecf), 1);
            EXPECT_EQ(hexNumber(row["x"]), ecf[0]) << s.name << " G" << prn;
            EXPECT_EQ(hexNumber(row["y"]), ecf[1]) << s.name << " G" << prn;
            EXPECT_EQ(hexNumber(row["z"]), ecf[2]) << s.name << " G" << prn;
            double azimuth = 0.0, elevation = 0.0;
            independentLook(s.xyz, ecf, azimuth, elevation);
            EXPECT_NEAR(hexNumber(row["elevation"]), elevation, 1e-9) << s.name << " G" << prn;
            EXPECT_NEAR(std::remainder(hexNumber(row["azimuth"]) - azimuth, 360.0), 0.0, 1e-9) << s.name;
            // The library's own sine of elevation agrees to its model's accuracy.
            EXPECT_NEAR(std::asin(sinElevation) * 180.0 / M_PI, elevation, 0.01) << s.name << " G" << prn;
            const double ex = ecf[0] - s.xyz[0], ey = ecf[1] - s.xyz[1], ez = ecf[2] - s.xyz[2];
            EXPECT_EQ(hexNumber(row["range"]), std::sqrt(ex * ex + ey * ey + ez * ez));
            EXPECT_GE(hexNumber(row["elevation"]), mask);
            EXPECT_LE(hexNumber(row["elevation"]), previous);
            previous = hexNumber(row["elevation"]);
            EXPECT_TRUE(row["reason"].isNull());
        }
        for (int prn = 1; prn <= 64; ++prn) {
            double pos[3];
            if (std::find(listed.begin(), listed.end(), prn) != listed.end() || orbits.xsat3(prn, t, pos) == 0)
                continue;
            double azimuth = 0.0, elevation = 0.0;
            independentLook(s.xyz, pos, azimuth, elevation);
            EXPECT_LT(elevation, mask + 0.01) << s.name << " G" << prn << " is left out";
        }
    }
}

TEST(QueryVisible, GeodeticReceiverAndPassTables)
{
    // Wettzell by its geodetic coordinates is the same receiver as by X, Y, Z.
    double xyz[3];
    ecefFromGeodetic(Geodetic{49.144197, 12.878908, 666.0}, xyz);
    const std::string at = " --time 2019-04-13T12:00:00 --format csv --hex";
    const CommandResult byGeodetic = query("--visible --lat 49.144197 --lon 12.878908 --height 666" + at);
    ASSERT_EQ(byGeodetic.exitCode, 0) << byGeodetic.err;
    EXPECT_EQ(byGeodetic.out, query("--visible --receiver " + coordinates(xyz) + at).out);

    // A pass table: each epoch as asked on its own, one after the other.
    const CommandResult pass =
        query("--visible --receiver " + wettzellText +
              " --time 2019-04-13T12:00:00 --every 900 --until 2019-04-13T13:00:00 --mask 10"
              " --format json --show-time");
    ASSERT_EQ(pass.exitCode, 0) << pass.err;
    std::vector<JsonValue> expected;
    for (const char* time : {"12:00:00", "12:15:00", "12:30:00", "12:45:00", "13:00:00"}) {
        const JsonValue one = json(query("--visible --receiver " + wettzellText + " --time 2019-04-13T" + time +
                                         " --mask 10 --format json --show-time"));
        ASSERT_FALSE(one.items.empty()) << time;
        for (const JsonValue& row : one.items) {
            EXPECT_EQ(row["gps_time"].text, std::string("2019-04-13T") + time);
            expected.push_back(row);
        }
    }
    const JsonValue rows = json(pass);
    ASSERT_EQ(rows.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (const char* field : {"prn", "gps_sow", "azimuth", "elevation", "range", "x", "y", "z"})
            EXPECT_EQ(rows.items[i][field].text, expected[i][field].text) << i << " " << field;
    // --until as seconds of the start's week.
    EXPECT_EQ(query("--visible --receiver " + wettzellText +
                    " --week 2048 --sow 561600 --every 900 --until 565200 --mask 10 --format json --show-time")
                  .out,
              pass.out);
}

// An --every run has at most --max-epochs epochs, counted as the run steps
// through them; raising the limit lets a longer run through.
TEST(QueryVisible, EveryRunsHaveAtMostMaxEpochs)
{
    const std::string run =
        "--visible --receiver " + wettzellText +
        " --week 2048 --sow 561600 --every 0.001 --until 561600.0045 --format csv --mask 60 ";
    const CommandResult five = query(run + "--max-epochs 5");
    ASSERT_EQ(five.exitCode, 0) << five.err;
    for (const char* sow : {"561600.000,", "561600.001,", "561600.002,", "561600.003,", "561600.004,"})
        EXPECT_NE(five.out.find(std::string("12,2048,") + sow), std::string::npos) << sow << "\n" << five.out;
    EXPECT_EQ(five.out.find("561600.005"), std::string::npos);
    const CommandResult four = query(run + "--max-epochs 4");
    EXPECT_EQ(four.exitCode, 2);
    EXPECT_NE(four.err.find("--every: 5 epochs to --until, more than the 4 of --max-epochs"), std::string::npos)
        << four.err;
}

// A flagged clock: the state rows give position and velocity with the
// clock null and the reason when the clock was asked (without it, no
// reason); the receiver geometry, whose transmission time needs the clock,
// is refused with it.
TEST(QueryCli, FlaggedClocksAreWithheldWithTheirReason)
{
    const std::string near = std::to_string(flaggedEpoch + 100.0);
    const std::string geometry = " --receiver " + wettzellText + " --pseudorange 2.2e7";
    const struct {
        std::string asked;
        int exitCode;
        const char* status;
        bool reason;
    } cases[] = {
        {" --clock", 0, "ok", true},
        {" --velocity --clock", 0, "ok", true},
        {" --velocity", 0, "ok", false},
        {geometry, 1, "unavailable", true},
        {geometry + " --clock", 1, "unavailable", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const CommandResult r =
            query("--prn 5 --week 2048 --sow " + near + c.asked + " --format json", flaggedDays());
        EXPECT_EQ(r.exitCode, c.exitCode);
        const JsonValue rows = json(r);
        ASSERT_EQ(rows.items.size(), 1u);
        const JsonValue& row = rows.items[0];
        EXPECT_EQ(row["status"].text, c.status);
        if (c.reason) {
            EXPECT_EQ(row["reason"].text, "clock-flagged");
            EXPECT_EQ(row["note"].text, "the clock of G05 at 2019-04-12T12:00:00 is flagged");
        } else {
            EXPECT_TRUE(row["reason"].isNull());
        }
        if (std::string(c.status) == "ok") {
            EXPECT_FALSE(row["x"].isNull());
            if (c.asked.find("--clock") != std::string::npos) {
                EXPECT_TRUE(row["clock"].isNull());
            }
        }
    }
    EXPECT_EQ(query("--prn 5 --week 2048 --sow " + near, flaggedDays()).exitCode, 0);
}

// The relativistic term is -2 r.v / c^2 of the row's own position and
// velocity, bit for bit; a row without it has it null.
TEST(QueryCli, RelativityColumnIsTheTermOfTheRowsState)
{
    const CommandResult r = batch("5,2048,480000.5\n5,2048,1\n", "--format csv --hex --velocity --relativity");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream rows(r.out);
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row, "sat,prn,gps_week,gps_sow,status,x,y,z,vx,vy,vz,relativity,reason,note");
    std::getline(rows, row);
    const std::vector<std::string> cells = csvCells(row);
    ASSERT_EQ(cells.size(), 14u) << row;
    std::vector<double> v;
    for (std::size_t k = 5; k <= 11; ++k)
        v.push_back(std::strtod(cells[k].c_str(), nullptr));
    constexpr double c = 299792458.0;
    EXPECT_EQ(v[6], ((v[5] * v[2] + v[4] * v[1]) + v[3] * v[0]) * (-2 / (c * c))) << row;
    EXPECT_GT(std::fabs(v[6]), 1e-9); // tens of nanoseconds at most
    EXPECT_LT(std::fabs(v[6]), 1e-7);
    std::getline(rows, row);
    EXPECT_EQ(row.substr(0, 27), "G05,5,2048,0x1p+0,unavailab") << row;
    EXPECT_EQ(query("--prn 5 --week 2048 --sow 480000 --relativity --receiver " + wettzellText +
                    " --pseudorange 2.2e7")
                  .exitCode,
              2);
}

// A satellite whose clock is flagged is still listed by --visible, from its
// xsat3 position at the reception time, with the reason.
TEST(QueryVisible, AFlaggedClockIsListedFromTheReceptionTimePosition)
{
    Sarvane orbits(4);
    orbits.setOrbitPath(flaggedDays().c_str());
    const Gps_Time t{flaggedEpoch + 100.0, 2048};
    double pos[3];
    ASSERT_EQ(orbits.xsat3(5, t, pos), 1);
    // A receiver on the ground below G05.
    const double scale = 6371000.0 / std::sqrt(pos[0] * pos[0] + pos[1] * pos[1] + pos[2] * pos[2]);
    const double receiver[3] = {pos[0] * scale, pos[1] * scale, pos[2] * scale};
    const CommandResult r = query("--visible --receiver " + coordinates(receiver) + " --week 2048 --sow " +
                                      std::to_string(t.seconds) + " --format json --hex",
                                  flaggedDays());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const JsonValue rows = json(r);
    ASSERT_FALSE(rows.items.empty());
    const JsonValue& top = rows.items[0];
    EXPECT_EQ(top["prn"].number(), 5);
    EXPECT_EQ(top["reason"].text, "clock-flagged");
    EXPECT_EQ(top["note"].text,
              "position at reception time: the clock of G05 at 2019-04-12T12:00:00 is flagged");
    EXPECT_EQ(hexNumber(top["x"]), pos[0]);
    EXPECT_EQ(hexNumber(top["y"]), pos[1]);
    EXPECT_EQ(hexNumber(top["z"]), pos[2]);
    EXPECT_GT(hexNumber(top["elevation"]), 89.0);
    for (std::size_t i = 1; i < rows.items.size(); ++i)
        EXPECT_TRUE(rows.items[i]["reason"].isNull()) << i;
}

// No satellite could be evaluated: that is no data, not an empty sky. The
// epoch gets an unavailable row with the reason, standard error says why,
// and the exit status is 1; an evaluated sky with nothing above the mask
// is an empty list, exit 0.
TEST(QueryVisible, AnEmptySkyWithoutDataSaysWhy)
{
    struct Case {
        std::string dir;
        std::string time;
        const char* reason; // null: the sky was evaluated
    };
    const Case cases[] = {
        {root().file("none"), "2019-04-12T12:00:00", "no-directory"},
        {sp3Only(), "2019-04-12T12:00:00", "no-file"},
        {twoDays(), "2019-04-10T12:00:00", "outside-data"},
        {twoDays(), "2019-04-13T23:00:00", "near-data-edge"},
        {twoDays(), "2019-04-13T12:00:00 --mask 89.9", nullptr},
    };
    for (const Case& c : cases) {
        const CommandResult r =
            query("--visible --receiver " + wettzellText + " --time " + c.time + " --format json", c.dir);
        const JsonValue rows = json(r);
        if (c.reason == nullptr) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(rows.items.size(), 0u) << r.out;
            EXPECT_EQ(r.err, "");
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << c.reason;
        ASSERT_EQ(rows.items.size(), 1u) << r.out;
        const JsonValue& row = rows.items[0];
        EXPECT_EQ(row["status"].text, "unavailable");
        EXPECT_TRUE(row["prn"].isNull());
        EXPECT_TRUE(row["elevation"].isNull());
        EXPECT_EQ(row["reason"].text, c.reason);
        EXPECT_NE(r.err.find(std::string("no satellite is available at week 2048, ")), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(std::string("(") + c.reason + "): " + row["note"].text), std::string::npos)
            << r.err;
    }

    // A pass into the end of the data: each epoch without data has its row.
    const CommandResult pass = query("--visible --receiver " + wettzellText +
                                     " --time 2019-04-13T20:00:00 --every 3600 --until 2019-04-14T00:00:00"
                                     " --mask 10 --format json --show-time");
    EXPECT_EQ(pass.exitCode, 1);
    std::map<std::string, std::vector<std::string>> byTime;
    for (const JsonValue& row : json(pass).items)
        byTime[row["gps_time"].text].push_back(row["status"].text + " " +
                                               (row["reason"].isNull() ? "" : row["reason"].text));
    ASSERT_EQ(byTime.size(), 5u) << pass.out;
    for (const char* time : {"2019-04-13T20:00:00", "2019-04-13T21:00:00"}) {
        EXPECT_GT(byTime[time].size(), 3u) << time;
        EXPECT_EQ(byTime[time][0], "ok ") << time;
    }
    for (const char* time : {"2019-04-13T22:00:00", "2019-04-13T23:00:00"})
        EXPECT_EQ(byTime[time], std::vector<std::string>{"unavailable near-data-edge"}) << time;
    EXPECT_EQ(byTime["2019-04-14T00:00:00"], std::vector<std::string>{"unavailable outside-data"});
    EXPECT_NE(pass.err.find("(3 of 5 epochs without data)"), std::string::npos) << pass.err;
}

// A bare number is GPS: a directory that records another system is refused
// for it, never answered with the other system's satellite of that number.
TEST(QueryCli, ADirectoryOfAnotherSystemIsRefused)
{
    const std::string galileo = everySystem() + "/E";
    const std::string refusal = galileo + " holds Galileo files (its .sarvane-system records "
                                          "Galileo), not GPS files: GPS satellites are not "
                                          "answered from it";
    for (const std::string& arguments :
         {std::string("--prn 11 --week 2048 --sow 43200"),
          "--visible --systems G --receiver " + wettzellText + " --week 2048 --sow 43200"}) {
        const CommandResult r = query(arguments, galileo);
        EXPECT_EQ(r.exitCode, 1) << arguments;
        EXPECT_EQ(r.err, "sarvane-query: " + refusal + "\n") << arguments;
        EXPECT_EQ(r.out, "") << arguments;
    }
    // In a batch the GPS line is an error row, the Galileo line is answered
    // from that directory itself.
    const CommandResult r = batch("11,2048,43200\nE11,2048,43200\n", "--format json", galileo);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const JsonValue rows = json(r);
    ASSERT_EQ(rows.items.size(), 2u) << r.out;
    EXPECT_EQ(rows.items[0]["status"].text, "error");
    EXPECT_EQ(rows.items[0]["note"].text, refusal);
    EXPECT_EQ(rows.items[1]["sat"].text, "E11");
    EXPECT_EQ(rows.items[1]["status"].text, "ok") << r.out;
    const CommandResult gps = query("--prn 11 --week 2048 --sow 43200", everySystem());
    EXPECT_EQ(gps.exitCode, 0) << gps.err;
}

// What people type is the same query as its plain form: satellite ids,
// ISO times with Z (UTC), a receiver with blanks; the header names the
// time scale of week and seconds.
TEST(QueryCli, TypedInputsAreTheSameQueries)
{
    const std::string geometry = " --pseudorange 2.2e7 --hex --format csv --clock";
    const CommandResult plain = query("--prn 5 --week 2048 --sow 561600 --receiver " + wettzellText + geometry);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')),
              "sat,prn,gps_week,gps_sow,status,x,y,z,clock,clock_source,range,sin_elevation,reason,note");
    for (const std::string& typed : {
             std::string("--prn G05 --week 2048 --sow 561600 --receiver " + wettzellText),
             std::string("--prn g5 --time 2019-04-13T11:59:42Z --receiver " + wettzellText),
             std::string("--prn ' G05' --week 2048 --sow 561600 --receiver " + wettzellText),
             std::string("--prn 5 --time 2019-04-13T11:59:42Z --utc --receiver " + wettzellText),
             std::string("--prn G05 --time 2019-04-13T12:00:00 --receiver '4075580.4 931853.9 4801568.2'"),
             std::string("--prn G05 --time 2019-04-13T12:00:00 --receiver 4075580.4 931853.9 4801568.2"),
             std::string("--prn G05 --time 2019-04-13T12:00:00 --receiver '4075580.4, 931853.9, 4801568.2'"),
         })
        EXPECT_EQ(query(typed + geometry).out, plain.out) << typed;
    const std::string lines =
        "prn,time\nG05,2019-04-13T11:59:42Z\n5,2019-04-13T12:00:00\n g05 ,2019-04-13T12:00:00\n";
    const CommandResult fromBatch = batch(lines, "--receiver " + wettzellText + geometry);
    ASSERT_EQ(fromBatch.exitCode, 0) << fromBatch.err;
    const std::string row = plain.out.substr(plain.out.find('\n') + 1);
    EXPECT_EQ(fromBatch.out, plain.out + row + row);
    // --until takes the mark too.
    const std::string pass =
        "--visible --receiver " + wettzellText + " --mask 60 --format csv --time 2019-04-13T12:00:00";
    EXPECT_EQ(query(pass + " --every 600 --until 2019-04-13T12:29:42Z").out,
              query(pass + " --every 600 --until 2019-04-13T12:30:00").out);
}

// Satellites of every system in one batch, each answered bit for bit as
// the class answers it on its system's directory (E11: satellite 11 of
// DIR/E), with its id; the range of a satellite of another system than GPS
// is the corrected distance, without the library's 0.886 m of GPS
// satellites 1 to 37.
TEST(QueryMultiGnss, EachSystemIsItsOwnDirectorysEngine)
{
    const Gps_Time t{43200.5, 2048}; // 2019-04-07 12:00:00.5, of the first Wuhan day
    const std::vector<SatelliteId> satellites = {{'G', 5}, {'E', 11}, {'C', 19}, {'R', 3},
                                                 {'J', 1}, {'E', 36}, {'G', 11}};
    std::string lines;
    for (const SatelliteId& id : satellites)
        lines += (id.system == 'G' && id.number == 11 ? "11" : id.text()) + ",2048,43200.5\n";
    const CommandResult state = batch(lines, "--format json --hex --velocity --clock", everySystem());
    ASSERT_EQ(state.exitCode, 0) << state.err;
    const JsonValue stateRows = json(state);
    const double pr = 2.3e7;
    const CommandResult geometry =
        batch(lines, "--format json --hex --receiver " + wettzellText + " --pseudorange 2.3e7", everySystem());
    ASSERT_EQ(geometry.exitCode, 0) << geometry.err;
    const JsonValue geometryRows = json(geometry);
    ASSERT_EQ(stateRows.items.size(), satellites.size()) << state.out;
    ASSERT_EQ(geometryRows.items.size(), satellites.size()) << geometry.out;
    for (std::size_t i = 0; i < satellites.size(); ++i) {
        const SatelliteId& id = satellites[i];
        Sarvane orbits(4);
        orbits.setOrbitPath(systemDirectory(everySystem(), id.system).c_str());
        double s[7];
        ASSERT_EQ(orbits.xsat7(id.number, t, s), 1) << id.text();
        const JsonValue& row = stateRows.items[i];
        EXPECT_EQ(row["sat"].text, id.text());
        EXPECT_EQ(row["prn"].number(), id.number);
        const char* names[] = {"x", "y", "z", "vx", "vy", "vz", "clock"};
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(hexNumber(row[names[k]]), s[k]) << id.text() << ' ' << names[k];
        double range = 0.0, sinElevation = 0.0, ecf[3];
        ASSERT_EQ(orbits.xecf3(pr, wettzell, id.number, t, range, sinElevation, ecf), 1) << id.text();
        const JsonValue& g = geometryRows.items[i];
        EXPECT_EQ(g["sat"].text, id.text());
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(hexNumber(g[names[k]]), ecf[k]) << id.text();
        EXPECT_EQ(hexNumber(g["sin_elevation"]), sinElevation) << id.text();
        const bool reduced = id.system != 'G' && id.number <= 37;
        EXPECT_EQ(hexNumber(g["range"]), reduced ? range + 0.886 : range) << id.text();
    }
    // --sat is --prn's other name; the single query is the batch's row.
    const CommandResult one = query("--sat E11 --week 2048 --sow 43200.5 --format json --hex", everySystem());
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(hexNumber(json(one).items[0]["x"]), hexNumber(stateRows.items[1]["x"]));
}

// A system that the directory does not hold, or a satellite its directory
// does not list, is refused with its reason, never answered; a missing
// system's rows do not stop the others.
TEST(QueryMultiGnss, WhatADirectoryDoesNotHoldIsRefused)
{
    const CommandResult r =
        batch("I05,2048,43200\nE11,2048,43200\nE06,2048,43200\n", "--format json", everySystem());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const JsonValue rows = json(r);
    ASSERT_EQ(rows.items.size(), 3u) << r.out;
    EXPECT_EQ(rows.items[0]["status"].text, "unavailable");
    EXPECT_EQ(rows.items[0]["reason"].text, "no-directory");
    EXPECT_EQ(rows.items[0]["note"].text, everySystem() + " holds no NavIC orbits: " + everySystem() +
                                              "/I does not exist; convert with sarvane-convert --out " +
                                              everySystem() + " --systems I --type 4 <product of 2019-04-07>");
    EXPECT_EQ(rows.items[1]["status"].text, "ok");
    EXPECT_EQ(rows.items[2]["status"].text, "unavailable");
    EXPECT_EQ(rows.items[2]["reason"].text, "prn-not-in-file");
    EXPECT_EQ(rows.items[2]["note"].text, "ecf20480.ore does not list E06") << r.out;
    // A GPS-only directory: a single query of another system exits 1.
    const CommandResult single = query("--prn E11 --week 2048 --sow 43200", twoDays());
    EXPECT_EQ(single.exitCode, 1);
    EXPECT_NE(single.out.find("no-directory"), std::string::npos) << single.out;
    EXPECT_NE(single.err.find("E11 at week 2048, 43200 s is not available (no-directory): " + twoDays() +
                              " holds no Galileo orbits"),
              std::string::npos)
        << single.err;
}

// --visible lists every system under the directory, merged by elevation:
// the rows of each system as --systems gives it alone; a system chosen
// that the directory does not hold has its row with the reason, and fails
// the run, while by default only an epoch without any data does.
TEST(QueryMultiGnss, VisibleListsEverySystemByElevation)
{
    const std::string at = " --lat 30.5 --lon 114.3 --time 2019-04-07T12:00:00 --format csv --hex";
    const auto rowsOf = [&](const std::string& arguments, const std::string& dir, int exitCode) {
        const CommandResult r = query("--visible" + at + arguments, dir);
        EXPECT_EQ(r.exitCode, exitCode) << arguments << r.err;
        std::istringstream lines(r.out);
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(line, "sat,prn,gps_week,gps_sow,status,azimuth,elevation,range,x,y,z,reason,note");
        std::vector<std::vector<std::string>> rows;
        while (std::getline(lines, line))
            rows.push_back(csvCells(line));
        return rows;
    };
    const auto all = rowsOf("", everySystem(), 0);
    std::map<char, std::vector<std::vector<std::string>>> bySystem;
    double previous = 90.0;
    for (const auto& row : all) {
        ASSERT_EQ(row[4], "ok");
        const double elevation = std::strtod(row[6].c_str(), nullptr);
        EXPECT_LE(elevation, previous);
        previous = elevation;
        bySystem[row[0][0]].push_back(row);
    }
    EXPECT_EQ(bySystem.size(), 5u); // G, R, E, C and J
    for (const auto& [system, rows] : bySystem)
        EXPECT_EQ(rowsOf(std::string(" --systems ") + system, everySystem(), 0), rows) << system;
    // A GPS-only directory, asked for Galileo too.
    const auto some = rowsOf(" --systems G,E", twoDays(), 1);
    ASSERT_FALSE(some.empty());
    EXPECT_EQ(some.back()[0], "E");
    EXPECT_EQ(some.back()[4], "unavailable");
    EXPECT_EQ(some.back()[11], "no-directory");
    const CommandResult bad = query("--visible --systems x" + at, twoDays());
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("not a system letter: 'x'"), std::string::npos) << bad.err;
    // Letters split at commas or the option repeated; each occurrence takes
    // one word, so a letter after a blank is a word the tool does not take.
    const auto galileoAndGps = rowsOf(" --systems E,G", everySystem(), 0);
    EXPECT_EQ(galileoAndGps.size(), bySystem['G'].size() + bySystem['E'].size());
    EXPECT_EQ(rowsOf(" --systems E --systems G", everySystem(), 0), galileoAndGps);
    const CommandResult blank = query("--visible" + at + " --systems E G", everySystem());
    EXPECT_EQ(blank.exitCode, 2);
    EXPECT_EQ(blank.err, "The following argument was not expected: G\nRun with --help for more information.\n");
}

// Without --systems a visible run lists what can be served and names each
// system there that cannot (E/ holding GPS files) in a note, exit 0; when
// nothing can be served the notes say why and the status is 1.
TEST(QueryMultiGnss, VisibleNamesTheSystemsThatCannotBeServed)
{
    const std::string at = " --lat 30.5 --lon 114.3 --time 2019-04-07T12:00:00 --format csv --hex";
    TempDir dir;
    const std::string root = dir.file("orbits");
    std::filesystem::create_directories(root + "/E");
    for (const auto& e : std::filesystem::directory_iterator(everySystem()))
        if (e.is_regular_file() && e.path().extension() == ".ore")
            for (const std::string& to : {root, root + "/E"})
                std::filesystem::copy_file(e.path(), to + "/" + e.path().filename().string());
    const CommandResult gps = query("--visible --systems G" + at, everySystem());
    ASSERT_EQ(gps.exitCode, 0) << gps.err;
    const CommandResult r = query("--visible" + at, root);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "sarvane-query: " + root +
                         "/E holds GPS files (orbit or clock files without a .sarvane-system record, which are "
                         "GPS files), not Galileo files: Galileo satellites are not answered from it\n");
    EXPECT_EQ(r.out, gps.out);

    std::ofstream(root + "/.sarvane-system") << "Galileo\n";
    const CommandResult none = query("--visible" + at, root);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err,
              "sarvane-query: " + root +
                  "/.sarvane-system: not a system record (one line: a system letter and its name, such "
                  "as \"E Galileo\"): GPS satellites are not answered from it\n");
    EXPECT_EQ(none.out, "");
}

// The longest directory the library takes answers, GPS in it and Galileo
// in its E/; one byte more is refused before any query, with the limit:
// on the command line for --dir itself, at the first query of a system
// whose directory below it is too long.
TEST(QueryCli, DirectoriesLongerThanTheLibraryTakesAreRefusedAtOnce)
{
    struct Case {
        const char* satellite;
        std::size_t rootLength;
        int exitCode;
        std::string refused; // the directory named, "" when answered
    };
    const std::size_t most = SARVANE_MAX_DIRECTORY_BYTES;
    for (const Case& c : {Case{"G05", most, 0, ""}, Case{"G05", most + 1, 2, "--dir: "},
                          Case{"E11", most - 2, 0, ""}, Case{"E11", most - 1, 1, "sarvane-query: "}}) {
        const std::string root = directoryOfLength(everySystem(), c.rootLength);
        const CommandResult r =
            query(std::string("--prn ") + c.satellite + " --week 2048 --sow 43200 --format csv --clock", root);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.satellite << ' ' << c.rootLength << r.err;
        if (c.refused.empty()) {
            EXPECT_NE(r.out.find(std::string(c.satellite) + ",") , std::string::npos) << r.out;
            continue;
        }
        const std::string dir = c.satellite[0] == 'G' ? root : root + "/E";
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
                  c.refused + dir + ": a directory of " + std::to_string(most + 1) +
                      " bytes, longer than the 238 the library takes")
            << c.satellite;
    }
}
