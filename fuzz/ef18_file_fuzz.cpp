// Feeds arbitrary bytes to the EF18 loader and, when they load, to the file
// cache and the interpolator, at request times taken from the input. Under
// the address, undefined-behaviour and float-cast-overflow sanitizers any
// read or write outside what the loader allocated, or any conversion that
// does not fit, stops the run.
//
// A header may announce any counts; the loader compares them with the
// file's size before it asks for the sample block, so no input makes it
// ask for more memory than its bytes can fill, and the run keeps
// libFuzzer's and the sanitizer's default limits on allocations.
//
// Input: byte 0 chooses the orbit type (0 to 4), bytes 1 to 2 the week the
// file is opened for, bytes 3 to 10 a request time's seconds; the rest is
// the file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "ef18_file_name.h"
#include "eph_ef18_file.h"
#include "fuzz_input.h"

namespace {

constexpr std::size_t prefixSize = 11;

void touchEverySample(const Ef18Slot& slot, double& sink)
{
    for (unsigned i = 0; i < slot.header.satCount; ++i)
        for (std::uint32_t j = 0; j < slot.header.epochCount; ++j)
            sink += slot.rows[i][j].pos[0] + slot.rows[i][j].clockOffset;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < prefixSize)
        return 0;
    const int orbitType = data[0] % 5;
    const int week = data[1] | data[2] << 8;
    double seconds;
    std::memcpy(&seconds, data + 3, sizeof seconds);
    const std::uint8_t* file = data + prefixSize;
    const std::size_t fileSize = size - prefixSize;

    // The loader alone, from memory.
    double sink = 0;
    {
        std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(file), fileSize, "rb");
        if (stream == nullptr)
            return 0;
        Ef18Slot slot;
        slot.setSlotType(orbitType);
        ErrorStatus status{};
        if (slot.load(stream, "fuzz", week, status) == 1)
            touchEverySample(slot, sink);
    }

    // The same bytes as the file of the request's key, through the cache,
    // the raw samples and the interpolator.
    const int day = static_cast<int>(data[1] % 7);
    const int hour = data[2] % 2 != 0 ? 12 : 0;
    char name[ef18FileNameCapacity];
    const std::string path = fuzzScratchDirectory() + "/" +
                             formatEf18FileName(name, orbitType, {static_cast<std::uint16_t>(week), day, hour});
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file, 1, fileSize, out);
        std::fclose(out);
    }
    EphEf18File source(true);
    source.SetOrbitType(orbitType);
    source.setOrbitPath(fuzzScratchDirectory().c_str());
    const auto w = static_cast<std::uint16_t>(week);
    const Gps_Time times[] = {{seconds, w}, {day * 86400.0 + 3600.0 * (data[2] % 24), w}, {0.0, w}};
    for (const Gps_Time& t : times)
        for (int prn : {1, 5, 32, 64, 65, 257}) {
            double out[7];
            Gps_Time first{}, last{};
            double interval = 0;
            source.span(prn, t, &first, &last, &interval);
            if (source.rawPosition(prn, t, t, t, out) == 1)
                sink += out[0];
            source.rawClock(prn, t, t, t, out);
            if (source.posVelClock(prn, t, out) == 1)
                sink += out[6];
        }
    std::remove(path.c_str());
    return sink == 12345.678 ? 1 : 0; // keeps the reads from being optimised away
}
