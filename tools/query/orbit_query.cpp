/*
 * Sorts the queries by whether they carry receiver geometry, turns each group into parallel arrays
 * and answers each non-empty group with one batch call. The requested columns decide which call
 * that is and how many doubles it yields per query. Each group remembers where its queries stood
 * in the input, so results go straight back to the matching answers although the groups are
 * handled one after the other.
 */
#include "orbit_query.h"

#include <limits>

namespace {

// The queries of one kind (with or without geometry), as the batch calls
// take them, and where their answers go.
struct Group {
    // Position of each query in the caller's list: with geometry only on query 1 of three, the
    // plain group holds {0, 2} and its result 1 goes to answers[2].
    std::vector<std::size_t> index;
    std::vector<int> prn, week, status;
    std::vector<double> seconds, pseudorange, receiver, out, range, sinElevation, relativity;

    void add(std::size_t i, const OrbitQuery& q)
    {
        index.push_back(i);
        prn.push_back(q.satellite.number);
        week.push_back(q.t.week);
        seconds.push_back(q.t.seconds);
        pseudorange.push_back(q.pseudorange);
        receiver.insert(receiver.end(), q.receiver, q.receiver + 3);
    }
    int size() const { return static_cast<int>(index.size()); }
};

// The states without geometry, each part as far as it is given: ok with
// position and velocity, the clock NaN and withheld where its sample is
// flagged.
void askState(SarvaneHandle* h, Group& g, bool relativity, std::vector<OrbitAnswer>& answers)
{
    const int n = g.size();
    constexpr int motion = SARVANE_STATE_POSITION | SARVANE_STATE_VELOCITY;
    // Left empty when not asked for, and a null pointer is then passed in its place.
    g.relativity.assign(relativity ? static_cast<std::size_t>(n) : 0, 0.0);
    sarvane_state_batch(h, n, g.prn.data(), g.week.data(), g.seconds.data(), g.out.data(),
                        relativity ? g.relativity.data() : nullptr, g.status.data());
    for (int j = 0; j < n; ++j) {
        OrbitAnswer& a = answers[g.index[j]];
        const int given = g.status[j];
        // The status is a set of bits here, so both motion bits must be present; position alone
        // leaves the answer unavailable.
        a.status = (given & motion) == motion ? AnswerStatus::ok : AnswerStatus::unavailable;
        if (!a.available())
            continue;
        // Seven doubles per query: position at 0 to 2, velocity at 3 to 5, clock at 6, so query 2
        // starts at 14.
        const double* out = &g.out[static_cast<std::size_t>(j) * 7];
        for (int k = 0; k < 3; ++k) {
            a.pos[k] = out[k];
            a.velocity[k] = out[3 + k];
        }
        a.clockWithheld = (given & SARVANE_STATE_CLOCK) == 0;
        a.clock = a.clockWithheld ? std::numeric_limits<double>::quiet_NaN() : out[6];
        // Without this bit the answer keeps its initial NaN.
        if ((given & SARVANE_STATE_RELATIVITY) != 0)
            a.relativity = g.relativity[j];
    }
}

void ask(SarvaneHandle* h, Group& g, bool geometry, const QueryColumns& columns,
         std::vector<OrbitAnswer>& answers)
{
    const int n = g.size();
    if (n == 0)
        return;
    const bool state = columns.state();
    const int width = state ? 7 : 3;
    // The calls write through raw pointers, so the output arrays get their full size first;
    // askState relies on this for out and status.
    g.out.assign(static_cast<std::size_t>(n) * width, 0.0);
    g.status.assign(n, 0);
    g.range.assign(n, 0.0);
    g.sinElevation.assign(n, 0.0);
    if (!geometry && state) {
        askState(h, g, columns.relativity, answers);
        return;
    }
    if (geometry && state)
        sarvane_xecf7_batch(h, n, g.prn.data(), g.week.data(), g.seconds.data(), g.pseudorange.data(),
                            g.receiver.data(), g.range.data(), g.sinElevation.data(), g.out.data(),
                            g.status.data());
    else if (geometry)
        sarvane_xecf3_batch(h, n, g.prn.data(), g.week.data(), g.seconds.data(), g.pseudorange.data(),
                            g.receiver.data(), g.range.data(), g.sinElevation.data(), g.out.data(),
                            g.status.data());
    else
        sarvane_xsat3_batch(h, n, g.prn.data(), g.week.data(), g.seconds.data(), g.out.data(), g.status.data());
    for (int j = 0; j < n; ++j) {
        OrbitAnswer& a = answers[g.index[j]];
        // Unlike the bits in askState, the status of these calls is compared with exactly 1.
        a.status = g.status[j] == 1 ? AnswerStatus::ok : AnswerStatus::unavailable;
        if (!a.available())
            continue;
        const double* out = &g.out[static_cast<std::size_t>(j) * width];
        for (int k = 0; k < 3; ++k)
            a.pos[k] = out[k];
        if (state) {
            for (int k = 0; k < 3; ++k)
                a.velocity[k] = out[3 + k];
            a.clock = out[6];
        }
        // Without geometry these are still the zeros assigned above, as that call is not given the
        // arrays.
        a.range = g.range[j];
        a.sinElevation = g.sinElevation[j];
    }
}

} // namespace

void askBatch(SarvaneHandle* orbits, const std::vector<OrbitQuery>& queries, const QueryColumns& columns,
              std::vector<OrbitAnswer>& answers)
{
    answers.assign(queries.size(), OrbitAnswer{});
    Group plain, geometry;
    for (std::size_t i = 0; i < queries.size(); ++i)
        (queries[i].geometry ? geometry : plain).add(i, queries[i]);
    ask(orbits, plain, false, columns, answers);
    ask(orbits, geometry, true, columns, answers);
}
