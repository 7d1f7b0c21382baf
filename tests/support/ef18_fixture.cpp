/*
 * Builds EF18 test files in memory: a header first, then one sample per satellite and epoch from
 * the fixture's generator, in the wide or the compact encoding.
 */
#include "ef18_fixture.h"

#include <algorithm>

TestSample patternSample(unsigned row, std::uint32_t epoch)
{
    TestSample s;
    // Row 2, epoch 3 gives 2000030, and the axes add 0 to 2; the factor 10 keeps neighbouring
    // epochs apart.
    const auto base = static_cast<std::int32_t>(row * 1000000 + epoch * 10);
    for (int k = 0; k < 3; ++k) {
        s.units[k] = base + k;
        s.metres[k] = 20000000.0 + row * 1000.0 + epoch * 0.125 + k;
    }
    s.clockOffset = -static_cast<std::int32_t>(row * 100 + epoch);
    return s;
}

Ef18Header makeHeader(std::uint16_t gpsWeek, double weekSeconds, double epochInterval, std::uint32_t epochCount,
                      const std::vector<std::uint8_t>& prns)
{
    Ef18Header h{};
    h.gpsWeek = gpsWeek;
    h.weekSeconds = weekSeconds;
    h.epochInterval = epochInterval;
    h.epochCount = epochCount;
    h.satCount = static_cast<std::uint8_t>(prns.size());
    // A list longer than prnList is cut here, while satCount still counts all of it.
    std::copy_n(prns.begin(), std::min<std::size_t>(prns.size(), ef18PrnListSize), h.prnList);
    return h;
}

Ef18Bytes Ef18Fixture::headerBytes() const
{
    Ef18Bytes out;
    appendHeader(out, header, wide, filler);
    return out;
}

Ef18Bytes Ef18Fixture::bytes() const
{
    Ef18Bytes out = headerBytes();
    // Epochs form the outer loop, so all satellites of one epoch lie together.
    for (std::uint32_t j = 0; j < header.epochCount; ++j)
        for (unsigned i = 0; i < header.satCount; ++i) {
            const TestSample s = sample(i, j);
            if (wide)
                appendWideSample(out, s.posFlag, s.clockFlag, s.metres, s.clockOffset);
            else
                appendCompactSample(out, s.posFlag, s.clockFlag, s.units, s.clockOffset);
        }
    return out;
}
