#ifndef SARVANE_ORBIT_QUERY_H
#define SARVANE_ORBIT_QUERY_H

#include <limits>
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
    // The periodic relativistic clock term -2 r.v / c^2 at t (s), of the
    // queries without receiver geometry.
    bool relativity = false;
    // Whether the query is answered by the state calls (sarvane_state_batch,
    // or xecf7 with receiver geometry).
    bool state() const { return velocity || clock || relativity; }
};

enum class AnswerStatus { ok, unavailable, error };

// The library's answer. pos is the satellite at t, or with geometry at
// transmission time in the Earth-fixed frame of reception. An unavailable
// answer carries the reason's code and words, an answer in error (a bad
// input line) its message as note. Without geometry an answer is ok when
// position and velocity are given; its clock may still be withheld (a
// flagged clock sample: clock NaN, with the reason of that), and the
// relativistic term is NaN where it is not given.
struct OrbitAnswer {
    AnswerStatus status = AnswerStatus::unavailable;
    double pos[3] = {0.0, 0.0, 0.0};
    double velocity[3] = {0.0, 0.0, 0.0};
    double clock = 0.0;
    bool clockWithheld = false;
    // Where the clock comes from: "sp3" (the engine's) or "precise" (the
    // RINEX clock files, precise_clock.h).
    const char* clockSource = "sp3";
    // Not available, yet its clock is given (the precise clock, where the
    // clock files hold t although the orbit files do not).
    bool clockOnly = false;
    double relativity = std::numeric_limits<double>::quiet_NaN();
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

#endif
