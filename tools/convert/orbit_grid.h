#ifndef SARVANE_ORBIT_GRID_H
#define SARVANE_ORBIT_GRID_H

#include <cstdint>
#include <vector>

#include "gps_time.h"
#include "sp3_file.h"

// A satellite's record at one epoch of the grid, and the input it came from.
struct GridSample {
    bool present = false;
    int input = -1;
    Sp3Record record;
};

// The epochs of all inputs merged onto one grid of equally spaced epochs,
// from the earliest epoch of any input to the latest. Epochs that no input
// supplies (gaps) hold no samples.
struct OrbitGrid {
    GpsTicks first = 0;
    GpsTicks interval = 0;
    std::size_t epochCount = 0;
    std::vector<int> prns; // every GPS satellite listed by an input, ascending

    GpsTicks time(std::size_t k) const { return first + static_cast<GpsTicks>(k) * interval; }
    bool supplied(std::size_t k) const { return block[k] >= 0; }
    // PRNs listed by the inputs that supply epoch k, bit p - 1 for PRN p.
    std::uint64_t listedAt(std::size_t k) const { return listed[k]; }
    // The first input (in command-line order) that supplies epoch k, or -1.
    int sourceAt(std::size_t k) const { return source[k]; }
    // The sample of prns[column] at epoch k; nullptr where there is none.
    const GridSample* sample(std::size_t k, std::size_t column) const;
    // Column of PRN p in prns, or -1 (also for p outside 1 to sp3MaxPrn).
    int columnOf(int prn) const { return prn >= 1 && prn <= sp3MaxPrn ? column[prn] : -1; }

    std::vector<int> block; // per epoch: its block of samples, or -1
    std::vector<std::uint64_t> listed; // per epoch
    std::vector<int> source; // per epoch
    std::vector<GridSample> samples; // one block of prns.size() samples per supplied epoch
    int column[sp3MaxPrn + 1] = {};
};

// Merges the inputs epoch by epoch. They must share one epoch interval and
// one grid; where two supply the same epoch, each satellite that both hold
// must have the same values. Throws a ToolError otherwise.
OrbitGrid mergeSp3Files(const std::vector<Sp3File>& inputs);

#endif
