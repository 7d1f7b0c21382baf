// Every system of the inputs into the directory of its letter: GPS as it
// was written before, the others beside it, each with its system record.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "convert.h"
#include "satellite_id.h"
#include "system_record.h"
#include "temp_dir.h"
#include "tool_error.h"
#include "tool_test_support.h"

namespace {

// Takes the system record out of the listing, so that a letter directory can be compared with the
// orbit files expected in it alone.
std::vector<std::string> filesOf(const std::string& dir)
{
    std::vector<std::string> names = outputNames(dir);
    names.erase(std::remove(names.begin(), names.end(), systemRecordName), names.end());
    return names;
}

// The stream is a temporary: it is closed at the end of the statement, so the text is on disk
// before the conversion under test looks for it. Binary mode keeps the bytes as given.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Gives the refusal as text. A conversion that goes through yields "converted", which matches no
// refusal, so a missing refusal fails the comparison and shows in its output. An exception of
// another type is not caught here and fails the test.
std::string convertError(const ConvertRequest& request)
{
    try {
        convertSp3ToEf18(request);
    } catch (const ToolError& e) {
        return e.what();
    }
    return "converted";
}

} // namespace

TEST(ConvertSystems, GpsFilesAreByteForByteThoseOfAGpsOnlyConversion)
{
    TempDir dir;
    for (const int type : {3, 4}) {
        ConvertRequest every{type, dir.file("every" + std::to_string(type)), tenDays()};
        // Copied before the changes below, so both requests have the same type and inputs and
        // differ in directory and systems alone.
        ConvertRequest gps = every;
        gps.outDir = dir.file("gps" + std::to_string(type));
        gps.systems = "G";
        const ConvertSummary all = convertSp3ToEf18(every);
        convertSp3ToEf18(gps);

        const std::vector<std::string> names = outputNames(gps.outDir);
        // A fatal check: unless both directories list the same names, comparing the files one by
        // one would mean nothing.
        ASSERT_EQ(outputNames(every.outDir), names);
        for (const std::string& name : names)
            EXPECT_EQ(readFileBytes(every.outDir + "/" + name), readFileBytes(gps.outDir + "/" + name)) << name;

        // The first day's other systems, each in its own directory.
        ASSERT_EQ(all.systems.size(), 5u);
        const char letters[] = {'G', 'R', 'E', 'C', 'J'};
        // In the order of letters: 32 for G, 22 for R and so on. The summary's order is part of
        // what is checked, since both arrays are read with the summary's index.
        const std::size_t satellites[] = {32, 22, 21, 29, 4};
        for (std::size_t i = 0; i < all.systems.size(); ++i) {
            const SystemSummary& s = all.systems[i];
            EXPECT_EQ(s.system, letters[i]);
            EXPECT_EQ(s.directory, systemDirectory(every.outDir, letters[i]));
            EXPECT_EQ(s.numbers.size(), satellites[i]) << letters[i];
            // A day has 96 epochs of 900 s. GPS is supplied by all ten days, 10 x 96 = 960; the
            // other systems by the first day, 96.
            EXPECT_EQ(s.suppliedEpochs, letters[i] == 'G' ? 960u : 96u);
            // The GPS directory carries no record and is still taken as G; each other directory
            // must be known by its record.
            EXPECT_EQ(directorySystem(s.directory).recorded, letters[i] != 'G');
            EXPECT_EQ(directorySystem(s.directory).system, letters[i]);
        }
        // The day supplied is day 0 of week 2048. Type 4 makes one daily file of it, while type 3
        // makes half-day files that reach past both its ends, from week 2047 day 6 hour 00 to week
        // 2048 day 1 hour 00.
        const std::vector<std::string> galileo =
            type == 4 ? std::vector<std::string>{"ecf20480.ore"}
                      : std::vector<std::string>{"ecf20476_00.orb", "ecf20476_12.orb", "ecf20480_00.orb",
                                                 "ecf20480_12.orb", "ecf20481_00.orb"};
        EXPECT_EQ(filesOf(every.outDir + "/E"), galileo);
        EXPECT_EQ(all.systems[2].numbers.front(), 1);
        EXPECT_EQ(all.skippedSatellites.size(), 0u);
    }
}

