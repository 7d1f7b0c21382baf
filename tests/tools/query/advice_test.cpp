// Every "convert with sarvane-convert ..." advice that sarvane-query prints,
// followed to the letter: the query is refused with the advice, the
// advised command is run with the bundled product of each day it names,
// and the same query is then answered, with the files of every other
// system left as they were.
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "output_files.h"
#include "system_record.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string queryTool = SARVANE_QUERY_EXE;
const std::string convertTool = SARVANE_CONVERT_EXE;

const std::string multiGnssDay = "WUM0MGXFIN_20190970000_01D_15M_ORB.SP3.gz"; // 2019-04-07, every system
const std::string codeOrbits = "COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz";   // 2021-04-28 18:00 to 24:00
const std::string codeClocks = "COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz";   // 2021-04-28 19:30 to 20:30

// The bundled file of a "<KIND of YYYY-MM-DD>" placeholder; empty for none.
std::string bundledFile(const std::string& placeholder)
{
    static const std::map<std::string, std::string> files = [] {
        std::map<std::string, std::string> m;
        const std::vector<std::string> days = tenDays();
        for (std::size_t d = 0; d < days.size(); ++d)
            m["<product of 2019-04-" + std::string(d + 7 < 10 ? "0" : "") + std::to_string(d + 7) + ">"] =
                days[d];
        m["<product of 2021-04-28>"] = testDataPath(codeOrbits);
        m["<RINEX clock file of 2021-04-28>"] = testDataPath(codeClocks);
        return m;
    }();
    const auto found = files.find(placeholder);
    return found == files.end() ? std::string() : found->second;
}

std::string quoted(const std::string& word) { return "'" + word + "'"; }

void run(const std::string& commandLine)
{
    const CommandResult r = runCommand(commandLine);
    ASSERT_EQ(r.exitCode, 0) << commandLine << "\n" << r.err;
}

// The words of the command that a note advises, from "sarvane-convert" to
// the end of the note's line; a placeholder "<...>" (with "..." after it
// for a list of files) is one word.
std::vector<std::string> advisedWords(const std::string& output)
{
    const auto start = output.find("sarvane-convert ");
    if (start == std::string::npos)
        return {};
    std::string text = output.substr(start, output.find('\n', start) - start);
    if (!text.empty() && text.back() == '"') // the end of a quoted CSV field
        text.pop_back();
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        const std::size_t end = text[at] == '<' ? text.find('>', at) + 1 : text.find(' ', at);
        words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end;
        if (text.compare(at, 3, "...") == 0) {
            words.back() += "...";
            at += 3;
        }
    }
    return words;
}

// The value after `option` among the words; empty without it.
std::string valueOf(const std::vector<std::string>& words, const std::string& option)
{
    for (std::size_t k = 0; k + 1 < words.size(); ++k)
        if (words[k] == option)
            return words[k + 1];
    return {};
}

// Every file under root outside `ownDirectory` (the converter's lock
// files aside), with the hash of its bytes (which a failure prints).
std::map<std::string, std::size_t> filesOutside(const std::string& root, const std::string& ownDirectory)
{
    std::map<std::string, std::size_t> files;
    std::error_code ec, other;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file() || it->path().filename() == outputLockName ||
            fs::equivalent(it->path().parent_path(), ownDirectory, other))
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[it->path().string()] = std::hash<std::string>{}(bytes.str());
    }
    return files;
}

struct Situation {
    const char* what;
    // Makes the orbit directory `root` as the query finds it.
    std::function<void(const std::string& root)> make;
    // The query's options after --dir; ROOT stands for the orbit directory.
    std::string query;
    // The start of the advised command, ROOT for the orbit directory.
    std::string command;
};

// The bundled products converted by the tool into the orbit directory.
std::function<void(const std::string&)> converted(const std::string& options,
                                                  const std::vector<std::string>& files)
{
    return [=](const std::string& root) {
        std::string line = convertTool + " --out " + quoted(root) + " " + options;
        for (const std::string& file : files)
            line += " " + quoted(testDataPath(file));
        run(line);
    };
}

std::string day(int d) { return fs::path(tenDays()[static_cast<std::size_t>(d)]).filename().string(); }

class FollowedAdvice : public ::testing::TestWithParam<Situation> {};

} // namespace

TEST_P(FollowedAdvice, AnswersTheQueryAndLeavesOtherSystemsAlone)
{
    const Situation& s = GetParam();
    TempDir scratch;
    const std::string root = scratch.file("orbits");
    const auto withRoot = [&](std::string text) {
        for (std::size_t at; (at = text.find("ROOT")) != std::string::npos;)
            text.replace(at, 4, root);
        return text;
    };
    s.make(root);
    const std::string queryLine = queryTool + " --format csv --dir " + withRoot(s.query);

    const CommandResult refused = runCommand(queryLine);
    const std::vector<std::string> words = advisedWords(refused.out);
    ASSERT_FALSE(words.empty()) << refused.out << refused.err;
    std::string advised;
    for (const std::string& word : words)
        advised += (advised.empty() ? "" : " ") + word;
    EXPECT_EQ(advised.substr(0, withRoot(s.command).size()), withRoot(s.command)) << advised;

    // The command as the note gives it, each placeholder a bundled file.
    std::string line = convertTool;
    for (std::size_t k = 1; k < words.size(); ++k) {
        const std::string& word = words[k];
        if (word == "<SP3 file>...") {
            for (const std::string& name : directoryNames(valueOf(words, "--out")))
                if (name.find(".SP3") != std::string::npos)
                    line += " " + quoted(valueOf(words, "--out") + "/" + name);
        } else if (word.front() == '<') {
            const std::string file = bundledFile(word);
            ASSERT_NE(file, "") << "no bundled file for " << word;
            line += " " + quoted(file);
        } else {
            line += " " + quoted(word);
        }
    }
    const std::string system = valueOf(words, "--systems");
    ASSERT_EQ(system.size(), 1u) << advised;
    const std::string own = placeOfSystem(valueOf(words, "--out"), system[0]).directory;
    const auto others = filesOutside(root, own);
    run(line);

    const CommandResult answered = runCommand(queryLine);
    EXPECT_EQ(answered.exitCode, 0) << advised << "\n" << answered.out << answered.err;
    EXPECT_EQ(answered.err, "") << advised;
    EXPECT_EQ(answered.out.find("unavailable"), std::string::npos) << answered.out;
    EXPECT_EQ(answered.out.find("sarvane-convert"), std::string::npos) << answered.out;
    EXPECT_EQ(filesOutside(root, own), others) << advised;
}

