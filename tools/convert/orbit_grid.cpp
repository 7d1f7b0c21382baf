#include "orbit_grid.h"

#include <algorithm>

#include "tool_error.h"

namespace {

bool sameValues(const Sp3Record& a, const Sp3Record& b)
{
    if (a.posBad != b.posBad || a.clockBad != b.clockBad)
        return false;
    if (!a.posBad && !std::equal(a.metres, a.metres + 3, b.metres))
        return false;
    return a.clockBad || a.clockPicoseconds == b.clockPicoseconds;
}

std::uint64_t prnMask(const Sp3File& f)
{
    std::uint64_t mask = 0;
    for (const int p : f.gpsPrns)
        mask |= std::uint64_t{1} << (p - 1);
    return mask;
}

} // namespace

const GridSample* OrbitGrid::sample(std::size_t k, std::size_t col) const
{
    if (block[k] < 0)
        return nullptr;
    const GridSample& s = samples[static_cast<std::size_t>(block[k]) * prns.size() + col];
    return s.present ? &s : nullptr;
}

OrbitGrid mergeSp3Files(const std::vector<Sp3File>& inputs)
{
    OrbitGrid grid;
    if (inputs.empty())
        return grid;

    const Sp3File& reference = inputs.front();
    grid.interval = reference.interval;
    grid.first = reference.epochs.front().time;
    GpsTicks last = reference.epochs.back().time;
    std::uint64_t allPrns = 0;
    for (const Sp3File& f : inputs) {
        if (f.interval != grid.interval)
            throw errorIn(f.path,
                "epoch interval of " + formatSeconds(f.interval) + " s, but " + reference.path + " has " +
                    formatSeconds(grid.interval) + " s");
        const GpsTicks offset = f.epochs.front().time - reference.epochs.front().time;
        if (floorMod(offset, grid.interval) != 0)
            throw errorAt(f.path, f.epochs.front().line,
                "unequal spacing: the epochs lie " + formatSeconds(floorMod(offset, grid.interval)) +
                    " s off the " + formatSeconds(grid.interval) + " s grid of " + reference.path);
        grid.first = std::min(grid.first, f.epochs.front().time);
        last = std::max(last, f.epochs.back().time);
        allPrns |= prnMask(f);
    }
    for (int p = 1; p <= sp3MaxPrn; ++p) {
        grid.column[p] = -1;
        if (allPrns & (std::uint64_t{1} << (p - 1))) {
            grid.column[p] = static_cast<int>(grid.prns.size());
            grid.prns.push_back(p);
        }
    }
    grid.epochCount = static_cast<std::size_t>((last - grid.first) / grid.interval) + 1;
    grid.block.assign(grid.epochCount, -1);
    grid.listed.assign(grid.epochCount, 0);
    grid.source.assign(grid.epochCount, -1);

    const std::size_t width = grid.prns.size();
    int blocks = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Sp3File& f = inputs[i];
        const std::uint64_t mask = prnMask(f);
        for (const Sp3Epoch& e : f.epochs) {
            const auto k = static_cast<std::size_t>((e.time - grid.first) / grid.interval);
            if (grid.block[k] < 0) {
                grid.block[k] = blocks++;
                grid.samples.resize(grid.samples.size() + width);
                grid.source[k] = static_cast<int>(i);
            }
            grid.listed[k] |= mask;
            GridSample* row = grid.samples.data() + static_cast<std::size_t>(grid.block[k]) * width;
            for (const Sp3Record& r : e.records) {
                GridSample& s = row[grid.column[r.prn]];
                if (s.present) {
                    if (!sameValues(s.record, r))
                        throw errorAt(f.path, r.line,
                            gpsSatelliteName(r.prn) + " at " + formatCalendar(calendarFromGpsTicks(e.time)) +
                                " disagrees with " + inputs[static_cast<std::size_t>(s.input)].path + ":" +
                                std::to_string(s.record.line));
                    continue;
                }
                s.present = true;
                s.input = static_cast<int>(i);
                s.record = r;
            }
        }
    }
    return grid;
}
