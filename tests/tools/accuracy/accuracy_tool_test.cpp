// sarvane-accuracy on the bundled products of every system: every dropped
// epoch of every satellite is asked, from its system's directory; the
// library refuses only within a window's reach of a data edge, and the
// errors are those docs/accuracy.md gives.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

struct Row {
    std::map<std::string, std::string> field;
    double number(const std::string& name) const { return std::strtod(field.at(name).c_str(), nullptr); }
    const std::string& text(const std::string& name) const { return field.at(name); }
};

std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> parts;
    std::stringstream in(line);
    std::string part;
    while (std::getline(in, part, ','))
        parts.push_back(part);
    return parts;
}

std::vector<Row> readCsv(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> names = split(line);
    std::vector<Row> rows;
    while (std::getline(in, line)) {
        const std::vector<std::string> values = split(line);
        EXPECT_EQ(values.size(), names.size()) << line;
        Row r;
        for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
            r.field[names[i]] = values[i];
        rows.push_back(r);
    }
    return rows;
}

struct Product {
    const char* name;
    int keepEvery;
    std::vector<std::string> files;
    std::size_t asked;       // dropped epochs of all satellites, per encoding
    double keptHours;        // the kept epochs' spacing
    // E14's and E18's RMS in wide files, m, as the report rounds it; null
    // where they are at the level of the others.
    const char* eccentricE14;
    const char* eccentricE18;
};

std::vector<std::string> tenMultiGnssDays()
{
    std::vector<std::string> days = {testDataPath("WUM0MGXFIN_20190970000_01D_15M_ORB.SP3.gz")};
    for (int d = 98; d <= 106; ++d) {
        char name[64];
        std::snprintf(name, sizeof name, "multi-gnss/WUM0MGXFIN_2019%03d0000_01D_15M_ORB.SP3.gz", d);
        days.push_back(testDataPath(name));
    }
    return days;
}

class AccuracyTool : public ::testing::TestWithParam<Product> {};

void PrintTo(const Product& p, std::ostream* out) { *out << p.name; }

TEST_P(AccuracyTool, AsksEveryDroppedEpochOfEverySystem)
{
    const Product& p = GetParam();
    TempDir dir;
    std::string command = std::string(SARVANE_ACCURACY_EXE) + " --work " + dir.file("work") + " --csv " +
                          dir.file("errors.csv") + " --keep-every " + std::to_string(p.keepEvery) + " --product " +
                          p.name;
    for (const std::string& f : p.files)
        command += " " + f;
    const CommandResult run = runCommand(command);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<Row> rows = readCsv(dir.file("errors.csv"));

    struct Sums {
        double squares = 0, largest = 0;
        std::size_t count = 0;
    };
    std::map<std::string, std::size_t> asked;
    std::map<std::string, Sums> wide; // by group, E14 and E18 by name; away from midnight
    // A window takes 8 kept epochs on either side: refused within 8 kept
    // intervals of a satellite's data edge, answered beyond 7.
    const double reach = 8 * p.keptHours;
    for (const Row& r : rows) {
        ++asked[r.text("encoding")];
        EXPECT_EQ(r.text("product"), p.name);
        const double fromEdge = std::fmin(r.number("hours_after_edge"), r.number("hours_before_edge"));
        if (r.text("answered") == "0") {
            EXPECT_LT(fromEdge, reach) << r.text("system") << r.text("prn") << " " << r.text("sow");
            continue;
        }
        EXPECT_GT(fromEdge, reach - p.keptHours);
        if (r.text("encoding") != "wide" || r.number("hours_from_midnight") < 2)
            continue;
        const std::string group = r.text("group") == "E14/E18" ? "E" + r.text("prn") : r.text("group");
        Sums& s = wide[group];
        const double e = r.number("error3d");
        s.squares += e * e;
        s.largest = std::fmax(s.largest, e);
        ++s.count;
    }
    EXPECT_EQ(asked["compact"], p.asked);
    EXPECT_EQ(asked["wide"], p.asked);

    for (const char* group : {"G", "R", "E", "C MEO", "C IGSO", "J"})
        EXPECT_GT(wide[group].count, 0u) << group;
    char rms[32];
    for (const auto& [group, s] : wide) {
        const double value = std::sqrt(s.squares / static_cast<double>(s.count));
        if ((group == "E14" || group == "E18") && p.eccentricE14 != nullptr) {
            std::snprintf(rms, sizeof rms, "%.2f", value);
            EXPECT_EQ(std::string(rms), group == "E14" ? p.eccentricE14 : p.eccentricE18);
        } else {
            EXPECT_LT(value, 0.0025) << group;
            EXPECT_LT(s.largest, 0.025) << group;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Products, AccuracyTool,
    ::testing::Values(Product{"code15", 3, {partialDayPath()}, 5568, 0.25, nullptr, nullptr},
                      Product{"wuhan30", 2, tenMultiGnssDays(), 52080, 0.5, "0.64", "0.61"}),
    [](const ::testing::TestParamInfo<Product>& info) { return std::string(info.param.name); });

} // namespace
