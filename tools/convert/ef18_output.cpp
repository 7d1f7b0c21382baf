/*
 * Turns one planned run of grid epochs into the bytes of an EF18 file. The satellite list is
 * settled first, because the header, the reserved size and the order of the samples all follow
 * from it. The header is then filled from the grid and from the labels of one source, and the
 * samples come after it, epoch by epoch and in list order within an epoch. A sample without a
 * usable value is still written, so a record's place depends on its epoch and satellite alone.
 */
#include "ef18_output.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "ef18_file_name.h"
#include "ef18_header.h"
#include "tool_error.h"

namespace {

// A label into its fixed-width field, padded with spaces.
template <std::size_t N> void copyLabel(char (&field)[N], const std::string& label)
{
    std::memset(field, ' ', N);
    // A label longer than the field is cut to N characters, and no terminator is added, so a
    // reader must go by the field's length.
    std::memcpy(field, label.data(), std::min(N, label.size()));
}

// The labels of the source that gives the plan's first epoch with data.
void copyLabels(const OrbitGrid& grid, const std::vector<MergeSource>& sources, const Ef18Plan& plan,
                Ef18Header& h)
{
    for (std::size_t k = plan.firstEpoch; k < plan.firstEpoch + plan.epochCount; ++k) {
        if (grid.sourceAt(k) < 0)
            continue;
        const Sp3File& f = *sources[static_cast<std::size_t>(grid.sourceAt(k))].file;
        copyLabel(h.dataUsed, f.dataUsed);
        copyLabel(h.coordSystem, f.coordSystem);
        copyLabel(h.orbitLabel, f.orbitLabel);
        copyLabel(h.agency, f.agency);
        return;
    }
}

// Each satellite's accuracy code: the worst that a source holding it
// within the file gives it.
void copyAccuracyCodes(const OrbitGrid& grid, const Ef18Plan& plan, const std::vector<int>& prns, Ef18Header& h)
{
    for (std::size_t i = 0; i < prns.size(); ++i) {
        const auto col = static_cast<std::size_t>(grid.columnOf(prns[i]));
        // A larger code is a worse one. Epochs that no source holds give 0 and so cannot raise the
        // result.
        for (std::size_t k = plan.firstEpoch; k < plan.firstEpoch + plan.epochCount; ++k)
            h.accuracy[i] = std::max(h.accuracy[i], grid.accuracyAt(k, col));
    }
}

Ef18Header makeHeader(const OrbitGrid& grid, const std::vector<MergeSource>& sources, const Ef18Plan& plan,
                      const std::vector<int>& prns)
{
    Ef18Header h{};
    const GpsTicks t = grid.time(plan.firstEpoch);
    const CalendarTime c = calendarFromGpsTicks(t);
    h.startYear = static_cast<std::int16_t>(c.year);
    h.startMonth = static_cast<std::int8_t>(c.month);
    h.startDay = static_cast<std::int8_t>(c.day);
    h.startHour = static_cast<std::int8_t>(c.hour);
    h.startMinute = static_cast<std::int8_t>(c.minute);
    h.startSecond = ticksToSeconds(c.secondTicks);
    h.epochCount = static_cast<std::uint32_t>(plan.epochCount);
    // The cast keeps the low 16 bits of the week, so a reader needs a nearby week to restore the
    // whole one. A start 2 weeks and 1.5 days after the GPS epoch gives week 2 here and 129600 s
    // below.
    h.gpsWeek = static_cast<std::uint16_t>(floorDiv(t, ticksPerWeek));
    h.weekSeconds = ticksToSeconds(floorMod(t, ticksPerWeek));
    h.epochInterval = ticksToSeconds(grid.interval);
    // Whole days go into the day number and the rest into the fraction: 1.5 days after the GPS
    // epoch gives gpsEpochMjd + 1 and 0.5.
    h.startMjd = static_cast<std::int32_t>(gpsEpochMjd + floorDiv(t, ticksPerDay));
    h.startDayFraction = static_cast<double>(floorMod(t, ticksPerDay)) / static_cast<double>(ticksPerDay);
    h.satCount = static_cast<std::uint8_t>(prns.size());
    std::copy(prns.begin(), prns.end(), h.prnList);
    copyLabels(grid, sources, plan, h);
    copyAccuracyCodes(grid, plan, prns, h);
    return h;
}

std::int32_t compactUnits(std::int64_t units, const GridSample& s, const std::vector<MergeSource>& sources,
                          int axis)
{
    // For a usable position, s.input is the source that won the position, so the error names the
    // file and line the coordinate came from, even when the clock is another source's.
    const Sp3File& source = *sources[static_cast<std::size_t>(s.input)].file;
    // The test must come before the cast, which would otherwise change a value outside 32 bits
    // without notice.
    if (units > std::numeric_limits<std::int32_t>::max() || units < std::numeric_limits<std::int32_t>::min())
        throw errorAt(source.path, s.record.line,
                      std::string(1, static_cast<char>('X' + axis)) + " coordinate of " +
                          SatelliteId{source.system, s.record.prn}.text() +
                          " does not fit the compact encoding (at most 107374.18 km either way)");
    return static_cast<std::int32_t>(units);
}

// The satellites that the sources holding the plan's epochs list, ascending.
std::vector<int> listedSatellites(const OrbitGrid& grid, const Ef18Plan& plan)
{
    // Bit p - 1 stands for PRN p, so PRN 5 is bit 4. Walking grid.prns afterwards keeps its
    // ascending order.
    std::uint64_t mask = 0;
    for (std::size_t k = plan.firstEpoch; k < plan.firstEpoch + plan.epochCount; ++k)
        mask |= grid.listedAt(k);
    std::vector<int> prns;
    for (const int p : grid.prns)
        if (mask & (std::uint64_t{1} << (p - 1)))
            prns.push_back(p);
    return prns;
}

// One sample, flagged (and zero) where the grid has no usable value; the
// flags are counted in `out`.
void appendSample(const GridSample* s, bool wide, const std::vector<MergeSource>& sources, Ef18Output& out)
{
    // The pointer is null when no source has a record of the satellite at this epoch; both values
    // are then flagged, just as for a record that is bad in both.
    const bool posBad = s == nullptr || s->record.posBad;
    const bool clockBad = s == nullptr || s->record.clockBad;
    out.posFlags += posBad;
    out.clockFlags += clockBad;
    const std::int32_t clock = clockBad ? 0 : s->record.clockUnits;
    const std::uint8_t posFlag = posBad ? 1 : 0;
    const std::uint8_t clockFlag = clockBad ? 1 : 0;
    if (wide) {
        const double zero[3] = {0.0, 0.0, 0.0};
        appendWideSample(out.bytes, posFlag, clockFlag, posBad ? zero : s->record.metres, clock);
    } else {
        // Only a usable position goes through the range check, so a flagged one is written as
        // zeros and cannot stop the run.
        std::int32_t units[3] = {0, 0, 0};
        if (!posBad)
            for (int a = 0; a < 3; ++a)
                units[a] = compactUnits(s->record.units[a], *s, sources, a);
        appendCompactSample(out.bytes, posFlag, clockFlag, units, clock);
    }
}

} // namespace

