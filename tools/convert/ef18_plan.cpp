#include "ef18_plan.h"

#include <algorithm>

#include "ef18_family.h"
#include "sarvane.h"

namespace {

constexpr GpsTicks halfDay = 12 * 3600 * ticksPerSecond;
constexpr GpsTicks halfDayLead = static_cast<GpsTicks>(ef18HalfDayLead) * ticksPerSecond;

std::int64_t ceilDiv(std::int64_t a, std::int64_t b)
{
    return -floorDiv(-a, b);
}

// The grid epochs from `from` to before `to`, clipped to the grid; false
// when none of them is supplied by an input.
bool epochsIn(const OrbitGrid& grid, GpsTicks from, GpsTicks to, Ef18Plan& plan)
{
    const auto n = static_cast<std::int64_t>(grid.epochCount);
    const std::int64_t k0 = std::max<std::int64_t>(0, ceilDiv(from - grid.first, grid.interval));
    const std::int64_t k1 = std::min<std::int64_t>(n, ceilDiv(to - grid.first, grid.interval));
    if (k1 <= k0)
        return false;
    plan.firstEpoch = static_cast<std::size_t>(k0);
    plan.epochCount = static_cast<std::size_t>(k1 - k0);
    for (std::size_t k = plan.firstEpoch; k < plan.firstEpoch + plan.epochCount; ++k)
        if (grid.supplied(k))
            return true;
    return false;
}

// The key that the library derives for a request at t, the same function
// that it uses.
void setKey(int orbitType, GpsTicks t, Ef18Plan& plan)
{
    const Gps_Time request{ticksToSeconds(floorMod(t, ticksPerWeek)),
                           static_cast<std::uint16_t>(floorDiv(t, ticksPerWeek))};
    Ef18FileChoice choice;
    ef18FileForRequest(orbitType, request, choice);
    plan.week = choice.key.week;
    plan.day = choice.key.day;
    plan.hour = choice.key.hour;
}

} // namespace

std::vector<Ef18Plan> planEf18Files(const OrbitGrid& grid, int orbitType)
{
    std::vector<Ef18Plan> plans;
    if (grid.epochCount == 0)
        return plans;
    // File n nominally starts at n periods and is asked for from `lead`
    // after that; it holds the grid epochs from `before` its start to
    // before `after` it.
    const Ef18Span span = ef18Family(orbitType).span;
    const bool halfDays = span == Ef18Span::halfDay;
    const GpsTicks period = halfDays ? halfDay : span == Ef18Span::day ? ticksPerDay : ticksPerWeek;
    const GpsTicks lead = halfDays ? halfDayLead : 0;
    const GpsTicks before = halfDays ? halfDayArcBefore : 0;
    const GpsTicks after = halfDays ? halfDayArcAfter + 1 : period;

    const GpsTicks first = grid.first;
    const GpsTicks last = grid.time(grid.epochCount - 1);
    Ef18Plan plan;
    for (std::int64_t n = floorDiv(first - lead, period); n <= floorDiv(last - lead, period); ++n) {
        const GpsTicks start = n * period;
        setKey(orbitType, start + lead, plan);
        if (epochsIn(grid, start - before, start + after, plan))
            plans.push_back(plan);
    }
    return plans;
}
