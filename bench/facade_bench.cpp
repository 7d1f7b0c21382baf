// Costs of the exported class on EF18 files converted from the bundled real
// orbits: queries in a served window, the receiver geometry, a receiver's
// pattern of requests, and requests that advance through a day.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "convert.h"
#include "sarvane.h"
#include "scratch_dir.h"

namespace {

constexpr std::uint16_t week = 2048;
const double station[3] = {4075580.4, 931853.9, 4801568.2};

// Three bundled days (week 2048 days 5 and 6, week 2049 day 0) as daily wide
// files in a scratch directory, made once.
class RealFiles {
public:
    static const std::string& directory()
    {
        static RealFiles files;
        return files.scratch.path();
    }

private:
    RealFiles()
    {
        ConvertRequest request;
        request.orbitType = 4;
        request.outDir = scratch.path();
        for (const char* day : {"102", "103", "104"})
            request.inputs.push_back(std::string(SARVANE_TEST_DATA_DIR) + "/WUM0MGXFIN_2019" + day +
                                     "0000_01D_15M_ORB.SP3.gz");
        convertSp3ToEf18(request);
    }
    ScratchDir scratch;
};

std::unique_ptr<Sarvane> orbits()
{
    auto s = std::make_unique<Sarvane>(4);
    s->setOrbitPath(RealFiles::directory().c_str());
    return s;
}

// Times inside one window: 561600 s is an epoch, the window serves 900 s.
Gps_Time inWindow(int i) { return Gps_Time{561600.0 + (i & 1023) * (899.0 / 1024), week}; }

void FacadeXsat3(benchmark::State& state)
{
    auto s = orbits();
    double pos[3];
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s->xsat3(12, inWindow(i++), pos));
        benchmark::DoNotOptimize(pos);
    }
}
BENCHMARK(FacadeXsat3);

void FacadeXsat7(benchmark::State& state)
{
    auto s = orbits();
    double out[7];
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s->xsat7(12, inWindow(i++), out));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(FacadeXsat7);

void FacadeXecf3(benchmark::State& state)
{
    auto s = orbits();
    double pos[3], range, sine;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s->xecf3(2.1e7, station, 12, inWindow(i++), range, sine, pos));
        benchmark::DoNotOptimize(pos);
    }
}
BENCHMARK(FacadeXecf3);

void FacadeXecf7(benchmark::State& state)
{
    auto s = orbits();
    double out[7], range, sine;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s->xecf7(2.1e7, station, 12, inWindow(i++), range, sine, out));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(FacadeXecf7);

// A receiver's pattern: 32 satellites at every second of an hour, in time
// order (each satellite's window is rebuilt every 900 s).
void ReceiverHour(benchmark::State& state)
{
    auto s = orbits();
    double out[7], range, sine;
    long i = 0;
    for (auto _ : state) {
        const long second = (i / 32) % 3600;
        const int prn = static_cast<int>(i % 32) + 1;
        benchmark::DoNotOptimize(
            s->xecf7(2.1e7, station, prn, Gps_Time{518400.0 + 7200.0 + second, week}, range, sine, out));
        ++i;
    }
}
BENCHMARK(ReceiverHour);

// A window build per query, through a whole day and over to the next, files
// loaded on the way: one query every 30 s, the 32 satellites in turn, so
// that each satellite's next query lies 960 s on, beyond its window.
void AdvanceThroughADay(benchmark::State& state)
{
    auto s = orbits();
    double pos[3];
    long i = 0;
    for (auto _ : state) {
        const double t = 518400.0 + 7200.0 + static_cast<double>((i * 30) % 86400);
        benchmark::DoNotOptimize(s->xsat3(static_cast<int>(i % 32) + 1, Gps_Time{t, week}, pos));
        ++i;
    }
}
BENCHMARK(AdvanceThroughADay);

} // namespace
