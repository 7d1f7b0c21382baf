// Writes a few valid inputs of the EF18 fuzzer into a directory: small
// compact and wide files with a request time inside them.
#include <cstdio>
#include <cstring>
#include <string>

#include "ef18_encode.h"
#include "seed_file.h"

namespace {

// The seed is a request followed by a file image: one byte of orbit type, the week low byte first
// (2048 gives 0x00, 0x08), eight bytes of seconds, then the EF18 header and samples.
void writeSeed(const std::string& path, int orbitType, std::uint16_t week, double seconds, bool wide)
{
    Ef18Bytes bytes = {static_cast<unsigned char>(orbitType), static_cast<unsigned char>(week & 0xFF),
                       static_cast<unsigned char>(week >> 8)};
    unsigned char t[8];
    // Copies the double in the host's own byte order, unlike the week above.
    std::memcpy(t, &seconds, sizeof t);
    bytes.insert(bytes.end(), t, t + 8);

    Ef18Header h{};
    h.gpsWeek = week;
    // The 24 epochs run from 0 to 23 * 900 = 20700 s of the week.
    h.weekSeconds = 0.0;
    h.epochInterval = 900.0;
    h.epochCount = 24;
    h.satCount = 2;
    h.prnList[0] = 1;
    h.prnList[1] = 5;
    appendHeader(bytes, h, wide);
    // Samples go epoch by epoch, with both satellites in prnList order inside each.
    for (std::uint32_t j = 0; j < h.epochCount; ++j)
        for (int i = 0; i < 2; ++i) {
            // Units are 5 cm: X starts at 500000000 * 0.05 = 25000000 m and grows 50 m per epoch.
            const std::int32_t units[3] = {static_cast<std::int32_t>(500000000 + j * 1000), -3000000, i};
            const double metres[3] = {units[0] * 0.05, units[1] * 0.05, units[2] * 0.05};
            if (wide)
                appendWideSample(bytes, 0, j == 5, metres, 100 + static_cast<std::int32_t>(j));
            else
                appendCompactSample(bytes, j == 7, 0, units, 100 + static_cast<std::int32_t>(j));
        }
    writeSeedFile(path, bytes);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // 10800 s is epoch 12, leaving at least 8 epochs on either side.
    writeSeed(dir + "/compact-weekly", 0, 2048, 10800.0, false);
    writeSeed(dir + "/compact-half-day", 3, 2048, 10800.0, false);
    writeSeed(dir + "/wide-daily", 4, 2048, 9000.0, true);
    return 0;
}
