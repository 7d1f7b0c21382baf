#include "orbit_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tool_error.h"

namespace {

// Largest disagreement between a usable value and the winner that still
// counts as the same product: 1 m, and 1 us in clock units of 1e-10 s.
constexpr double samePositionMetres = 1.0;
constexpr std::int64_t sameClockUnits = 1000000 / 100; // 1 us = 10^6 ps, a unit is 100 ps
constexpr double nanosecondsPerClockUnit = 0.1;

std::uint64_t prnMask(const Sp3File& f)
{
    std::uint64_t mask = 0;
    for (const int p : f.prns)
        mask |= std::uint64_t{1} << (p - 1);
    return mask;
}

// A source's record of one satellite at one grid epoch, with the number of
// consecutive grid epochs after it at which the same source has a usable
// position (clock) of that satellite.
struct Candidate {
    std::size_t epoch;
    int prn;
    int source;
    long positionRun;
    long clockRun;
    const Sp3Record* record;
};

// "path:line", or "path" for a record without a line (an EF18 file).
std::string placeOf(const MergeSource& s, const Sp3Record& r)
{
    return r.line > 0 ? s.file->path + ":" + std::to_string(r.line) : s.file->path;
}

std::string formatFixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

class Merger {
public:
    Merger(const std::vector<MergeSource>& sources, OrbitGrid& grid, const MergeRules& rules,
           OverlapReport& report)
        : sources(sources), grid(grid), rules(rules), report(report)
    {
    }

    // Chooses position or clock among the candidates of one satellite at one
    // epoch; nullptr when none is usable. `outcome` gains whether the
    // candidates differed (values or flags) and whether two values that both
    // go on did.
    struct Outcome {
        bool differ = false, wider = false;
    };
    const Candidate* choose(const Candidate* begin, const Candidate* end, bool clock, Outcome& outcome)
    {
        const auto usable = [clock](const Candidate& c) {
            return !(clock ? c.record->clockBad : c.record->posBad);
        };
        const auto run = [clock](const Candidate& c) { return clock ? c.clockRun : c.positionRun; };
        const Candidate* winner = nullptr;
        std::size_t usableCount = 0;
        for (const Candidate* c = begin; c != end; ++c)
            if (usable(*c)) {
                ++usableCount;
                if (winner == nullptr || run(*c) >= run(*winner))
                    winner = c; // the later of equal runs, for --force
            }
        const std::size_t count = static_cast<std::size_t>(end - begin);
        if (winner == nullptr)
            return nullptr;
        bool differ = usableCount != count;
        for (const Candidate* c = begin; c != end; ++c) {
            if (c == winner || !usable(*c) || equal(*c, *winner, clock))
                continue;
            differ = true;
            const double distance = disagreement(*c, *winner, clock);
            double& largest = clock ? report.largestClockNanoseconds : report.largestPositionMetres;
            largest = std::max(largest, distance);
            if (run(*c) > 0 && run(*winner) > 0)
                outcome.wider = true;
            if (rules.force)
                continue;
            if (run(*c) == run(*winner))
                throw conflict(
                    *c, *winner, clock, distance,
                    "and neither is followed by more usable epochs: two products cover the same span",
                    "--force takes the later input");
            if (tooFar(*c, *winner, clock))
                throw conflict(*c, *winner, clock, distance,
                               std::string("more than ") + (clock ? "1 us" : "1 m") +
                                   ": different products are mixed",
                               "--force overrides");
        }
        outcome.differ = differ;
        return winner;
    }

private:
    bool equal(const Candidate& a, const Candidate& b, bool clock) const
    {
        const Sp3Record& x = *a.record;
        const Sp3Record& y = *b.record;
        if (clock)
            return x.clockUnits == y.clockUnits;
        if (rules.wide)
            return std::equal(x.metres, x.metres + 3, y.metres);
        return std::equal(x.units, x.units + 3, y.units);
    }

    // Metres between the positions, or nanoseconds between the clocks, in
    // the encoding of the file being written.
    double disagreement(const Candidate& a, const Candidate& b, bool clock) const
    {
        const Sp3Record& x = *a.record;
        const Sp3Record& y = *b.record;
        if (clock)
            return static_cast<double>(std::llabs(static_cast<long long>(x.clockUnits) - y.clockUnits)) *
                   nanosecondsPerClockUnit;
        double squares = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double d =
                rules.wide ? x.metres[i] - y.metres[i] : static_cast<double>(x.units[i] - y.units[i]) * 0.05;
            squares += d * d;
        }
        return std::sqrt(squares);
    }

    bool tooFar(const Candidate& a, const Candidate& b, bool clock) const
    {
        if (clock)
            return std::llabs(static_cast<long long>(a.record->clockUnits) - b.record->clockUnits) >
                   sameClockUnits;
        return disagreement(a, b, false) > samePositionMetres;
    }

