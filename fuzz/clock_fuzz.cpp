// Feeds arbitrary bytes to the precise clocks: as a clock file that the
// library's class loads and queries, or as a RINEX clock file that the
// converter's reader reads. The class answers 0 or 1 (an answer finite,
// a refusal with a reason and the output untouched); the reader returns or
// throws ToolError. Anything else, a crash or a sanitizer report stops the
// run.
//
// Input: byte 0 even: the rest is the clock file of week 2155 day 3 (GPS);
// its first bytes are the query times and satellites, the rest the file.
// Byte 0 odd: the rest is the RINEX text.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "rinex_clock.h"
#include "sarvane_clock.h"
#include "tool_error.h"

namespace {

constexpr std::size_t queryBytes = 8 * 10;

void write(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size)
        std::abort();
    std::fclose(out);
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
        } catch (const ToolError&) {
        } catch (const std::exception& e) {
            std::fprintf(stderr, "readRinexClockFile threw %s\n", e.what());
            std::abort();
        }
        return 0;
    }
    FuzzInput in(data + 1, size - 1 < queryBytes ? size - 1 : queryBytes);
    const std::size_t fileAt = 1 + (size - 1 < queryBytes ? size - 1 : queryBytes);
    write(dir + "/ecf21553.clk", data + fileAt, size - fileAt);
    SarvaneClock clocks;
    clocks.setOrbitPath(dir.c_str());
    for (int q = 0; q < 8; ++q) {
        const char system = in.byte() % 2 == 0 ? 'G' : static_cast<char>(in.byte());
        const int number = in.byte();
        const double seconds = in.byte() % 2 == 0 ? 3 * 86400.0 + in.u16() * 1.5 : in.pick(fuzzSpecialValues);
        double offset = -7.0;
        const int answered = clocks.clock(system, number, Gps_Time{seconds, 2155}, offset);
        if (answered == 1 && (!std::isfinite(offset) || clocks.reason() != sarvaneClockAnswered))
            fuzzFault("an answer that is not finite, or with a reason");
        if (answered == 0 && (offset != -7.0 || clocks.reason() == sarvaneClockAnswered))
            fuzzFault("a refusal that wrote its output or gave no reason");
    }
    return 0;
}