INSTANTIATE_TEST_SUITE_P(
    EveryAdvice, FollowedAdvice,
    ::testing::Values(
        // A GPS day missing before the data: the multi-GNSS product of that
        // day converted as advised writes GPS alone.
        Situation{"GpsDayBeforeTheData", converted("--systems G", {day(1)}),
                  "ROOT --prn G05 --time 2019-04-07T12:00:00",
                  "sarvane-convert --out ROOT --systems G --type 4 <product of 2019-04-07>"},
        Situation{"GpsDayAfterTheData", converted("", {day(1)}), "ROOT --prn G05 --time 2019-04-09T12:00:00",
                  "sarvane-convert --out ROOT --systems G --type 4 <product of 2019-04-09>"},
        // The window reaches into the day before.
        Situation{"GpsWindowAtTheEdge", converted("", {day(1)}), "ROOT --prn G05 --time 2019-04-08T00:30:00",
                  "sarvane-convert --out ROOT --systems G --type 4 <product of 2019-04-07>"},
        // Between two days two days apart, early in a day: both missing days.
        Situation{
            "GpsTwoDaysMissing", converted("", {day(1), day(4)}), "ROOT --prn G05 --time 2019-04-10T00:30:00",
            "sarvane-convert --out ROOT --systems G --type 4 <product of 2019-04-09> <product of 2019-04-10>"},
        // Galileo in ROOT/E, whose only day is the CODE one of 2021.
        Situation{"GalileoDayInItsDirectory", converted("", {codeOrbits}),
                  "ROOT --prn E11 --time 2019-04-07T12:00:00",
                  "sarvane-convert --out ROOT --systems E --type 4 <product of 2019-04-07>"},
        // The Galileo directory itself as the orbit directory.
        Situation{"GalileoDirectoryGiven", converted("", {codeOrbits}),
                  "ROOT/E --prn E11 --time 2019-04-07T12:00:00",
                  "sarvane-convert --out ROOT/E --systems E --type 4 <product of 2019-04-07>"},
        // No directory of the system yet: a query, and a --visible run.
        Situation{"GalileoDirectoryMissing", converted("", {day(1)}),
                  "ROOT --prn E11 --time 2019-04-07T12:00:00",
                  "sarvane-convert --out ROOT --systems E --type 4 <product of 2019-04-07>"},
        Situation{"VisibleSystemMissing", converted("--systems G", {multiGnssDay}),
                  "ROOT --visible --systems G,R --lat 30.5 --lon 114.4 --time 2019-04-07T12:00:00",
                  "sarvane-convert --out ROOT --systems R --type 4 <product of 2019-04-07>"},
        // Other orbit types: half-day, weekly, daily compact files.
        Situation{"HalfDayType", converted("--type 3", {day(1)}),
                  "ROOT --type 3 --prn G05 --time 2019-04-09T12:00:00",
                  "sarvane-convert --out ROOT --systems G --type 3 <product of 2019-04-09>"},
        Situation{"WeeklyType", converted("--type 0", {day(2)}),
                  "ROOT --type 0 --prn G05 --time 2019-04-11T12:00:00",
                  "sarvane-convert --out ROOT --systems G --type 0 <product of 2019-04-11>"},
        Situation{"DailyCompactType", converted("--type 2", {day(2)}),
                  "ROOT --type 2 --prn G05 --time 2019-04-08T12:00:00",
                  "sarvane-convert --out ROOT --systems G --type 2 <product of 2019-04-08>"},
        // SP3 files where the EF18 files should be: the multi-GNSS one
        // converted as advised writes GPS alone.
        Situation{"Sp3FilesInTheDirectory",
                  [](const std::string& root) {
                      fs::create_directories(root);
                      fs::copy(testDataPath(multiGnssDay), root);
                  },
                  "ROOT --prn G05 --time 2019-04-07T12:00:00",
                  "sarvane-convert --out ROOT --systems G --type 4 <SP3 file>..."},
        // The precise clock of a day whose clock file is missing.
        Situation{"PreciseClockFileMissing", converted("", {codeOrbits}),
                  "ROOT --prn E11 --time 2021-04-28T20:00:00 --clock --clock-source precise",
                  "sarvane-convert --out ROOT --systems E <RINEX clock file of 2021-04-28>"},
        // The same with the Galileo directory as the orbit directory: its
        // clocks go into it, as its orbits do.
        Situation{"PreciseClockFileMissingInTheGalileoDirectory", converted("", {codeOrbits}),
                  "ROOT/E --prn E11 --time 2021-04-28T20:00:00 --clock --clock-source precise",
                  "sarvane-convert --out ROOT/E --systems E <RINEX clock file of 2021-04-28>"}),
    CaseNameFromWhat());