    ToolError conflict(const Candidate& loser, const Candidate& winner, bool clock, double distance,
                       const std::string& why, const std::string& hint) const
    {
        const MergeSource& a = sources[static_cast<std::size_t>(winner.source)];
        const MergeSource& b = sources[static_cast<std::size_t>(loser.source)];
        const std::string by = clock ? formatFixed(distance, 1) + " ns" : formatFixed(distance, 3) + " m";
        return ToolError(placeOf(b, *loser.record) + " and " + placeOf(a, *winner.record) + ": " +
                         SatelliteId{b.file->system, loser.prn}.text() + " at " +
                         formatCalendar(calendarFromGpsTicks(grid.time(loser.epoch))) + ": the " +
                         (clock ? "clocks" : "positions") + " differ by " + by + ", " + why + " (" + hint +
                         ")");
    }

    const std::vector<MergeSource>& sources;
    OrbitGrid& grid;
    const MergeRules& rules;
    OverlapReport& report;
};

// The candidates of one source within the grid, with their runs: a
// backward pass over all its epochs (runs go on beyond the grid), carrying
// for each PRN the run that starts at the next epoch.
void addCandidates(const Sp3File& f, int source, const OrbitGrid& grid, std::vector<Candidate>& out)
{
    long positionRun[sp3MaxPrn + 1] = {}; // at the next epoch: its run, plus one when usable there
    long clockRun[sp3MaxPrn + 1] = {};
    std::int64_t nextEpoch = 0;
    bool haveNext = false;
    const auto n = static_cast<std::int64_t>(grid.epochCount);
    for (auto e = f.epochs.rbegin(); e != f.epochs.rend(); ++e) {
        const std::int64_t k = floorDiv(e->time - grid.first, grid.interval);
        if (!haveNext || nextEpoch != k + 1) {
            std::fill(std::begin(positionRun), std::end(positionRun), 0);
            std::fill(std::begin(clockRun), std::end(clockRun), 0);
        }
        long newPosition[sp3MaxPrn + 1] = {};
        long newClock[sp3MaxPrn + 1] = {};
        for (const Sp3Record& r : e->records) {
            if (k >= 0 && k < n)
                out.push_back(
                    {static_cast<std::size_t>(k), r.prn, source, positionRun[r.prn], clockRun[r.prn], &r});
            newPosition[r.prn] = r.posBad ? 0 : positionRun[r.prn] + 1;
            newClock[r.prn] = r.clockBad ? 0 : clockRun[r.prn] + 1;
        }
        std::copy(std::begin(newPosition), std::end(newPosition), positionRun);
        std::copy(std::begin(newClock), std::end(newClock), clockRun);
        nextEpoch = k;
        haveNext = true;
    }
}

// The grid from `first` to `last` with its satellites and, for each epoch
// that a source holds, a block, the listed satellites and who holds it.
OrbitGrid epochsOf(const std::vector<MergeSource>& sources, GpsTicks first, GpsTicks last, GpsTicks interval,
                   int& blocks)
{
    OrbitGrid grid;
    grid.first = first;
    grid.interval = interval;
    grid.epochCount = static_cast<std::size_t>((last - first) / interval) + 1;
    std::uint64_t allPrns = 0;
    for (const MergeSource& s : sources)
        allPrns |= prnMask(*s.file);
    for (int p = 1; p <= sp3MaxPrn; ++p) {
        grid.column[p] = -1;
        if (allPrns & (std::uint64_t{1} << (p - 1))) {
            grid.column[p] = static_cast<int>(grid.prns.size());
            grid.prns.push_back(p);
        }
    }
    grid.block.assign(grid.epochCount, -1);
    grid.listed.assign(grid.epochCount, 0);
    grid.source.assign(grid.epochCount, -1);
    grid.heldBy.assign(grid.epochCount, 0);
    blocks = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Sp3File& f = *sources[i].file;
        const std::uint64_t mask = prnMask(f);
        const std::uint8_t bit = sources[i].existing ? OrbitGrid::heldByExistingBit : OrbitGrid::heldByInputBit;
        for (const Sp3Epoch& e : f.epochs) {
            if (e.time < first || e.time > last)
                continue;
            const auto k = static_cast<std::size_t>((e.time - first) / interval);
            if (grid.block[k] < 0)
                grid.block[k] = blocks++;
            grid.listed[k] |= mask;
            grid.heldBy[k] |= bit;
            grid.source[k] = static_cast<int>(i); // the last source holding it, unless one wins samples
        }
    }
    return grid;
}

} // namespace

const GridSample* OrbitGrid::sample(std::size_t k, std::size_t col) const
{
    if (block[k] < 0)
        return nullptr;
    const GridSample& s = samples[static_cast<std::size_t>(block[k]) * prns.size() + col];
    return s.present ? &s : nullptr;
}

std::int8_t OrbitGrid::accuracyAt(std::size_t k, std::size_t col) const
{
    return block[k] < 0 ? 0 : accuracy[static_cast<std::size_t>(block[k]) * prns.size() + col];
}

