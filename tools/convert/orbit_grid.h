#ifndef SARVANE_ORBIT_GRID_H
#define SARVANE_ORBIT_GRID_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gps_time.h"
#include "sp3_file.h"

// A satellite's merged sample at one epoch of the grid. Position and clock
// are chosen apart and may come from different sources.
struct GridSample {
    bool present = false;
    int input = -1;      // source of the position (and of record.line)
    int clockInput = -1; // source of the clock
    Sp3Record record;
};

// One source of samples: an SP3 input, or an EF18 file of the output
// directory read back (an "existing" source). Sources are ranked by their
// place in the list: existing files first, then the inputs in command-line
// order; with --force the later of two tied sources wins.
struct MergeSource {
    const Sp3File* file = nullptr;
    bool existing = false;
    // For a file read back: the files of the directory after it, in time
    // order. A file ends at its day (week, arc), the data it was written
    // from need not: its runs of usable epochs go on into these, as those
    // of an input go on beyond the grid, so that they do not depend on
    // whether the next day came in the same run or lies in the directory.
    std::vector<const Sp3File*> continuedBy;
};

struct MergeRules {
    bool force = false; // ties and large disagreements go to the later source
    bool wide = false;  // values compared as metres (the wide encoding), else as compact units
};

// What the overlaps of the sources came to, counted in samples (one
// satellite at one epoch, position and clock together) so that a user can
// check them against satellites times epochs.
struct OverlapReport {
    std::size_t sharedEpochs = 0;       // epochs at which several sources hold a satellite
    std::size_t shared = 0;             // samples that several sources hold
    std::size_t resolved = 0;           // of them, where the sources gave different values or flags
    std::size_t resolvedPositions = 0;  // of those, where the positions differed
    std::size_t resolvedClocks = 0;     // and where the clocks did
    std::size_t wider = 0;              // resolved between values both followed by usable epochs
    double largestPositionMetres = 0.0; // largest distance of a usable loser from its winner
    double largestClockNanoseconds = 0.0;
};

// The samples of all sources merged onto one grid of equally spaced epochs.
// Epochs that no source holds (gaps) hold no samples.
struct OrbitGrid {
    GpsTicks first = 0;
    GpsTicks interval = 0;
    std::size_t epochCount = 0;
    std::vector<int> prns; // every satellite listed by a source, ascending

    GpsTicks time(std::size_t k) const { return first + static_cast<GpsTicks>(k) * interval; }
    bool supplied(std::size_t k) const { return block[k] >= 0; }
    // PRNs listed by the sources that hold epoch k, bit p - 1 for PRN p.
    std::uint64_t listedAt(std::size_t k) const { return listed[k]; }
    // The source that gives epoch k (most of its winning positions, else
    // clocks; the later source of a tie), or -1.
    int sourceAt(std::size_t k) const { return source[k]; }
    // Whether an SP3 input / an existing file holds epoch k.
    bool heldByInput(std::size_t k) const { return (heldBy[k] & heldByInputBit) != 0; }
    bool heldByExisting(std::size_t k) const { return (heldBy[k] & heldByExistingBit) != 0; }
    // Whether some source holds a usable position or clock at epoch k. Only
    // such epochs bound a file: once written, an epoch whose values are all
    // flagged cannot be told from padding, so it must not decide where a
    // file starts or ends.
    bool hasData(std::size_t k) const { return (heldBy[k] & heldWithDataBit) != 0; }
    // The sample of prns[column] at epoch k; nullptr where there is none.
    const GridSample* sample(std::size_t k, std::size_t column) const;
    // The worst (largest) accuracy code that a source holding prns[column]
    // at epoch k gives it; 0 where none does.
    std::int8_t accuracyAt(std::size_t k, std::size_t column) const;
    // Column of PRN p in prns, or -1 (also for p outside 1 to sp3MaxPrn).
    int columnOf(int prn) const { return prn >= 1 && prn <= sp3MaxPrn ? column[prn] : -1; }

    static constexpr std::uint8_t heldByInputBit = 1, heldByExistingBit = 2, heldWithDataBit = 4;
    std::vector<int> block;            // per epoch: its block of samples, or -1
    std::vector<std::uint64_t> listed; // per epoch
    std::vector<int> source;           // per epoch
    std::vector<std::uint8_t> heldBy;  // per epoch
    std::vector<GridSample> samples;   // one block of prns.size() samples per supplied epoch
    std::vector<std::int8_t> accuracy; // laid out as samples
    int column[sp3MaxPrn + 1] = {};
};

// The grid from `first` to `last` (both on it) with `interval`: which
// epochs the sources hold, and their satellites; no samples. What the
// files to write are planned from.
OrbitGrid gridOfEpochs(const std::vector<MergeSource>& sources, GpsTicks first, GpsTicks last,
                       GpsTicks interval);

// Merges the epochs of the sources from `first` to `last` (both on the
// grid of `interval` that the sources lie on) epoch by epoch. Where several hold a satellite at an
// epoch, position and clock are judged apart, each by its own flag:
// - a usable value wins over a flagged one;
// - of usable values, the one followed by the most consecutive usable
//   epochs of that satellite in its own source (counted beyond `last`
//   too, and for a file read back into the files that continue it) wins:
//   a product's first epoch beats another product's last one;
// - equal values are no conflict; a tie between different values is one
//   (two products cover the same span) and throws a ToolError, unless
//   rules.force, when the later source wins;
// - so is a loser that is itself followed by usable epochs (the products
//   overlap by more than their boundary epoch: which one goes on longer
//   may depend on where a file read back ends), unless rules.force;
// - a usable value that differs from the winner by more than 1 m or 1 us
//   throws a ToolError naming both sources and the epoch (different
//   products mixed), unless rules.force.
OrbitGrid mergeSources(const std::vector<MergeSource>& sources, GpsTicks first, GpsTicks last,
                       GpsTicks interval, const MergeRules& rules, OverlapReport& report);

#endif
