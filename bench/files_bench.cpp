// Costs on the ten bundled days converted to weekly compact and daily wide
// files: one file load beside one read of the same bytes (and, for the
// weekly file, beside storing its decoded samples alone), requests at
// random times over the ten days (window builds and file loads included),
// and the C interface's batch call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "convert.h"
#include "ef18_slot.h"
#include "sarvane.h"
#include "sarvane_c.h"
#include "scratch_dir.h"

namespace {

constexpr std::uint16_t week = 2048;

// The ten bundled days of SP3, in order.
std::vector<std::string> tenDayInputs()
{
    std::vector<std::string> inputs;
    for (int day = 97; day <= 106; ++day)
        inputs.push_back(std::string(SARVANE_TEST_DATA_DIR) + "/WUM0MGXFIN_2019" + (day < 100 ? "0" : "") +
                         std::to_string(day) + "0000_01D_15M_ORB.SP3.gz");
    return inputs;
}

class TenDays {
public:
    static const TenDays& get()
    {
        static TenDays days;
        return days;
    }
    std::string dir(int orbitType) const { return scratch.path() + "/type" + std::to_string(orbitType); }

private:
    TenDays()
    {
        const std::vector<std::string> inputs = tenDayInputs();
        for (int type : {0, 4}) {
            ConvertRequest request;
            request.orbitType = type;
            request.outDir = dir(type);
            request.inputs = inputs;
            std::filesystem::create_directories(request.outDir);
            convertSp3ToEf18(request);
        }
    }
    ScratchDir scratch;
};

// The weekly compact file of week 2048 (seven days) and the daily wide file
// of its day 3.
struct FileCase {
    int orbitType;
    int day;
    std::string name;
};
const FileCase weekly{0, 0, "ecf2048.eph"};
const FileCase daily{4, 3, "ecf20483.ore"};

void loadFile(benchmark::State& state, const FileCase& c)
{
    const std::string dir = TenDays::get().dir(c.orbitType);
    Ef18Slot slot;
    slot.setSlotType(c.orbitType);
    slot.pathBuffer.setDirectory(dir.c_str());
    for (auto _ : state) {
        ErrorStatus status;
        if (slot.openAndLoad({week, c.day, 0}, status) != 1)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(slot.rows);
        slot.freeRows();
    }
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(dir + "/" + c.name));
}

// The floor: the same file's bytes read into memory with one fread.
void readFile(benchmark::State& state, const FileCase& c)
{
    const std::string path = TenDays::get().dir(c.orbitType) + "/" + c.name;
    const auto size = std::filesystem::file_size(path);
    std::vector<unsigned char> bytes(size);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr || std::fread(bytes.data(), 1, size, f) != size)
            state.SkipWithError("read failed");
        if (f != nullptr)
            std::fclose(f);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// What storing a file's decoded samples costs by itself: a fresh block of
