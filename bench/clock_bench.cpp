// Costs of the precise clocks: a query in a held file (beside xsat3's), a
// query of a day without a file, and the load of a day of 30-second clocks
// of every satellite.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "clock_convert.h"
#include "clock_encode.h"
#include "sarvane_clock.h"
#include "scratch_dir.h"

namespace {

// The bundled hour of 30-second clocks, converted once.
const std::string& realClockDirectory()
{
    static ScratchDir scratch;
    // The lambda runs once, on the first call, and after scratch exists because that static is
    // declared first. Later calls just return the path.
    static const bool converted = [] {
        convertRinexClocks(ConvertRequest(
            4, scratch.path(),
            {std::string(SARVANE_TEST_DATA_DIR) + "/COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz"}));
        return true;
    }();
    (void)converted;
    return scratch.path();
}

void ClockQuery(benchmark::State& state)
{
    SarvaneClock clocks;
    clocks.setOrbitPath(realClockDirectory().c_str());
    double offset = 0;
    int i = 0;
    // The step is 3599 / 1024, about 3.51 s: index 1 asks for 329403.51 s and index 1023 for
    // 332995.49 s, then the mask wraps to the start.
    for (auto _ : state) {
        // 19:30 to 20:29 of week 2155 day 3, off the samples.
        benchmark::DoNotOptimize(
            clocks.clock('G', 12, Gps_Time{329400.0 + (i++ & 1023) * (3599.0 / 1024), 2155}, offset));
        benchmark::DoNotOptimize(offset);
    }
}
BENCHMARK(ClockQuery);

// A query of a day whose file is not there (the day after the bundled
// hour's): the file is looked for again at each.
void ClockMissingDay(benchmark::State& state)
{
    SarvaneClock clocks;
    clocks.setOrbitPath(realClockDirectory().c_str());
    double offset = 0;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            clocks.clock('G', 12, Gps_Time{4 * 86400.0 + (i++ & 1023) * (3599.0 / 1024), 2155}, offset));
        benchmark::DoNotOptimize(offset);
    }
}
BENCHMARK(ClockMissingDay);

// A whole day at 30 s of the 116 satellites of the bundled file's systems.
const std::string& fullDayDirectory()
{
    static ScratchDir scratch;
    static const bool written = [] {
        const std::pair<char, int> systems[] = {{'G', 31}, {'R', 21}, {'E', 24}, {'C', 37}, {'J', 3}};
        for (const auto& [system, count] : systems) {
            ClockFileHeader h;
            h.system = system;
            h.week = 2155;
            h.satellites = static_cast<std::uint32_t>(count);
            // Day 3 begins three days' worth of ticks into the week; 2880 epochs of 30 s then fill
            // its 86400 s exactly.
            h.firstTicks = 3 * clockTicksPerDay;
            h.intervalTicks = 30 * clockTicksPerSecond;
            h.epochs = 2880;
            std::vector<double> values;
            // Values go satellite by satellite, each with its 2880 epochs in a row, in the order
            // of h.numbers; system G gives 31 * 2880 = 89280 values.
            for (int s = 0; s < count; ++s) {
                h.numbers[s] = static_cast<std::uint8_t>(s + 1);
                for (int k = 0; k < 2880; ++k)
                    values.push_back(1e-4 * std::sin(s + k * 1e-3));
            }
            char name[clockFileNameCapacity];
            // G files lie in the directory itself, those of the other systems in a subdirectory
            // named by the letter, such as /R.
            const std::string dir = scratch.path() + (system == 'G' ? "" : std::string("/") + system);
            std::filesystem::create_directories(dir);
            const auto bytes = encodeClockFile(h, values);
            std::FILE* f = std::fopen((dir + "/" + formatClockFileName(name, 2155, 3)).c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return true;
    }();
    (void)written;
    return scratch.path();
}

void ClockDayLoad(benchmark::State& state)
{
    const std::string& dir = fullDayDirectory();
    double offset = 0;
    for (auto _ : state) {
        // A new object in each iteration starts with nothing held, so the loads are timed again.
        SarvaneClock clocks;
        clocks.setOrbitPath(dir.c_str());
        // Second 15 of the day lies midway between the samples at 0 and 30 s. Satellite 1 is in
        // each file, as the numbering starts there.
        for (const char system : {'G', 'R', 'E', 'C', 'J'})
            benchmark::DoNotOptimize(clocks.clock(system, 1, Gps_Time{3 * 86400.0 + 15, 2155}, offset));
    }
}
BENCHMARK(ClockDayLoad);

} // namespace