TEST(ConvertSystems, ADayConvertedAgainMergesInEachSystemsDirectory)
{
    TempDir dir;
    const std::vector<std::string> day0 = {tenDays()[0]};
    ConvertRequest request{4, dir.file("out"), day0};
    convertSp3ToEf18(request);
    // Read before the second run, because that run extends this same file.
    const std::vector<unsigned char> galileo = readFileBytes(dir.file("out/E/ecf20480.ore"));
    const ConvertSummary again = convertSp3ToEf18(request);
    ASSERT_EQ(again.files.size(), 5u);
    for (const WrittenFile& f : again.files)
        EXPECT_EQ(f.action, FileAction::extended) << f.system;
    EXPECT_EQ(again.existingFilesRead, 5u);
    // The second run brings the samples that the files already hold, so no sample is in conflict
    // and the bytes compared next stay the same.
    EXPECT_EQ(again.resolvedSamples, 0u);
    EXPECT_EQ(readFileBytes(dir.file("out/E/ecf20480.ore")), galileo);
}

// A directory that records one system, or holds GPS files without a
// record, takes no files of another system; nothing is written.
TEST(ConvertSystems, ADirectoryOfAnotherSystemIsRefused)
{
    const std::vector<std::string> day0 = {tenDays()[0]};
    struct Case {
        const char* name;
        const char* systems;
        void (*prepare)(const std::string& out);
        std::string refusal; // {out} for the output directory
    };
    const Case cases[] = {
        {"GPS into a Galileo directory", "",
         [](const std::string& out) {
             std::filesystem::create_directories(out);
             writeText(out + "/.sarvane-system", "E Galileo\n");
         },
         "{out} holds Galileo files (its .sarvane-system records Galileo), not GPS files; GPS files are not "
         "written there"},
        {"Galileo into a GLONASS directory", "E",
         [](const std::string& out) {
             std::filesystem::create_directories(out + "/E");
             writeText(out + "/E/.sarvane-system", "R GLONASS\n");
         },
         "{out}/E holds GLONASS files (its .sarvane-system records GLONASS), not Galileo files; Galileo "
         "files "
         "are not written there"},
        {"Galileo over GPS files", "E",
         [](const std::string& out) {
             std::filesystem::create_directories(out + "/E");
             writeText(out + "/E/ecf20480.ore", "");
         },
         "{out}/E holds GPS files (orbit or clock files without a .sarvane-system record, which are GPS "
         "files), "
         "not Galileo files; Galileo files are not written there"},
        {"unreadable record", "E",
         [](const std::string& out) {
             std::filesystem::create_directories(out + "/E");
             writeText(out + "/E/.sarvane-system", "Galileo\n");
         },
         "{out}/E/.sarvane-system: not a system record (one line: a system letter and its name, such as \"E "
         "Galileo\"); Galileo files are not written there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string out = dir.file("out");
        c.prepare(out);
        const std::vector<std::string> before = directoryNames(out), beforeE = directoryNames(out + "/E");
        ConvertRequest request{4, out, day0};
        request.systems = c.systems;
        std::string expected = c.refusal;
        for (std::size_t at; (at = expected.find("{out}")) != std::string::npos;)
            expected.replace(at, 5, out);
        EXPECT_EQ(convertError(request), expected);
        EXPECT_EQ(directoryNames(out), before);
        EXPECT_EQ(directoryNames(out + "/E"), beforeE);
    }

    // A Galileo directory takes its own system: E11 and the others into it.
    TempDir dir;
    const std::string out = dir.file("galileo");
    std::filesystem::create_directories(out);
    writeText(out + "/.sarvane-system", "E Galileo\n");
    ConvertRequest request{4, out, day0};
    request.systems = "E";
    const ConvertSummary s = convertSp3ToEf18(request);
    ASSERT_EQ(s.systems.size(), 1u);
    EXPECT_EQ(s.systems[0].directory, out);
    EXPECT_EQ(filesOf(out), std::vector<std::string>{"ecf20480.ore"});
}
