/*
 * Queries all 64 PRNs in one batch call, then filters the answers by elevation and sorts them.
 * Index j in each array belongs to PRN j + 1, with positions held as three consecutive doubles.
 * When the evaluated count comes back 0, emptySkyReason can probe a RefusalFinder PRN by PRN for
 * an explanation.
 */
#include "visibility.h"

#include <algorithm>
#include <cmath>

#include "geometric_range.h"
#include "topocentric.h"

namespace {

constexpr int satelliteCount = 64;

} // namespace

VisibleSky visibleSatellites(SarvaneHandle* orbits, RefusalFinder& reasons, char system,
                             const double receiver[3], const Gps_Time& t, double mask)
{
    int prn[satelliteCount], week[satelliteCount], status[satelliteCount];
    double seconds[satelliteCount], receivers[3 * satelliteCount], atReception[3 * satelliteCount];
    double range[satelliteCount], erange[satelliteCount], sinElevation[satelliteCount],
        epos[3 * satelliteCount];
    for (int i = 0; i < satelliteCount; ++i) {
        prn[i] = i + 1;
        week[i] = t.week;
        seconds[i] = t.seconds;
        // The batch takes one receiver per query, so the same point is repeated: PRN 3 (i = 2)
        // fills elements 6 to 8.
        std::copy(receiver, receiver + 3, &receivers[3 * i]);
    }
    geometricRangeGeometry(orbits, satelliteCount, prn, week, seconds, receivers, atReception, range, erange,
                           sinElevation, epos, status);

    VisibleSky sky;
    std::vector<VisibleRow>& rows = sky.rows;
    for (int j = 0; j < satelliteCount; ++j) {
        if (status[j] == geometricRangeNone)
            continue;
        // Counted before the mask test, so a satellite below the mask still shows that data exist
        // at t.
        ++sky.evaluated;
        VisibleRow r;
        r.system = system;
        r.prn = prn[j];
        r.t = t;
        const bool refused = status[j] != geometricRangeAnswered;
        const double* p = refused ? &atReception[3 * j] : &epos[3 * j];
        std::copy(p, p + 3, r.pos);
        const LookAngles a = lookAngles(receiver, r.pos);
        // Written as a negation so that a NaN elevation is dropped too; one in the rows would
        // break the ordering the sort needs.
        if (!(a.elevation >= mask))
            continue;
        // Reasons only for the rows that are kept.
        if (refused) {
            RefusedQuery q;
            q.prn = r.prn;
            q.t = t;
            q.needsClock = true;
            q.geometry = true;
            q.pseudorange = range[j];
            const RefusalReason why = reasons.find(q);
            r.reason = why.code();
            r.note = "position at reception time: " + why.words;
        }
        r.azimuth = a.azimuth;
        r.elevation = a.elevation;
        r.range = a.range;
        rows.push_back(r);
    }
    // Rows were appended in PRN order, and a stable sort keeps that order for equal elevations.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const VisibleRow& a, const VisibleRow& b) { return a.elevation > b.elevation; });
    return sky;
}

RefusalReason emptySkyReason(RefusalFinder& reasons, const Gps_Time& t)
{
    RefusedQuery q;
    q.t = t;
    RefusalReason first;
    for (int prn = 1; prn <= satelliteCount; ++prn) {
        q.prn = prn;
        const RefusalReason why = reasons.find(q);
        if (why.kind != Refusal::prnNotInFile)
            return why;
        // Kept as the answer if all 64 PRNs give prnNotInFile.
        if (prn == 1)
            first = why;
    }
    return first;
}
