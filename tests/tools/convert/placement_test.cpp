// Where the converter puts each system's files, orbits and clocks alike:
// both converters place by the one rule and refuse the same directories.
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "clock_convert.h"
#include "convert.h"
#include "temp_dir.h"
#include "tool_error.h"
#include "tool_test_support.h"

namespace {

namespace fs = std::filesystem;

// The CODE day of 2021-04-28 (G, R, E, C, J), as SP3 orbits and as RINEX
// clocks; each run converts one of them.
struct Kind {
    const char* name;
    const char* input;
    const char* file; // the one file of each system and day
    std::function<void(const ConvertRequest&)> convert;
};

const Kind kinds[] = {
    {"orbits", "COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz", "ecf21553.ore",
     [](const ConvertRequest& r) { convertSp3ToEf18(r); }},
    {"clocks", "COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz", "ecf21553.clk",
     [](const ConvertRequest& r) { convertRinexClocks(r); }},
};

void writeText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below dir by its relative path ('/'), with the record's text
// for records and "" for the others; the converter's lock files left out,
// and the orbit converter's day after (the 24:00 epoch's file), which the
// clocks have no counterpart of.
std::map<std::string, std::string> tree(const std::string& dir)
{
    std::map<std::string, std::string> files;
    if (!fs::exists(dir))
        return files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file())
            continue;
        const std::string name = fs::relative(e.path(), dir).generic_string();
        if (name.find("ecf21554") != std::string::npos || e.path().filename() == ".sarvane-convert.lock")
            continue;
        files[name] = e.path().filename() == ".sarvane-system" ? readText(e.path().string()) : "";
    }
    return files;
}

struct PlaceCase {
    const char* name;
    const char* record; // of --out before the run, or null
    const char* systems;
    // What --out holds after the run ({file} for the kind's file), or the
    // refusal ({out} for --out), with nothing written.
    std::map<std::string, std::string> after;
    const char* refusal;
};

std::string filled(std::string text, const std::string& key, const std::string& value)
{
    for (std::size_t at; (at = text.find(key)) != std::string::npos;)
        text.replace(at, key.size(), value);
    return text;
}

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class ConverterPlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ConverterPlacement, OrbitsAndClocksArePlacedAndRefusedAlike)
{
    const PlaceCase& c = GetParam();
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        TempDir dir;
        const std::string out = dir.file("out");
        fs::create_directories(out);
        if (c.record != nullptr)
            writeText(out + "/.sarvane-system", c.record);
        const std::map<std::string, std::string> before = tree(out);
        ConvertRequest request(4, out, {testDataPath(kind.input)});
        request.systems = c.systems;
        request.wait = false;
        if (c.refusal != nullptr) {
            try {
                kind.convert(request);
                ADD_FAILURE() << "converted";
            } catch (const ToolError& e) {
                EXPECT_EQ(e.what(), filled(c.refusal, "{out}", out));
            }
            EXPECT_EQ(tree(out), before);
            continue;
        }
        kind.convert(request);
        std::map<std::string, std::string> expected;
        for (const auto& [name, text] : c.after)
            expected[filled(name, "{file}", kind.file)] = text;
        EXPECT_EQ(tree(out), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConverterPlacement,
    ::testing::Values(
        PlaceCase{"PlainRoot",
                  nullptr,
                  "GE",
                  {{"{file}", ""}, {"E/{file}", ""}, {"E/.sarvane-system", "E Galileo\n"}},
                  nullptr},
        PlaceCase{"GalileoDirectoryTakesGalileoItself",
                  "E Galileo\n",
                  "E",
                  {{"{file}", ""}, {".sarvane-system", "E Galileo\n"}},
                  nullptr},
        PlaceCase{
            "GpsAndGlonassIntoAGlonassDirectory",
            "R GLONASS\n",
            "GR",
            {},
            "{out} holds GLONASS files (its .sarvane-system records GLONASS), not GPS files; GPS files are "
            "not written there"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
