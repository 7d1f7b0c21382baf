#include "satellite_state.h"

#include "all_finite.h"
#include "eph_ef18_ecf.h"
#include "sarvane_c.h"

// The class's one friend: what the C interface answers beyond the class's
// queries reaches the engine here.
struct SarvaneEngineAccess {
    static EphEf18Ecf* engine(Sarvane& orbits) { return orbits.engine; }
};

bool hasEngine(Sarvane& orbits) { return SarvaneEngineAccess::engine(orbits) != nullptr; }

namespace {

// Copies n values and gives `bit` when they are all finite; else 0 and
// nothing copied.
int give(const double* values, int n, int bit, double* out)
{
    if (!allFinite(values, n))
        return 0;
    for (int k = 0; k < n; ++k)
        out[k] = values[k];
    return bit;
}

} // namespace

int satelliteState(Sarvane& orbits, int prn, const Gps_Time& t, double state[7], double* relativity)
{
    EphEf18Ecf* engine = SarvaneEngineAccess::engine(orbits);
    if (engine == nullptr)
        return 0;
    double answer[7];
    int given = 0;
    if (engine->posVelClock(prn, t, answer) == 1) {
        given = give(answer + 6, 1, SARVANE_STATE_CLOCK, state + 6);
    } else if (!engine->windowHolds(prn, t) || engine->position(prn, t, answer) == 0 ||
               engine->velocity(prn, t, answer + 3) == 0) {
        // posVelClock refuses a window that lacks its clock sample, and one
        // that could not be built, which is not tried again here (a second
        // try could release a held file). The window's position and
        // velocity are posVelClock's bits.
        return 0;
    }
    given |= give(answer, 3, SARVANE_STATE_POSITION, state);
    given |= give(answer + 3, 3, SARVANE_STATE_VELOCITY, state + 3);

    // The engine's relativity would evaluate the window again for the same
    // position and velocity: the term is formed from them, the same bits.
    const int motion = SARVANE_STATE_POSITION | SARVANE_STATE_VELOCITY;
    if (relativity != nullptr && (given & motion) == motion) {
        const double term = EphRawInterpol::relativityTerm(answer, answer + 3);
        given |= give(&term, 1, SARVANE_STATE_RELATIVITY, relativity);
    }
    return given;
}
