#include "orbit_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ef18_sample.h"
#include "fixed_decimal.h"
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

bool usable(const Candidate& c, bool clock) { return !(clock ? c.record->clockBad : c.record->posBad); }

long runOf(const Candidate& c, bool clock) { return clock ? c.clockRun : c.positionRun; }

// The epochs of a source and, after its last, those of the files that
// continue it (the first file's of each time), in time order.
std::vector<const Sp3Epoch*> epochsWithContinuation(const MergeSource& source)
{
    std::vector<const Sp3Epoch*> epochs;
    for (const Sp3Epoch& e : source.file->epochs)
        epochs.push_back(&e);
    for (const Sp3File* next : source.continuedBy)
        for (const Sp3Epoch& e : next->epochs)
            if (epochs.empty() || e.time > epochs.back()->time)
                epochs.push_back(&e);
    return epochs;
}

// The candidates of one source within the grid, with their runs: a
// backward pass over all its epochs (runs go on beyond the grid, and into
// the files that continue a file read back), carrying for each PRN the
// run that starts at the next epoch.
void addCandidates(const MergeSource& source, int index, const OrbitGrid& grid, std::vector<Candidate>& out)
{
    long positionRun[sp3MaxPrn + 1] = {}; // at the next epoch: its run, plus one when usable there
    long clockRun[sp3MaxPrn + 1] = {};
    std::int64_t nextEpoch = 0;
    bool haveNext = false;
    const auto n = static_cast<std::int64_t>(grid.epochCount);
    const std::vector<const Sp3Epoch*> epochs = epochsWithContinuation(source);
    for (auto at = epochs.rbegin(); at != epochs.rend(); ++at) {
        const Sp3Epoch* e = *at;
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
                    {static_cast<std::size_t>(k), r.prn, index, positionRun[r.prn], clockRun[r.prn], &r});
            newPosition[r.prn] = r.posBad ? 0 : positionRun[r.prn] + 1;
            newClock[r.prn] = r.clockBad ? 0 : clockRun[r.prn] + 1;
        }
        std::copy(std::begin(newPosition), std::end(newPosition), positionRun);
        std::copy(std::begin(newClock), std::end(newClock), clockRun);
        nextEpoch = k;
        haveNext = true;
    }
}

// The candidates of every source within the grid, in order of epoch,
// satellite and source.
std::vector<Candidate> sortedCandidates(const std::vector<MergeSource>& sources, const OrbitGrid& grid)
{
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < sources.size(); ++i)
        addCandidates(sources[i], static_cast<int>(i), grid, candidates);
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.epoch != b.epoch)
            return a.epoch < b.epoch;
        return a.prn != b.prn ? a.prn < b.prn : a.source < b.source;
    });
    return candidates;
}

// Every satellite that a source lists, ascending, with its column.
void assignColumns(const std::vector<MergeSource>& sources, OrbitGrid& grid)
{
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
    assignColumns(sources, grid);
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
            if (std::any_of(e.records.begin(), e.records.end(),
                            [](const Sp3Record& r) { return !r.posBad || !r.clockBad; }))
                grid.heldBy[k] |= OrbitGrid::heldWithDataBit;
            grid.source[k] = static_cast<int>(i); // the last source holding it, unless one wins samples
        }
    }
    return grid;
}

// The end of the run of candidates that share the epoch (and, with
// `samePrn`, the satellite) of the first.
const Candidate* runEnd(const Candidate* begin, const Candidate* end, bool samePrn)
{
    return std::find_if(begin, end, [&](const Candidate& c) {
        return c.epoch != begin->epoch || (samePrn && c.prn != begin->prn);
    });
}

// The source with the most wins, the later of equal ones; -1 when none won.
int mostWins(const std::vector<int>& wins)
{
    int best = -1;
    for (std::size_t i = 0; i < wins.size(); ++i)
        if (wins[i] > 0 && (best < 0 || wins[i] >= wins[static_cast<std::size_t>(best)]))
            best = static_cast<int>(i);
    return best;
}

// A satellite's sample from the chosen position and clock; where none is
// usable the value is flagged, the record (and its line) that of the
// position's source, else of `last`.
GridSample mergedSample(const Candidate* position, const Candidate* clock, const Candidate& last)
{
    GridSample s;
    s.present = true;
    const Candidate& base = position != nullptr ? *position : last;
    s.input = base.source;
    s.record = *base.record;
    s.record.posBad = position == nullptr;
    if (clock != nullptr) {
        s.clockInput = clock->source;
        s.record.clockBad = false;
        s.record.clockUnits = clock->record->clockUnits;
        s.record.clockPicoseconds = clock->record->clockPicoseconds;
    } else {
        s.clockInput = base.source;
        s.record.clockBad = true;
        s.record.clockUnits = 0;
        s.record.clockPicoseconds = 0;
    }
    return s;
}

// Fills the samples of a grid from the sorted candidates, epoch by epoch,
// and names the source that gives each epoch.
class Merger {
public:
    Merger(const std::vector<MergeSource>& sources, OrbitGrid& grid, const MergeRules& rules,
           OverlapReport& report)
        : sources(sources), grid(grid), rules(rules), report(report), positionWins(sources.size()),
          clockWins(sources.size())
    {
    }

