#include "satellite_state.h"

#include "all_finite.h"
#include "eph_ef18_ecf.h"
#include "sarvane_c.h"

// The class's one friend: what the C interface answers beyond the class's
// queries reaches the engine here.
struct SarvaneEngineAccess {
    static EphEf18Ecf* engine(Sarvane& orbits) { return orbits.engine; }
};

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
    // The window is built, or found unbuildable, once: the calls below are
    // served by it without asking for files again.
    if (engine == nullptr || engine->available(prn, t) == 0)
        return 0;
    double answer[7];
    int given = 0;
    if (engine->posVelClock(prn, t, answer) == 1) {
        given = give(answer + 6, 1, SARVANE_STATE_CLOCK, state + 6);
    } else if (engine->position(prn, t, answer) == 0 || engine->velocity(prn, t, answer + 3) == 0) {
        // posVelClock refuses a window that lacks its clock sample; its
        // position and velocity are the same bits as posVelClock's.
        return 0;
    }
    given |= give(answer, 3, SARVANE_STATE_POSITION, state);
    given |= give(answer + 3, 3, SARVANE_STATE_VELOCITY, state + 3);

    const int motion = SARVANE_STATE_POSITION | SARVANE_STATE_VELOCITY;
    double term = 0.0;
    if (relativity != nullptr && (given & motion) == motion && engine->relativity(prn, t, &term) == 1)
        given |= give(&term, 1, SARVANE_STATE_RELATIVITY, relativity);
    return given;
}
