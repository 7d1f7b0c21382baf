#include "orbit_query.h"

#include <cmath>

#include "ef18_family.h"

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
    Ef18FileChoice choice;
    if (std::fabs(t.seconds) > 1e12 || !ef18FileForRequest(orbitType, t, choice))
        return {};
    return choice.name;
}
