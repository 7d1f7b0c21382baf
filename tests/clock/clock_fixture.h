#ifndef SARVANE_TEST_CLOCK_FIXTURE_H
#define SARVANE_TEST_CLOCK_FIXTURE_H

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "clock_encode.h"
#include "temp_dir.h"

// A clock file of one system and day, written sample by sample: epochs
// `interval` seconds apart from `firstSecond` of the day; the offset of
// numbers[s] at epoch k is value(k, s) (NaN for missing).
struct ClockDay {
    char system = 'G';
    int week = 2155, day = 3;
    long long firstSecond = 0;
    long long interval = 30;
    int epochs = 2880;
    std::vector<int> numbers = {1, 5};
    std::function<double(int k, int s)> value = [](int k, int s) { return 1e-4 * (s + 1) + 1e-9 * k; };
};

inline std::vector<unsigned char> clockDayBytes(const ClockDay& d)
{
    ClockFileHeader h;
    h.system = d.system;
    h.week = static_cast<std::uint16_t>(d.week);
    h.satellites = static_cast<std::uint32_t>(d.numbers.size());
    h.firstTicks = (d.day * 86400LL + d.firstSecond) * clockTicksPerSecond;
    h.intervalTicks = d.interval * clockTicksPerSecond;
    h.epochs = static_cast<std::uint32_t>(d.epochs);
    std::vector<double> values;
    for (std::size_t s = 0; s < d.numbers.size(); ++s) {
        h.numbers[s] = static_cast<std::uint8_t>(d.numbers[s]);
        for (int k = 0; k < d.epochs; ++k)
            values.push_back(d.value(k, static_cast<int>(s)));
    }
    return encodeClockFile(h, values);
}

// Writes the day's file where the library looks for it under `root`.
inline std::string writeClockDay(const std::string& root, const ClockDay& d)
{
    char name[clockFileNameCapacity];
    formatClockFileName(name, d.week, d.day);
    const std::string path =
        root + (d.system != 'G' ? std::string("/") + d.system : std::string()) + "/" + name;
    writeFile(path, clockDayBytes(d));
    return path;
}

#endif
