/*
 * Turns the NaN samples of clock series into runs of epoch indices and writes these as times.
 * clockGapsOf marks the missing epochs and runsOf joins them; printClockGaps then prints the
 * result through printRuns and missingRunText. An epoch that no series holds is kept out of the
 * satellites' own runs, so it is reported once.
 */
#include "clock_gaps.h"

#include <cmath>
#include <ostream>

#include "satellite_id.h"

namespace {

// The runs of the epochs `missing` marks.
std::vector<MissingRun> runsOf(const std::vector<bool>& missing)
{
    std::vector<MissingRun> runs;
    for (std::size_t k = 0; k < missing.size(); ++k) {
        if (!missing[k])
            continue;
        // Extends the last run when k follows it directly: missing epochs 2, 3 and 5 become {2, 3}
        // and {5, 5}.
        if (!runs.empty() && runs.back().last + 1 == k)
            runs.back().last = k;
        else
            runs.push_back({k, k});
    }
    return runs;
}

std::string timeOfDay(GpsTicks t)
{
    const std::string text = formatCalendar(calendarFromGpsTicks(t));
    const std::size_t space = text.find(' ');
    return space == std::string::npos ? text : text.substr(space + 1);
}

void printRuns(std::ostream& out, const std::vector<MissingRun>& runs, GpsTicks first, GpsTicks interval,
               std::size_t shown)
{
    const char* separator = " ";
    for (std::size_t i = 0; i < runs.size() && i < shown; ++i) {
        out << separator << missingRunText(runs[i], first, interval);
        separator = ", ";
    }
    // With 5 runs and `shown` 3, the line ends in " and 2 more".
    if (runs.size() > shown)
        out << " and " << runs.size() - shown << " more";
    out << '\n';
}

} // namespace

ClockGaps clockGapsOf(const std::vector<ClockSeries>& series, std::size_t epochs)
{
    ClockGaps gaps;
    // Starts true so that one present sample clears an epoch; without any series it starts false,
    // and no gap is reported.
    std::vector<bool> none(epochs, !series.empty());
    // Each series must point to at least `epochs` values, as no length comes with the pointer.
    for (const ClockSeries& s : series)
        for (std::size_t k = 0; k < epochs; ++k)
            none[k] = none[k] && std::isnan(s.values[k]);
    gaps.everySatellite = runsOf(none);
    for (const ClockSeries& s : series) {
        std::vector<bool> missing(epochs);
        for (std::size_t k = 0; k < epochs; ++k)
            missing[k] = !none[k] && std::isnan(s.values[k]);
        std::vector<MissingRun> runs = runsOf(missing);
        if (!runs.empty())
            gaps.bySatellite.emplace_back(s.number, std::move(runs));
    }
    return gaps;
}

std::string missingRunText(const MissingRun& run, GpsTicks first, GpsTicks interval, bool withDate)
{
    const GpsTicks from = first + static_cast<GpsTicks>(run.first) * interval;
    const GpsTicks to = first + static_cast<GpsTicks>(run.last) * interval;
    // Both ends are missing and count: 18:10:00 to 19:55:00 at 5 minutes is 21 steps but 22
    // epochs.
    const std::size_t n = run.last - run.first + 1;
    return (withDate ? formatCalendar(calendarFromGpsTicks(from)) : timeOfDay(from)) + " to " + timeOfDay(to) +
           " (" + std::to_string(n) + (n == 1 ? " epoch)" : " epochs)");
}

void printClockGaps(std::ostream& out, const ClockGaps& gaps, char system, GpsTicks first, GpsTicks interval,
                    const std::string& indent, std::size_t shownRuns)
{
    if (!gaps.everySatellite.empty()) {
        out << indent << "every satellite:";
        printRuns(out, gaps.everySatellite, first, interval, shownRuns);
    }
    for (const auto& [number, runs] : gaps.bySatellite) {
        out << indent << SatelliteId{system, number}.text() << ':';
        printRuns(out, runs, first, interval, shownRuns);
    }
}
