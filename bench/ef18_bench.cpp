// Costs of the EF18 source: one exact-epoch lookup in a held file, and one
// window build on files (span, 17 lookups, three fits).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ef18_encode.h"
#include "eph_ef18_file.h"
#include "scratch_dir.h"

namespace {

constexpr std::uint16_t week = 2048;

// Three weekly files of 32 satellites every 900 s in a scratch directory.
class WeeklyFiles {
public:
    WeeklyFiles()
    {
        for (int w = week - 1; w <= week + 1; ++w)
            write(static_cast<std::uint16_t>(w));
    }
    const std::string& path() const { return scratch.path(); }

private:
    void write(std::uint16_t w) const
    {
        Ef18Header h{};
        h.gpsWeek = w;
        h.epochInterval = 900.0;
        // One week of 604800 s at 900 s gives 672 epochs, so a file ends one interval before the
        // next week's begins.
        h.epochCount = 672;
        h.satCount = 32;
        for (int i = 0; i < 32; ++i)
            h.prnList[i] = static_cast<std::uint8_t>(i + 1);
        Ef18Bytes bytes;
        appendHeader(bytes, h, false);
        // Samples are appended epoch by epoch, and within an epoch in the order of prnList.
        for (std::uint32_t j = 0; j < h.epochCount; ++j)
            for (int i = 0; i < 32; ++i) {
                // One turn takes 43082 s, and each satellite is shifted by i radians so that their
                // positions differ.
                const double a = 2 * M_PI * (j * 900.0) / 43082.0 + i;
                // The largest amplitude, 5.3e8, stays well below the 32-bit limit of about 2.1e9,
                // so the casts cannot overflow.
                const std::int32_t units[3] = {static_cast<std::int32_t>(5.3e8 * std::cos(a)),
                                               static_cast<std::int32_t>(5.3e8 * std::sin(a)),
                                               static_cast<std::int32_t>(1e8 * std::sin(a))};
                appendCompactSample(bytes, 0, 0, units, 1000 + i);
            }
        const std::string name = scratch.path() + "/ecf" + std::to_string(w) + ".eph";
        std::FILE* f = std::fopen(name.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    ScratchDir scratch;
};

void ExactEpochLookup(benchmark::State& state)
{
    // Declared before source, so the directory is removed only after source is gone; writing the
    // files stays outside the timed loop.
    const WeeklyFiles files;
    EphEf18File source(true);
    source.setOrbitPath(files.path().c_str());
    double xyz[3];
    int i = 0;
    for (auto _ : state) {
        const Gps_Time t{(i++ % 600) * 900.0, week};
        // i has already been advanced above, so the first iteration asks for satellite 2 at epoch
        // 0; the mask keeps satellites within 1 to 32.
        benchmark::DoNotOptimize(source.rawPosition(1 + (i & 31), t, t, t, xyz));
        benchmark::DoNotOptimize(xyz);
    }
}
BENCHMARK(ExactEpochLookup);

void WindowBuildOnFiles(benchmark::State& state)
{
    const WeeklyFiles files;
    EphEf18File source(true);
    source.setOrbitPath(files.path().c_str());
    int i = 0;
    for (auto _ : state) {
        source.reset(7);
        // Centres run from epoch 8 to 607, so eight samples on either side span epochs 0 to 615,
        // inside the week's 672.
        benchmark::DoNotOptimize(source.buildWindow(7, Gps_Time{(8 + (i++ % 600)) * 900.0, week}));
    }
}
BENCHMARK(WindowBuildOnFiles);

} // namespace