Ef18Output encodeEf18File(const OrbitGrid& grid, const std::vector<MergeSource>& sources, const Ef18Plan& plan,
                          const Ef18Family& family)
{
    Ef18Output out;
    out.plan = plan;
    out.prns = listedSatellites(grid, plan);
    char name[ef18FileNameCapacity];
    out.name = formatEf18FileName(name, family.orbitType, plan.key);

    const bool wide = family.encoding == Ef18Encoding::wide;
    const std::size_t headerBytes = static_cast<std::size_t>(ef18HeaderBytes(family.encoding));
    const std::size_t recordBytes = static_cast<std::size_t>(ef18RecordBytes(family.encoding));
    out.bytes.reserve(headerBytes + plan.epochCount * out.prns.size() * recordBytes);
    appendHeader(out.bytes, makeHeader(grid, sources, plan, out.prns), wide);
    for (std::size_t k = plan.firstEpoch; k < plan.firstEpoch + plan.epochCount; ++k) {
        // An epoch held by both kinds of source counts in both totals, so their sum can exceed the
        // plan's epochCount.
        out.inputEpochs += grid.heldByInput(k);
        out.existingEpochs += grid.heldByExisting(k);
        for (const int p : out.prns)
            appendSample(grid.sample(k, static_cast<std::size_t>(grid.columnOf(p))), wide, sources, out);
    }
    return out;
}
