#ifndef SARVANE_ORBIT_QUERY_H
#define SARVANE_ORBIT_QUERY_H

#include <string>
#include <vector>

#include "sarvane.h"
#include "sarvane_c.h"
#include "satellite_id.h"

// One question to the library: a satellite at a time, and for the
// receiver geometry a receiver position and a pseudorange.
struct OrbitQuery {
    SatelliteId satellite; // a served one: GPS, 1 to 64

    Gps_Time t{0.0, 0};
    bool geometry = false;
    double receiver[3] = {0.0, 0.0, 0.0};
    double pseudorange = 0.0;
};

// What is asked beyond the position.
struct QueryColumns {
    bool velocity = false;
    bool clock = false;
    // Whether the query is answered by the state calls (xsat7, xecf7).
    bool state() const { return velocity || clock; }
};

enum class AnswerStatus { ok, unavailable, error };

// The library's answer. pos is the satellite at t, or with geometry at
// transmission time in the Earth-fixed frame of reception. An unavailable
// answer carries the reason's code and words, an answer in error (a bad
// input line) its message as note.
struct OrbitAnswer {
    AnswerStatus status = AnswerStatus::unavailable;
    double pos[3] = {0.0, 0.0, 0.0};
    double velocity[3] = {0.0, 0.0, 0.0};
    double clock = 0.0;
    double range = 0.0;
    double sinElevation = 0.0;
    std::string reason;
    std::string note;
    bool available() const { return status == AnswerStatus::ok; }
};

// Answers the queries in order with the C interface's batch calls on one
// handle: one call for the queries without geometry and one for those with.
// answers gets one entry per query, unavailable ones without reason.
void askBatch(SarvaneHandle* orbits, const std::vector<OrbitQuery>& queries, const QueryColumns& columns,
              std::vector<OrbitAnswer>& answers);

// The name of the file that the library looks for to answer a request at t
// with the given orbit type; empty when t has no sensible file.
std::string fileForRequest(int orbitType, const Gps_Time& t);

#endif
