/*
 * Builds the complete bytes of a precise clock file in memory: the header at fixed offsets, then
 * the samples.
 */
#include "clock_encode.h"

#include <cmath>
#include <cstring>

#include "little_endian.h"

std::vector<unsigned char> encodeClockFile(const ClockFileHeader& header, const std::vector<double>& values)
{
    using little_endian::encode;
    const std::size_t headerBytes = clockHeaderBytes(header.satellites);
    // The zero fill supplies the bytes not written below: offset 9, offsets 36 to 39 and the
    // padding after the satellite numbers.
    std::vector<unsigned char> out(headerBytes + 8 * values.size(), 0);
    std::memcpy(out.data(), clockFileMagic, sizeof clockFileMagic);
    out[8] = static_cast<unsigned char>(header.system);
    encode(header.week, out.data() + 10);
    encode(header.satellites, out.data() + 12);
    encode(header.firstTicks, out.data() + 16);
    encode(header.intervalTicks, out.data() + 24);
    encode(header.epochs, out.data() + 32);
    for (std::uint32_t i = 0; i < header.satellites && i < clockMaxSatellites; ++i)
        out[clockFixedHeaderBytes + i] = header.numbers[i];
    unsigned char* at = out.data() + headerBytes;
    for (const double v : values) {
        if (std::isnan(v)) {
            // One fixed pattern for each NaN, so the file does not depend on the NaN's payload.
            encode(clockMissingBits, at);
        } else {
            encode(v, at);
        }
        at += 8;
    }
    return out;
}
