/*
 * Reports on one precise clock file around a single call of the library's loader. The loader is
 * asked for the week and day of the file's name or, under another name, for those in the raw
 * header bytes, so a renamed file is still tried against its own day. What is printed after an
 * accepted load comes from the loaded header and values; a refusal ends the report with its reason
 * and status 1.
 */
#include "clock_report.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "clock_gaps.h"
#include "clock_source.h"
#include "gps_time.h"
#include "little_endian.h"
#include "satellite_id.h"

int reportClockFile(std::ostream& out, const std::string& path)
{
    out << "file:         " << path << '\n';
    const std::string name = std::filesystem::path(path).filename().string();
    int week = -1, day = -1;
    if (!parseClockFileName(name.c_str(), week, day)) {
        out << "name:         not a clock file's name (ecfWWWWD.clk); the library would not look for it\n";
    } else {
        out << "name:         the library's name of week " << week << ", day " << day << '\n';
    }
    HeldClockFile f;
    ClockFileFault fault = ClockFileFault::none;
    // Relies on week still being -1 after a name that did not parse. A file too short for the
    // fixed header leaves both at -1, and the loader is called all the same.
    if (week < 0) {
        // A file under another name is read as the day its header gives.
        std::ifstream in(path, std::ios::binary);
        unsigned char head[clockFixedHeaderBytes] = {};
        if (in.read(reinterpret_cast<char*>(head), sizeof head)) {
            // The week is stored low byte first: bytes 0x60 0x09 give 96 + 9 * 256 = 2400.
            week = head[10] | head[11] << 8;
            const std::int64_t firstTicks = little_endian::decode<std::int64_t>(head + 16);
            // Ticks 2.5 days into the week give day 2; ticks outside the week give day 0 rather
            // than a day number out of range.
            day = firstTicks >= 0 && firstTicks < clockTicksPerWeek
                      ? static_cast<int>(firstTicks / clockTicksPerDay)
                      : 0;
        }
    }
    const ClockLoad state = loadClockFile(path.c_str(), week, day, f, fault);
    if (state == ClockLoad::missing) {
        out << "loader:       cannot open the file\n";
        return 1;
    }
    if (state != ClockLoad::ok) {
        out << "loader:       rejects the file: "
            << (state == ClockLoad::noMemory ? "out of memory" : clockFileFaultText(fault)) << '\n';
        return 1;
    }
    const ClockFileHeader& h = f.header;
    const GnssSystem* system = gnssSystemOf(h.system);
    out << "system:       " << h.system << " (" << (system != nullptr ? system->name : "unknown") << ")\n";
    const GpsTicks first = static_cast<GpsTicks>(h.week) * ticksPerWeek + h.firstTicks;
    // The last epoch is epochs - 1 intervals after the first: 2880 epochs of 30 s end 86370 s
    // after it.
    const GpsTicks last = first + static_cast<GpsTicks>(h.epochs - 1) * h.intervalTicks;
    out << "epochs:       " << h.epochs << " of " << formatSeconds(h.intervalTicks) << " s\n";
    out << "first epoch:  GPS week " << h.week << ", " << formatSeconds(h.firstTicks)
        << " s = " << formatCalendar(calendarFromGpsTicks(first)) << '\n';
    out << "last epoch:   " << formatCalendar(calendarFromGpsTicks(last)) << '\n';
    out << "satellites:   " << h.satellites << ':';
    for (std::uint32_t i = 0; i < h.satellites; ++i)
        out << ' ' << SatelliteId{h.system, h.numbers[i]}.text();
    out << '\n';
    std::size_t missing = 0;
    std::vector<ClockSeries> series;
    for (std::uint32_t i = 0; i < h.satellites; ++i) {
        // Values lie satellite by satellite, so with 2880 epochs those of i = 2 start at index
        // 5760. A missing sample is a NaN, and each series points into f.values, which must
        // outlive it.
        const double* values = f.values.data() + static_cast<std::size_t>(i) * h.epochs;
        missing += static_cast<std::size_t>(
            std::count_if(values, values + h.epochs, [](double v) { return std::isnan(v); }));
        series.push_back({h.numbers[i], values});
    }
    out << "missing:      " << missing << " of " << static_cast<std::size_t>(h.satellites) * h.epochs
        << " samples\n";
    printClockGaps(out, clockGapsOf(series, h.epochs), h.system, first, h.intervalTicks, "              ");
    out << "loader:       accepts the file\n";
    return 0;
}
