/*
 * Answers the queries with two batch calls, the second made only for those the first one served.
 * The served queries are packed without gaps into parallel arrays, and index keeps each one's
 * original position so that the answers can be scattered back to the caller's arrays. A query's
 * status tells which of its outputs hold values.
 */
#include "geometric_range.h"

#include <cmath>
#include <vector>

void geometricRangeGeometry(SarvaneHandle* orbits, int n, const int* prn, const int* week,
                            const double* seconds, const double* receivers, double* atReception,
                            double* standIn, double* range, double* sinElevation, double* pos, int* status)
{
    if (n <= 0)
        return;
    const auto count = static_cast<std::size_t>(n);
    std::vector<int> served(count);
    sarvane_xsat3_batch(orbits, n, prn, week, seconds, atReception, served.data());

    // Those that xsat3 serves, asked again in one batch with the distance.
    std::vector<int> index, sprn, sweek, estatus;
    std::vector<double> sseconds, srange, sreceivers, erange, esine, epos;
    for (std::size_t i = 0; i < count; ++i) {
        status[i] = geometricRangeNone;
        if (served[i] != 1)
            continue;
        const double* p = &atReception[3 * i];
        const double* r = &receivers[3 * i];
        const double dx = p[0] - r[0], dy = p[1] - r[1], dz = p[2] - r[2];
        standIn[i] = std::sqrt(dx * dx + dy * dy + dz * dz);
        // With served = {1, 0, 1}, index becomes {0, 2}; every array packed here must grow in the
        // same step, or the rows of the second batch would mix queries.
        index.push_back(static_cast<int>(i));
        sprn.push_back(prn[i]);
        sweek.push_back(week[i]);
        sseconds.push_back(seconds[i]);
        srange.push_back(standIn[i]);
        sreceivers.insert(sreceivers.end(), r, r + 3);
    }
    const int m = static_cast<int>(index.size());
    if (m == 0)
        return;
    estatus.resize(index.size());
    erange.resize(index.size());
    esine.resize(index.size());
    epos.resize(3 * index.size());
    sarvane_xecf3_batch(orbits, m, sprn.data(), sweek.data(), sseconds.data(), srange.data(), sreceivers.data(),
                        erange.data(), esine.data(), epos.data(), estatus.data());
    for (std::size_t j = 0; j < index.size(); ++j) {
        const auto i = static_cast<std::size_t>(index[j]);
        // Here range, sinElevation and pos keep whatever the caller had in them, so status must be
        // read first.
        if (estatus[j] != 1) {
            status[i] = geometricRangeAtReception;
            continue;
        }
        status[i] = geometricRangeAnswered;
        range[i] = erange[j];
        sinElevation[i] = esine[j];
        // For index = {0, 2}, j = 1 copies epos[3..5] to pos[6..8].
        for (int k = 0; k < 3; ++k)
            pos[3 * i + k] = epos[3 * j + k];
    }
}
