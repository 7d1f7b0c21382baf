#include "ef18_plan.h"

#include <algorithm>

#include "sarvane_gps_time.h"

namespace {

constexpr GpsTicks halfDay = 12 * 3600 * ticksPerSecond;
constexpr GpsTicks halfDayLead = static_cast<GpsTicks>(ef18HalfDayLead) * ticksPerSecond;

std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return -floorDiv(-a, b); }

// The grid epochs from `from` to before `to` that lie between the first and
// the last of them holding data (OrbitGrid::hasData); false when none does.
// A file thus depends on the data within its own span alone, never on how
// far the grid reaches beyond it: the same whether its neighbours are
// converted in the same run, lie in the directory, or are missing.
bool epochsIn(const OrbitGrid& grid, GpsTicks from, GpsTicks to, Ef18Plan& plan)
{
    const auto n = static_cast<std::int64_t>(grid.epochCount);
    std::int64_t k0 = std::max<std::int64_t>(0, ceilDiv(from - grid.first, grid.interval));
    std::int64_t k1 = std::min<std::int64_t>(n, ceilDiv(to - grid.first, grid.interval));
    while (k0 < k1 && !grid.hasData(static_cast<std::size_t>(k0)))
        ++k0;
    while (k1 > k0 && !grid.hasData(static_cast<std::size_t>(k1 - 1)))
        --k1;
    if (k1 <= k0)
        return false;
    plan.firstEpoch = static_cast<std::size_t>(k0);
    plan.epochCount = static_cast<std::size_t>(k1 - k0);
    return true;
}

// The key that the library derives for a request at t, the same function
// that it uses.
Ef18Key keyOfRequest(const Ef18Family& family, GpsTicks t)
{
    const Gps_Time request{ticksToSeconds(floorMod(t, ticksPerWeek)),
                           static_cast<std::uint16_t>(floorDiv(t, ticksPerWeek))};
    Ef18FileChoice choice;
    ef18FileForRequest(family.orbitType, request, choice);
    return choice.key;
}

// File n of a family nominally starts at n periods and is asked for from
// `lead` after that; it holds the grid epochs from `before` its start to
// before `after` it.
struct FileSpans {
    GpsTicks period, lead, before, after;
};

FileSpans spansOf(const Ef18Family& family)
{
    const Ef18Span span = family.span;
    const bool halfDays = span == Ef18Span::halfDay;
    const GpsTicks period = halfDays ? halfDay : span == Ef18Span::day ? ticksPerDay : ticksPerWeek;
    return {period, halfDays ? halfDayLead : 0, halfDays ? halfDayArcBefore : 0,
            halfDays ? halfDayArcAfter + 1 : period};
}

} // namespace

std::vector<Ef18Plan> planEf18Files(const OrbitGrid& grid, const Ef18Family& family)
{
    std::vector<Ef18Plan> plans;
    if (grid.epochCount == 0)
        return plans;
    const FileSpans f = spansOf(family);
    const GpsTicks first = grid.first;
    const GpsTicks last = grid.time(grid.epochCount - 1);
    Ef18Plan plan;
    // Every file whose span the data reach: for weekly and daily files those
    // that the data's times ask for; for half-day files one more at either
    // end, whose arc holds only the first or last 3 hours, so that each file
    // that a later conversion of adjacent data extends already holds all
    // that was given for its arc.
    for (std::int64_t n = floorDiv(first - f.after, f.period) + 1; n <= floorDiv(last + f.before, f.period);
         ++n) {
        const GpsTicks start = n * f.period;
        plan.key = keyOfRequest(family, start + f.lead);
        if (epochsIn(grid, start - f.before, start + f.after, plan))
            plans.push_back(plan);
    }
    return plans;
}

void ef18KeySpan(const Ef18Family& family, int week, const Ef18Key& key, GpsTicks& from, GpsTicks& to)
{
    const FileSpans f = spansOf(family);
    const GpsTicks start =
        static_cast<GpsTicks>(week) * ticksPerWeek +
        (family.span == Ef18Span::week ? 0 : key.day * ticksPerDay + key.hour * 3600 * ticksPerSecond);
    from = start - f.before;
    to = start + f.after;
}
