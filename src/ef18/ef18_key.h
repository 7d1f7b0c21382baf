#ifndef SARVANE_EF18_KEY_H
#define SARVANE_EF18_KEY_H

#include <cstdint>

// The key of an EF18 file: week (low 16 bits), day 0 to 6 for daily and
// half-day files, hour 0 or 12 for half-day files. What a family keys by
// is its span (ef18_family.h).
struct Ef18Key {
    std::uint16_t week = 0;
    int day = 0;
    int hour = 0;
};

#endif
