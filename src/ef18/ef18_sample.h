#ifndef SARVANE_EF18_SAMPLE_H
#define SARVANE_EF18_SAMPLE_H

#include <cstdint>

// One decoded sample: flags as in the file (0: usable), position in metres,
// clock offset still in units of 1e-10 s.
struct Ef18Sample {
    std::uint8_t posFlag;
    std::uint8_t clockFlag;
    double pos[3];
    std::int32_t clockOffset;
};

// Metres per unit of a compact coordinate and seconds per clock unit.
constexpr double ef18CompactUnit = 0.05;
constexpr double ef18ClockUnit = 1e-10;

#endif
