#include "orbit_query.h"

#include <cmath>

#include "ef18_file_name.h"

OrbitAnswer ask(Sarvane& orbits, const OrbitQuery& q, const QueryColumns& columns)
{
    OrbitAnswer a;
    const bool state = columns.velocity || columns.clock;
    double out[7];
    int done = 0;
    if (q.geometry && state)
        done = orbits.xecf7(q.pseudorange, q.receiver, q.prn, q.t, a.range, a.sinElevation, out);
    else if (q.geometry)
        done = orbits.xecf3(q.pseudorange, q.receiver, q.prn, q.t, a.range, a.sinElevation, out);
    else if (state)
        done = orbits.xsat7(q.prn, q.t, out);
    else
        done = orbits.xsat3(q.prn, q.t, out);
    a.available = done == 1;
    if (!a.available)
        return a;
    for (int k = 0; k < 3; ++k)
        a.pos[k] = out[k];
    if (state) {
        for (int k = 0; k < 3; ++k)
            a.velocity[k] = out[3 + k];
        a.clock = out[6];
    }
    return a;
}

std::string fileForRequest(int orbitType, const Gps_Time& t)
{
    // Times far outside any week have no file worth naming.
    if (!std::isfinite(t.seconds) || std::fabs(t.seconds) > 1e12)
        return {};
    int week = t.week;
    int day = 0;
    int hour = 0;
    if (orbitType == 3) {
        // Half-day files are chosen by the time three hours before t.
        const double before = t.seconds - 10800.0;
        week += static_cast<int>(std::floor(before / 604800.0));
        day = static_cast<int>(std::floor(before / 86400.0)) % 7;
        if (day < 0)
            day += 7;
        hour = static_cast<long long>(std::floor((t.seconds + 75600.0) / 43200.0)) % 2 != 0 ? 12 : 0;
    } else {
        const double weeks = std::floor(t.seconds / 604800.0);
        week += static_cast<int>(weeks);
        day = static_cast<int>(std::floor((t.seconds - weeks * 604800.0) / 86400.0));
        day = day < 0 ? 0 : day > 6 ? 6 : day;
    }
    char name[ef18FileNameCapacity];
    return formatEf18FileName(name, orbitType, week, day, hour);
}
