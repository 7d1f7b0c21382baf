#ifndef SARVANE_CLOCK_GAPS_H
#define SARVANE_CLOCK_GAPS_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "gps_time.h"

// Consecutive missing samples of a day's clock series: epoch indices first
// to last, both missing.
struct MissingRun {
    std::size_t first = 0, last = 0;
    friend bool operator==(const MissingRun& a, const MissingRun& b)
    {
        return a.first == b.first && a.last == b.last;
    }
};

// One satellite's series: its number and its `epochs` values, NaN where a
// sample is missing.
struct ClockSeries {
    int number = 0;
    const double* values = nullptr;
};

// Where the samples of a day's clocks are missing: the epochs that no
// satellite holds (a gap of the product), and each satellite's other
// missing runs, by number in the order given (satellites without any left
// out).
struct ClockGaps {
    std::vector<MissingRun> everySatellite;
    std::vector<std::pair<int, std::vector<MissingRun>>> bySatellite;
};

ClockGaps clockGapsOf(const std::vector<ClockSeries>& series, std::size_t epochs);

// "18:10:00 to 19:55:00 (22 epochs)", the run's first and last missing
// epoch of a grid that starts at `first` with `interval` (GPS ticks); the
// date is given with the first epoch when `withDate`.
std::string missingRunText(const MissingRun& run, GpsTicks first, GpsTicks interval, bool withDate = false);

// The gaps as lines, each after `indent`: "every satellite: RUN, RUN" when
// there are such epochs, then "G05: RUN, ..." for each satellite, at most
// `shownRuns` runs each ("and N more").
void printClockGaps(std::ostream& out, const ClockGaps& gaps, char system, GpsTicks first, GpsTicks interval,
                    const std::string& indent, std::size_t shownRuns = 3);

#endif
