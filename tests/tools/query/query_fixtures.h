#ifndef SARVANE_QUERY_FIXTURES_H
#define SARVANE_QUERY_FIXTURES_H

#include <filesystem>
#include <string>

#include "convert.h"
#include "temp_dir.h"
#include "tool_test_support.h"

// Orbit directories for the query tool's tests, each made once per test
// program and removed at its end.
namespace query_fixtures {

inline TempDir& root()
{
    static TempDir dir;
    return dir;
}

// Daily wide files of two bundled days, 2019-04-12 and 13 (week 2048 days
// 5 and 6).
inline const std::string& twoDays()
{
    static const std::string out = [] {
        const std::string o = root().file("ore");
        convertSp3ToEf18({4,
                          o,
                          {testDataPath("WUM0MGXFIN_20191020000_01D_15M_ORB.SP3.gz"),
                           testDataPath("WUM0MGXFIN_20191030000_01D_15M_ORB.SP3.gz")}});
        return o;
    }();
    return out;
}

// The last three bundled days as the weekly file ecf2049.eph: G04 has no
// records on one of its days, so its samples there are flagged.
inline const std::string& weekly()
{
    static const std::string out = [] {
        const std::string o = root().file("eph");
        const std::vector<std::string> days = tenDays();
        convertSp3ToEf18({0, o, {days.begin() + 7, days.end()}});
        return o;
    }();
    return out;
}

// The flagged epoch of flaggedDays(): 2019-04-12 12:00:00.
constexpr double flaggedEpoch = 5 * 86400.0 + 43200.0;

// The same two days as twoDays() with, at 2019-04-12 12:00:00, the clock of
// G05 written as SP3's bad value 999999.999999 and the position of G07 as
// 0.000000: the converter flags them as real products do.
inline const std::string& flaggedDays()
{
    static const std::string out = [] {
        Lines lines = readTextLines(testDataPath("WUM0MGXFIN_20191020000_01D_15M_ORB.SP3.gz"));
        bool inEpoch = false;
        for (std::string& line : lines) {
            if (line.rfind("*  ", 0) == 0)
                inEpoch = line.rfind("*  2019  4 12 12  0", 0) == 0;
            else if (inEpoch && line.rfind("PG05", 0) == 0)
                line.replace(46, 14, " 999999.999999");
            else if (inEpoch && line.rfind("PG07", 0) == 0)
                line.replace(4, 42, "      0.000000      0.000000      0.000000");
        }
        const std::string sp3 = root().file("flagged.sp3");
        writeLines(sp3, lines);
        const std::string o = root().file("flagged");
        convertSp3ToEf18({4, o, {sp3, testDataPath("WUM0MGXFIN_20191030000_01D_15M_ORB.SP3.gz")}});
        return o;
    }();
    return out;
}

// Daily wide files of the first bundled day, 2019-04-07, with every
// system: GPS in the directory, the others in E, R, C and J below it.
inline const std::string& everySystem()
{
    static const std::string out = [] {
        const std::string o = root().file("every");
        convertSp3ToEf18({4, o, {testDataPath("WUM0MGXFIN_20190970000_01D_15M_ORB.SP3.gz")}});
        return o;
    }();
    return out;
}

// Two SP3 products, unconverted, and no EF18 file.
inline const std::string& sp3Only()
{
    static const std::string dir = [] {
        const std::string d = root().file("sp3");
        std::filesystem::create_directories(d);
        for (const char* name : {"WUM0MGXFIN_20191020000_01D_15M_ORB.SP3.gz", "igs19362.sp3.gz"})
            std::filesystem::copy(testDataPath(name), d);
        return d;
    }();
    return dir;
}

} // namespace query_fixtures

#endif
