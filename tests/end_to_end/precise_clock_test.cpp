// The precise clocks against the SP3 clocks of the same analysis centre and
// day: at the orbit file's epochs the two products differ by at most 35 ps
// (median 9 ps; 30.5 to 34.6 ps at most per system) in every system, so a wrong epoch, unit or satellite shows.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "clock_convert.h"
#include "fixed_decimal.h"
#include "gps_time.h"
#include "sarvane_clock.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

struct Sp3Clock {
    GpsTicks time;
    char system;
    int number;
    double microseconds;
};

// Every usable clock of the SP3 file's P lines, of every system.
std::vector<Sp3Clock> sp3Clocks(const std::string& path)
{
    std::vector<Sp3Clock> clocks;
    GpsTicks t = 0;
    for (const std::string& l : readTextLines(path)) {
        if (l.rfind("* ", 0) == 0) {
            CalendarTime c;
            c.year = std::stoi(l.substr(3, 4));
            c.month = std::stoi(l.substr(8, 2));
            c.day = std::stoi(l.substr(11, 2));
            c.hour = std::stoi(l.substr(14, 2));
            c.minute = std::stoi(l.substr(17, 2));
            t = gpsTicksFromCalendar(c);
        } else if (l.size() >= 60 && l[0] == 'P') {
            const std::string clock = std::string(trimField(columns(l, 47, 60)));
            if (clock != "999999.999999")
                clocks.push_back({t, l[1], std::stoi(l.substr(2, 2)), std::stod(clock)});
        }
    }
    return clocks;
}

} // namespace

TEST(PreciseClock, AgreesWithTheSp3ClockOfTheSameCentreAtItsEpochsInEverySystem)
{
    TempDir dir;
    ConvertRequest request(4, dir.path(), {testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz")});
    convertRinexClocks(request);
    SarvaneClock clocks;
    clocks.setOrbitPath(dir.path().c_str());
    std::map<char, std::vector<double>> picoseconds;
    for (const Sp3Clock& c : sp3Clocks(testDataPath("COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz"))) {
        const Gps_Time t{static_cast<double>(floorMod(c.time, ticksPerWeek) / ticksPerSecond),
                         static_cast<std::uint16_t>(floorDiv(c.time, ticksPerWeek))};
        double offset = 0;
        if (clocks.clock(c.system, c.number, t, offset) == 1)
            picoseconds[c.system].push_back(std::fabs(offset * 1e12 - c.microseconds * 1e6));
        else
            EXPECT_EQ(clocks.reason(), sarvaneClockOutsideSpan) << c.system << c.number;
    }
    // Every system of the clock file, each at the 13 epochs of 19:30 to 20:30.
    const std::map<char, std::size_t> satellites = {{'C', 37}, {'E', 24}, {'G', 31}, {'J', 3}, {'R', 21}};
    std::vector<double> all;
    for (const auto& [system, count] : satellites) {
        std::vector<double>& d = picoseconds[system];
        EXPECT_EQ(d.size(), 13 * count) << system;
        EXPECT_LE(*std::max_element(d.begin(), d.end()), 35.0) << system;
        all.insert(all.end(), d.begin(), d.end());
    }
    std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
    EXPECT_LT(all[all.size() / 2], 9.5); // 9.29 ps: 9 to the picosecond
}
