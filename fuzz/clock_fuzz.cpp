// Feeds arbitrary bytes to the precise clocks: as a clock file that the
// library's class loads and queries, or as a RINEX clock file that the
// converter reads and plans. The class answers 0 or 1 (an answer finite,
// a refusal with a reason and the output untouched), and its copies and
// assignments, made before and after its queries, answer bit for bit as
// it does; the reader and the planning return or throw ToolError, and a
// plan keeps its interval and size within the converter's bounds. A plan
// of a few samples is converted too (into the scratch directory), and its
// files are queried at every record. Anything else, a crash, a sanitizer
// report or an allocation beyond the limits that scripts/fuzz sets, stops
// the run.
//
// Input: byte 0 even: the rest is the clock file of week 2155 day 3 (GPS);
// its first bytes are the query times and satellites, the rest the file.
// Byte 0 odd: the rest is the RINEX text.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "clock_convert.h"
#include "fuzz_input.h"
#include "rinex_clock.h"
#include "sarvane_clock.h"
#include "tool_error.h"

namespace {

constexpr std::size_t queryBytes = 8 * 10;
// Plans of at most this many samples are converted as well: enough for the
// merge of several epochs and satellites, fast enough for the fuzzer.
constexpr std::uint64_t convertedSamples = 4096;

void write(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size)
        std::abort();
    std::fclose(out);
}

struct Query {
    char system;
    int number;
    Gps_Time t;
};

// What a query gave: the result, the reason and the offset's bits.
struct Answer {
    int result, reason;
    std::uint64_t bits;
    bool operator!=(const Answer& o) const
    {
        return result != o.result || reason != o.reason || bits != o.bits;
    }
};

Answer ask(SarvaneClock& clocks, const Query& q)
{
    double offset = -7.0;
    const int answered = clocks.clock(q.system, q.number, q.t, offset);
    if (answered == 1 && (!std::isfinite(offset) || clocks.reason() != sarvaneClockAnswered))
        fuzzFault("an answer that is not finite, or with a reason");
    if (answered == 0 && (offset != -7.0 || clocks.reason() == sarvaneClockAnswered))
        fuzzFault("a refusal that wrote its output or gave no reason");
    if (answered != 0 && answered != 1)
        fuzzFault("a query returned neither 0 nor 1");
    Answer a{answered, clocks.reason(), 0};
    std::memcpy(&a.bits, &offset, sizeof a.bits);
    return a;
}

// The plan of a RINEX text that the reader took, its bounds checked; a
// small plan converted into `out` (made anew) and every record asked back.
// Where its epoch and the interval are whole seconds the query lands on
// the sample itself and answers the value of the last record of that
// satellite and epoch (--force); elsewhere a query time in seconds is not
// the epoch itself, and only the answer's form is checked.
void planAndConvert(const RinexClockFile& f, const std::string& out)
{
    const ClockGridPlan plan = planClockGrid({f});
    if (plan.interval < clockMinInterval || plan.samples > clockMaxSamplesPerRun || plan.files == 0)
        fuzzFault("a plan beyond the converter's bounds");
    for (const RinexClockRecord& r : f.records)
        if ((r.time - plan.anchor) % plan.interval != 0)
            fuzzFault("a record off its plan's grid");
    if (plan.samples > convertedSamples)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(out, ignored);
    ConvertRequest request(4, out, {f.path});
    request.replace = true;
    request.force = true;
    request.wait = false;
    const ClockConvertSummary s = convertRinexClocks(request);
    if (s.interval != plan.interval || s.files.size() != plan.files)
        fuzzFault("a conversion that is not its plan");
    std::map<std::tuple<char, int, GpsTicks>, double> last;
    for (const RinexClockRecord& r : f.records)
        last[{r.satellite.system, r.satellite.number, r.time}] = r.offset;
    SarvaneClock clocks;
    clocks.setOrbitPath(out.c_str());
    for (const auto& [key, value] : last) {
        const auto [system, number, time] = key;
        const Query q{system, number,
                      Gps_Time{static_cast<double>(floorMod(time, ticksPerWeek)) / ticksPerSecond,
                               static_cast<std::uint16_t>(floorDiv(time, ticksPerWeek))}};
        const Answer a = ask(clocks, q);
        if (time % ticksPerSecond == 0 && plan.interval % ticksPerSecond == 0) {
            // A value no satellite clock can have is stored as missing.
            if (!(std::fabs(value) <= clockMaxOffset)) {
                if (a.result != 0)
                    fuzzFault("a converted value beyond the clock bound that the class gives");
                continue;
            }
            std::uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            if (a.result != 1 || a.bits != bits)
                fuzzFault("a converted record that the class does not give back");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const std::string dir = fuzzScratchDirectory();
    if (data[0] % 2 == 1) {
        const std::string path = dir + "/input.clk.txt";
        write(path, data + 1, size - 1);
        try {
            const RinexClockFile f = readRinexClockFile(path);
            for (const RinexClockRecord& r : f.records)
                if (!std::isfinite(r.offset))
                    fuzzFault("a record's offset is not finite");
            planAndConvert(f, dir + "/converted");
        } catch (const ToolError&) {
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the RINEX clock reader or converter threw %s\n", e.what());
            std::abort();
        }
        return 0;
    }
    FuzzInput in(data + 1, size - 1 < queryBytes ? size - 1 : queryBytes);
    const std::size_t fileAt = 1 + (size - 1 < queryBytes ? size - 1 : queryBytes);
    write(dir + "/ecf21553.clk", data + fileAt, size - fileAt);
    std::vector<Query> queries;
    for (int q = 0; q < 8; ++q) {
        const char system = in.byte() % 2 == 0 ? 'G' : static_cast<char>(in.byte());
        const int number = in.byte();
        const double seconds = in.byte() % 2 == 0 ? 3 * 86400.0 + in.u16() * 1.5 : in.pick(fuzzSpecialValues);
        queries.push_back({system, number, Gps_Time{seconds, 2155}});
    }
    SarvaneClock clocks;
    clocks.setOrbitPath(dir.c_str());
    const SarvaneClock copiedBefore(clocks);
    std::vector<Answer> expected;
    for (const Query& q : queries)
        expected.push_back(ask(clocks, q));
    SarvaneClock copiedAfter(clocks);
    SarvaneClock assigned;
    assigned = clocks;
    SarvaneClock before(copiedBefore);
    for (SarvaneClock* c : {&copiedAfter, &assigned, &before, &clocks})
        for (std::size_t q = 0; q < queries.size(); ++q)
            if (ask(*c, queries[q]) != expected[q])
                fuzzFault("a copy, an assignment or the original asked again answers otherwise");
    return 0;
}
