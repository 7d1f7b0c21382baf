#include "visibility.h"

#include <algorithm>
#include <cmath>

#include "topocentric.h"

namespace {

constexpr int satelliteCount = 64;

} // namespace

VisibleSky visibleSatellites(SarvaneHandle* orbits, RefusalFinder& reasons, const double receiver[3],
                             const Gps_Time& t, double mask)
{
    int prn[satelliteCount], week[satelliteCount], status[satelliteCount];
    double seconds[satelliteCount], pos[3 * satelliteCount];
    for (int i = 0; i < satelliteCount; ++i) {
        prn[i] = i + 1;
        week[i] = t.week;
        seconds[i] = t.seconds;
    }
    sarvane_xsat3_batch(orbits, satelliteCount, prn, week, seconds, pos, status);

    // Those that xsat3 serves, asked again with the geometric range.
    int n = 0;
    int served[satelliteCount], sprn[satelliteCount], sweek[satelliteCount], estatus[satelliteCount];
    double sseconds[satelliteCount], range[satelliteCount], receivers[3 * satelliteCount];
    double erange[satelliteCount], sinElevation[satelliteCount], epos[3 * satelliteCount];
    for (int i = 0; i < satelliteCount; ++i) {
        if (status[i] != 1)
            continue;
        const double* p = &pos[3 * i];
        const double dx = p[0] - receiver[0], dy = p[1] - receiver[1], dz = p[2] - receiver[2];
        served[n] = i;
        sprn[n] = prn[i];
        sweek[n] = week[i];
        sseconds[n] = seconds[i];
        range[n] = std::sqrt(dx * dx + dy * dy + dz * dz);
        std::copy(receiver, receiver + 3, &receivers[3 * n]);
        ++n;
    }
    if (n > 0)
        sarvane_xecf3_batch(orbits, n, sprn, sweek, sseconds, range, receivers, erange, sinElevation, epos,
                            estatus);

    VisibleSky sky;
    sky.evaluated = n;
    std::vector<VisibleRow>& rows = sky.rows;
    for (int j = 0; j < n; ++j) {
        VisibleRow r;
        r.prn = sprn[j];
        r.t = t;
        const bool refused = estatus[j] != 1;
        const double* p = refused ? &pos[3 * served[j]] : &epos[3 * j];
        std::copy(p, p + 3, r.pos);
        const LookAngles a = lookAngles(receiver, r.pos);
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
        if (prn == 1)
            first = why;
    }
    return first;
}
