#include "ef18_plan.h"

#include <algorithm>

namespace {

constexpr GpsTicks halfDay = 12 * 3600 * ticksPerSecond;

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

} // namespace

std::vector<Ef18Plan> planEf18Files(const OrbitGrid& grid, int orbitType)
{
    std::vector<Ef18Plan> plans;
    if (grid.epochCount == 0)
        return plans;
    const GpsTicks first = grid.first;
    const GpsTicks last = grid.time(grid.epochCount - 1);
    Ef18Plan plan;
    if (orbitType == 3) {
        // Every key whose arc the data reach, not only those that times in
        // the data are looked up in: then each file that a later conversion
        // of adjacent data extends already holds all it was given.
        for (std::int64_t n = -floorDiv(-(first - halfDayArcAfter), halfDay);
             n <= floorDiv(last + halfDayArcBefore, halfDay); ++n) {
            const GpsTicks start = n * halfDay;
            plan.week = static_cast<int>(floorDiv(start, ticksPerWeek));
            plan.day = static_cast<int>(floorMod(start, ticksPerWeek) / ticksPerDay);
            plan.hour = static_cast<int>(floorMod(n, 2) * 12);
            if (epochsIn(grid, start - halfDayArcBefore, start + halfDayArcAfter + 1, plan))
                plans.push_back(plan);
        }
    } else if (orbitType == 2 || orbitType == 4) {
        for (std::int64_t d = floorDiv(first, ticksPerDay); d <= floorDiv(last, ticksPerDay); ++d) {
            plan.week = static_cast<int>(floorDiv(d, 7));
            plan.day = static_cast<int>(floorMod(d, 7));
            if (epochsIn(grid, d * ticksPerDay, (d + 1) * ticksPerDay, plan))
                plans.push_back(plan);
        }
    } else {
        for (std::int64_t w = floorDiv(first, ticksPerWeek); w <= floorDiv(last, ticksPerWeek); ++w) {
            plan.week = static_cast<int>(w);
            if (epochsIn(grid, w * ticksPerWeek, (w + 1) * ticksPerWeek, plan))
                plans.push_back(plan);
        }
    }
    return plans;
}

void ef18KeySpan(int orbitType, int week, int day, int hour, GpsTicks& from, GpsTicks& to)
{
    const GpsTicks weekStart = static_cast<GpsTicks>(week) * ticksPerWeek;
    if (orbitType == 3) {
        const GpsTicks start = weekStart + day * ticksPerDay + hour * 3600 * ticksPerSecond;
        from = start - halfDayArcBefore;
        to = start + halfDayArcAfter + 1;
    } else if (orbitType == 2 || orbitType == 4) {
        from = weekStart + day * ticksPerDay;
        to = from + ticksPerDay;
    } else {
        from = weekStart;
        to = weekStart + ticksPerWeek;
    }
}
