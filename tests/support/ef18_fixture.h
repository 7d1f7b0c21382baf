#ifndef SARVANE_TEST_EF18_FIXTURE_H
#define SARVANE_TEST_EF18_FIXTURE_H

#include <cstdint>
#include <functional>
#include <vector>

#include "ef18_encode.h"
#include "ef18_header.h"

// One sample as a test writes it: coordinates as compact units (0.05 m) for
// the compact encoding, as metres for the wide one.
struct TestSample {
    std::uint8_t posFlag = 0;
    std::uint8_t clockFlag = 0;
    std::int32_t units[3] = {0, 0, 0};
    double metres[3] = {0.0, 0.0, 0.0};
    std::int32_t clockOffset = 0;
};

// Distinct values for every row and epoch, so that a sample read from the
// wrong place shows.
TestSample patternSample(unsigned row, std::uint32_t epoch);

// A header with the fields the library uses; every other field zero.
Ef18Header makeHeader(std::uint16_t gpsWeek, double weekSeconds, double epochInterval, std::uint32_t epochCount,
                      const std::vector<std::uint8_t>& prns);

// An EF18 file to be written by a test: any header, either encoding, and
// the samples of a generator.
struct Ef18Fixture {
    Ef18Header header{};
    bool wide = false;
    unsigned char filler = 0; // discarded wide-header bytes
    std::function<TestSample(unsigned row, std::uint32_t epoch)> sample = patternSample;

    Ef18Bytes headerBytes() const;
    // Header and satCount x epochCount samples in file order.
    Ef18Bytes bytes() const;
};

// Epoch j of a fixture, in seconds of its week.
inline double epochSeconds(const Ef18Header& h, std::uint32_t j) { return h.weekSeconds + j * h.epochInterval; }

#endif