void checkCommonGrid(const std::vector<const Sp3File*>& inputs)
{
    if (inputs.empty())
        return;
    const Sp3File& reference = *inputs.front();
    for (const Sp3File* input : inputs) {
        const Sp3File& f = *input;
        if (f.interval != reference.interval)
            throw errorIn(f.path, "epoch interval of " + formatSeconds(f.interval) + " s, but " +
                                      reference.path + " has " + formatSeconds(reference.interval) + " s");
        const GpsTicks offset = f.epochs.front().time - reference.epochs.front().time;
        if (floorMod(offset, reference.interval) != 0)
            throw errorAt(f.path, f.epochs.front().line,
                          "unequal spacing: the epochs lie " +
                              formatSeconds(floorMod(offset, reference.interval)) + " s off the " +
                              formatSeconds(reference.interval) + " s grid of " + reference.path);
    }
}

OrbitGrid gridOfEpochs(const std::vector<MergeSource>& sources, GpsTicks first, GpsTicks last,
                       GpsTicks interval)
{
    int blocks = 0;
    return epochsOf(sources, first, last, interval, blocks);
}

OrbitGrid mergeSources(const std::vector<MergeSource>& sources, GpsTicks first, GpsTicks last,
                       GpsTicks interval, const MergeRules& rules, OverlapReport& report)
{
    int blocks = 0;
    OrbitGrid grid = epochsOf(sources, first, last, interval, blocks);
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < sources.size(); ++i)
        addCandidates(*sources[i].file, static_cast<int>(i), grid, candidates);
    const std::size_t width = grid.prns.size();
    grid.samples.resize(static_cast<std::size_t>(blocks) * width);
    grid.accuracy.assign(grid.samples.size(), 0);
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.epoch != b.epoch)
            return a.epoch < b.epoch;
        return a.prn != b.prn ? a.prn < b.prn : a.source < b.source;
    });

    Merger merger(sources, grid, rules, report);
    std::vector<int> positionWins(sources.size(), 0), clockWins(sources.size(), 0);
    for (std::size_t at = 0; at < candidates.size();) {
        const std::size_t k = candidates[at].epoch;
        std::fill(positionWins.begin(), positionWins.end(), 0);
        std::fill(clockWins.begin(), clockWins.end(), 0);
        bool sharedHere = false;
        for (; at < candidates.size() && candidates[at].epoch == k;) {
            const Candidate* begin = candidates.data() + at;
            const Candidate* end = begin;
            while (end != candidates.data() + candidates.size() && end->epoch == k && end->prn == begin->prn)
                ++end;
            at = static_cast<std::size_t>(end - candidates.data());

            const std::size_t index = static_cast<std::size_t>(grid.block[k]) * width +
                                      static_cast<std::size_t>(grid.column[begin->prn]);
            for (const Candidate* c = begin; c != end; ++c)
                grid.accuracy[index] = std::max(
                    grid.accuracy[index], sources[static_cast<std::size_t>(c->source)].file->accuracy[c->prn]);

            Merger::Outcome positionOutcome, clockOutcome;
            const Candidate* position = merger.choose(begin, end, false, positionOutcome);
            const Candidate* clock = merger.choose(begin, end, true, clockOutcome);
            if (end - begin > 1) {
                sharedHere = true;
                ++report.shared;
                report.resolvedPositions += positionOutcome.differ;
                report.resolvedClocks += clockOutcome.differ;
                report.resolved += positionOutcome.differ || clockOutcome.differ;
                report.wider += positionOutcome.wider || clockOutcome.wider;
            }
            GridSample& s = grid.samples[index];
            s.present = true;
            const Candidate& base = position != nullptr ? *position : *(end - 1);
            s.input = base.source;
            s.record = *base.record;
            s.record.posBad = position == nullptr;
            if (clock != nullptr) {
                s.clockInput = clock->source;
                s.record.clockBad = false;
                s.record.clockUnits = clock->record->clockUnits;
                s.record.clockPicoseconds = clock->record->clockPicoseconds;
                ++clockWins[static_cast<std::size_t>(clock->source)];
            } else {
                s.clockInput = base.source;
                s.record.clockBad = true;
                s.record.clockUnits = 0;
                s.record.clockPicoseconds = 0;
            }
            if (position != nullptr)
                ++positionWins[static_cast<std::size_t>(position->source)];
        }
        const auto most = [](const std::vector<int>& wins) {
            int best = -1;
            for (std::size_t i = 0; i < wins.size(); ++i)
                if (wins[i] > 0 && (best < 0 || wins[i] >= wins[static_cast<std::size_t>(best)]))
                    best = static_cast<int>(i);
            return best;
        };
        report.sharedEpochs += sharedHere;
        const int byPosition = most(positionWins);
        const int byClock = most(clockWins);
        if (byPosition >= 0)
            grid.source[k] = byPosition;
        else if (byClock >= 0)
            grid.source[k] = byClock;
    }
    return grid;
}
