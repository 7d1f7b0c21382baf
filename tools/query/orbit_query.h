#ifndef SARVANE_ORBIT_QUERY_H
#define SARVANE_ORBIT_QUERY_H

#include <string>

#include "sarvane.h"

// One question to the library: a satellite at a time, and for the
// receiver geometry a receiver position and a pseudorange.
struct OrbitQuery {
    int prn = 0;
    Gps_Time t{0.0, 0};
    bool geometry = false;
    double receiver[3] = {0.0, 0.0, 0.0};
    double pseudorange = 0.0;
};

// What is asked beyond the position.
struct QueryColumns {
    bool velocity = false;
    bool clock = false;
};

// The library's answer. pos is the satellite at t, or with geometry at
// transmission time in the Earth-fixed frame of reception.
struct OrbitAnswer {
    bool available = false;
    double pos[3] = {0.0, 0.0, 0.0};
    double velocity[3] = {0.0, 0.0, 0.0};
    double clock = 0.0;
    double range = 0.0;
    double sinElevation = 0.0;
};

OrbitAnswer ask(Sarvane& orbits, const OrbitQuery& query, const QueryColumns& columns);

// The name of the file that the library looks for to answer a request at t
// with the given orbit type; empty when t has no sensible file.
std::string fileForRequest(int orbitType, const Gps_Time& t);

#endif