    void mergeAll(const std::vector<Candidate>& candidates)
    {
        const Candidate* const end = candidates.data() + candidates.size();
        for (const Candidate* at = candidates.data(); at != end;) {
            const Candidate* epochEnd = runEnd(at, end, false);
            mergeEpoch(at, epochEnd);
            at = epochEnd;
        }
    }

private:
    // Whether the candidates differed (values or flags), and whether two
    // values that both go on did.
    struct Outcome {
        bool differ = false, wider = false;
    };

    // The candidates of one epoch, satellite by satellite. The epoch is
    // given by the source of most positions, else clocks.
    void mergeEpoch(const Candidate* begin, const Candidate* end)
    {
        std::fill(positionWins.begin(), positionWins.end(), 0);
        std::fill(clockWins.begin(), clockWins.end(), 0);
        bool shared = false;
        for (const Candidate* at = begin; at != end;) {
            const Candidate* satelliteEnd = runEnd(at, end, true);
            shared = shared || satelliteEnd - at > 1;
            mergeSatellite(at, satelliteEnd);
            at = satelliteEnd;
        }
        report.sharedEpochs += shared;
        const int byPosition = mostWins(positionWins);
        const int byClock = mostWins(clockWins);
        if (byPosition >= 0)
            grid.source[begin->epoch] = byPosition;
        else if (byClock >= 0)
            grid.source[begin->epoch] = byClock;
    }

    // The candidates of one satellite at one epoch into its sample, with
    // the worst accuracy code of its sources.
    void mergeSatellite(const Candidate* begin, const Candidate* end)
    {
        const std::size_t index = static_cast<std::size_t>(grid.block[begin->epoch]) * grid.prns.size() +
                                  static_cast<std::size_t>(grid.column[begin->prn]);
        for (const Candidate* c = begin; c != end; ++c)
            grid.accuracy[index] = std::max(
                grid.accuracy[index], sources[static_cast<std::size_t>(c->source)].file->accuracy[c->prn]);

        Outcome positionOutcome, clockOutcome;
        const Candidate* position = choose(begin, end, false, positionOutcome);
        const Candidate* clock = choose(begin, end, true, clockOutcome);
        if (end - begin > 1)
            countShared(positionOutcome, clockOutcome);
        grid.samples[index] = mergedSample(position, clock, *(end - 1));
        if (clock != nullptr)
            ++clockWins[static_cast<std::size_t>(clock->source)];
        if (position != nullptr)
            ++positionWins[static_cast<std::size_t>(position->source)];
    }

    void countShared(const Outcome& position, const Outcome& clock)
    {
        ++report.shared;
        report.resolvedPositions += position.differ;
        report.resolvedClocks += clock.differ;
        report.resolved += position.differ || clock.differ;
        report.wider += position.wider || clock.wider;
    }

    // Chooses position or clock among the candidates of one satellite at one
    // epoch: the usable value followed by the longest run, the later of
    // equal runs (for --force); nullptr when none is usable.
    const Candidate* choose(const Candidate* begin, const Candidate* end, bool clock, Outcome& outcome)
    {
        const Candidate* winner = nullptr;
        bool someFlagged = false;
        for (const Candidate* c = begin; c != end; ++c)
            if (!usable(*c, clock))
                someFlagged = true;
            else if (winner == nullptr || runOf(*c, clock) >= runOf(*winner, clock))
                winner = c;
        if (winner == nullptr)
            return nullptr;
        outcome.differ = someFlagged;
        for (const Candidate* c = begin; c != end; ++c)
            if (c != winner && usable(*c, clock) && !equal(*c, *winner, clock)) {
                outcome.differ = true;
                judgeLoser(*c, *winner, clock, outcome);
            }
        return winner;
    }

    // A usable value that lost to a different one: its disagreement is
    // recorded; a tie, or more than the same product's disagreement, is a
    // conflict unless rules.force.
    void judgeLoser(const Candidate& loser, const Candidate& winner, bool clock, Outcome& outcome)
    {
        const double distance = disagreement(loser, winner, clock);
        double& largest = clock ? report.largestClockNanoseconds : report.largestPositionMetres;
        largest = std::max(largest, distance);
        if (runOf(loser, clock) > 0 && runOf(winner, clock) > 0)
            outcome.wider = true;
        if (rules.force)
            return;
        if (runOf(loser, clock) == runOf(winner, clock))
            throw conflict(loser, winner, clock, distance,
                           "and neither is followed by more usable epochs: two products cover the same span",
                           "--force takes the later input");
        // Which of two values that both go on is followed by more epochs
        // can depend on where a file read back ends, that is on the order
        // of the conversions: only a product's last epoch gives way.
        if (outcome.wider)
            throw conflict(loser, winner, clock, distance,
                           "and both are followed by usable epochs: two products overlap by more than their "
                           "boundary epoch",
                           "--force takes the one followed by more");
        if (tooFar(loser, winner, clock))
            throw conflict(loser, winner, clock, distance,
                           std::string("more than ") + (clock ? "1 us" : "1 m") +
                               ": different products are mixed",
                           "--force overrides");
    }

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
            const double d = rules.wide ? x.metres[i] - y.metres[i]
                                        : static_cast<double>(x.units[i] - y.units[i]) * ef18CompactUnit;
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
    std::vector<int> positionWins, clockWins; // of each source, at the epoch being merged
};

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
    grid.samples.resize(static_cast<std::size_t>(blocks) * grid.prns.size());
    grid.accuracy.assign(grid.samples.size(), 0);
    Merger(sources, grid, rules, report).mergeAll(sortedCandidates(sources, grid));
    return grid;
}