// satCount x epochCount samples per load, written in file order (epoch by
// epoch, row after row), as a load writes them.
void storeSamples(benchmark::State& state, const FileCase& c)
{
    const std::string dir = TenDays::get().dir(c.orbitType);
    Ef18Slot slot;
    slot.setSlotType(c.orbitType);
    slot.pathBuffer.setDirectory(dir.c_str());
    ErrorStatus status;
    if (slot.openAndLoad({week, c.day, 0}, status) != 1)
        state.SkipWithError("load failed");
    const std::uint32_t epochs = slot.header.epochCount;
    const unsigned satellites = slot.header.satCount;
    slot.freeRows();
    for (auto _ : state) {
        auto* block = static_cast<Ef18Sample*>(std::malloc(sizeof(Ef18Sample) * satellites * epochs));
        for (std::uint32_t j = 0; j < epochs; ++j)
            for (unsigned i = 0; i < satellites; ++i) {
                Ef18Sample& sample = block[i * epochs + j];
                sample.posFlag = 0;
                sample.clockFlag = 0;
                sample.pos[0] = j;
                sample.pos[1] = i;
                sample.pos[2] = 1.0;
                sample.clockOffset = 0;
            }
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}

void FileLoadWeekly(benchmark::State& state) { loadFile(state, weekly); }
void StoreSamplesWeekly(benchmark::State& state) { storeSamples(state, weekly); }
void RawReadWeekly(benchmark::State& state) { readFile(state, weekly); }
void FileLoadDaily(benchmark::State& state) { loadFile(state, daily); }
void RawReadDaily(benchmark::State& state) { readFile(state, daily); }
BENCHMARK(FileLoadWeekly);
BENCHMARK(RawReadWeekly);
BENCHMARK(StoreSamplesWeekly);
BENCHMARK(FileLoadDaily);
BENCHMARK(RawReadDaily);

// The converter on the ten days, into a new directory each time: orbit
// type 3 (half-day files) and 4 (daily wide files); the figure is per day
// converted, reading and decompressing the SP3 and flushing the files
// included (wall-clock time).
void ConvertTenDays(benchmark::State& state)
{
    const std::vector<std::string> inputs = tenDayInputs();
    ScratchDir scratch;
    int run = 0;
    for (auto _ : state) {
        ConvertRequest request;
        request.orbitType = static_cast<int>(state.range(0));
        request.outDir = scratch.path() + "/run" + std::to_string(++run);
        request.inputs = inputs;
        if (convertSp3ToEf18(request).files.empty())
            state.SkipWithError("conversion failed");
        state.PauseTiming();
        std::filesystem::remove_all(request.outDir);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}
BENCHMARK(ConvertTenDays)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Position requests for random satellites at random times over the ten days
// of daily wide files, in no order: nearly every request builds a window,
// and the four file slots keep loading files.
void RandomTimesTenDays(benchmark::State& state)
{
    Sarvane orbits(4);
    orbits.setOrbitPath(TenDays::get().dir(4).c_str());
    std::mt19937 random(9);
    std::uniform_real_distribution<double> hours(4.0, 236.0);
    std::uniform_int_distribution<int> prn(1, 32);
    constexpr int count = 4096;
    std::vector<Gps_Time> times(count);
    std::vector<int> prns(count);
    for (int i = 0; i < count; ++i) {
        const double s = hours(random) * 3600;
        const int w = static_cast<int>(s / 604800);
        times[i] = Gps_Time{s - w * 604800.0, static_cast<std::uint16_t>(week + w)};
        prns[i] = prn(random);
    }
    double pos[3];
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(orbits.xsat3(prns[i], times[i], pos));
        i = (i + 1) % count;
    }
}
BENCHMARK(RandomTimesTenDays);

// The C interface's batch form: 1024 positions of one satellite in one
// served window per call; the figure is per query.
void CBatchXsat3(benchmark::State& state)
{
    SarvaneHandle* orbits = sarvane_new(4);
    sarvane_set_orbit_path(orbits, TenDays::get().dir(4).c_str());
    constexpr int n = 1024;
    std::vector<int> prns(n, 12), weeks(n, week), status(n);
    std::vector<double> seconds(n), pos(3 * n);
    for (int i = 0; i < n; ++i)
        seconds[i] = 3 * 86400.0 + 43200.0 + i * (899.0 / n);
    for (auto _ : state)
        benchmark::DoNotOptimize(sarvane_xsat3_batch(orbits, n, prns.data(), weeks.data(), seconds.data(),
                                                     pos.data(), status.data()));
    state.SetItemsProcessed(state.iterations() * n);
    sarvane_free(orbits);
}
BENCHMARK(CBatchXsat3);

// The C interface's batch form on position queries for random satellites at
// random times over the ten days of daily wide files, given in no order and
// given sorted by time; the figures are per query. A million queries show
// what the batch's own ordering costs; ten thousand make nearly every query
// build a window (30720 windows serve the ten days).
struct RandomBatch {
    std::vector<int> prns, weeks;
    std::vector<double> seconds;
    RandomBatch(int count, bool sorted)
    {
        std::mt19937 random(17);
        std::uniform_real_distribution<double> hours(4.0, 236.0);
        std::uniform_int_distribution<int> prn(1, 32);
        std::vector<std::pair<double, int>> queries(count);
        for (auto& q : queries) {
            q.first = hours(random) * 3600;
            q.second = prn(random);
        }
        if (sorted)
            std::sort(queries.begin(), queries.end());
        for (const auto& q : queries) {
            const int w = static_cast<int>(q.first / 604800);
            prns.push_back(q.second);
            weeks.push_back(week + w);
            seconds.push_back(q.first - w * 604800.0);
        }
    }
    int size() const { return static_cast<int>(prns.size()); }
};

// The batch through sarvane_xsat3_batch on threads threads, once an iteration.
void answerBatch(benchmark::State& state, const RandomBatch& batch, int threads)
{
    const int n = batch.size();
    SarvaneHandle* orbits = sarvane_new(4);
    sarvane_set_orbit_path(orbits, TenDays::get().dir(4).c_str());
    sarvane_set_threads(orbits, threads);
    std::vector<double> pos(3 * std::size_t(n));
    std::vector<int> status(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(sarvane_xsat3_batch(orbits, n, batch.prns.data(), batch.weeks.data(),
                                                     batch.seconds.data(), pos.data(), status.data()));
    state.SetItemsProcessed(state.iterations() * n);
    sarvane_free(orbits);
}

void randomBatch(benchmark::State& state, int count, bool sorted)
{
    answerBatch(state, RandomBatch(count, sorted), 1);
}

void CBatchRandom(benchmark::State& state) { randomBatch(state, 1000000, false); }
void CBatchSorted(benchmark::State& state) { randomBatch(state, 1000000, true); }
void CBatchBuilds(benchmark::State& state) { randomBatch(state, 10000, false); }
BENCHMARK(CBatchRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(CBatchSorted)->Unit(benchmark::kMillisecond);
BENCHMARK(CBatchBuilds)->Unit(benchmark::kMicrosecond);

// The batch calls on threads of their own: 10^7 random queries over the ten
// days in time order (or in none), answered with 1, 2, 4, 8 and 15 threads;
// the figures are per query. Run apart from the others, on as many
// processors as threads (scripts/run-bench).
void threadedBatch(benchmark::State& state, bool sorted)
{
    static const RandomBatch inOrder(10000000, true);
    static const RandomBatch noOrder(10000000, false);
    answerBatch(state, sorted ? inOrder : noOrder, static_cast<int>(state.range(0)));
}
void CBatchThreadsSorted(benchmark::State& state) { threadedBatch(state, true); }
void CBatchThreadsRandom(benchmark::State& state) { threadedBatch(state, false); }
void threadCounts(benchmark::internal::Benchmark* b)
{
    for (int threads : {1, 2, 4, 8, 15})
        b->Arg(threads);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(CBatchThreadsSorted)->Apply(threadCounts);
BENCHMARK(CBatchThreadsRandom)->Apply(threadCounts);

} // namespace
