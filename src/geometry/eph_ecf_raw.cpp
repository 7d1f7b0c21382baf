#include "eph_ecf_raw.h"

#include <cmath>

#include "all_finite.h"
#include "earth_rotation.h"
#include "range_reduction.h"
#include "speed_of_light.h"
#include "sum_zyx.h"

namespace {

// 1/c, s/m: stored, and multiplied where the light time is formed.
constexpr double inverseC = 1 / speedOfLight;
static_assert(inverseC == 3.3356409519815204e-09, "the nearest double to 1/c");

// Semi-axes of the ellipsoid, m.
constexpr double semiMajorAxis = 6378137.0;
constexpr double semiMinorAxis = 6356752.3142;
// (a/b)^2, formed as (a/b) (a/b): scales Z of the receiver into the direction
// of the ellipsoid normal. a a / (b b) would round to the double below.
constexpr double normalScale = (semiMajorAxis / semiMinorAxis) * (semiMajorAxis / semiMinorAxis);
static_assert(normalScale == 1.006739496756587, "(a/b)^2 as the answers were fixed with");
constexpr double sineWhenNotEvaluated = -0.5;
constexpr double sineWhenUndefined = 1.0;

bool acceptedByGeometry3(int p)
{
    return (p >= 1 && p <= 64) || (p >= 101 && p <= 110) || (p >= 131 && p <= 165);
}

double sineOfElevation(const double* receiver, const double* lineOfSight, double range)
{
    const double zn = receiver[2] * normalScale;
    const double normal = std::sqrt(sumZyx(receiver[0] * receiver[0], receiver[1] * receiver[1], zn * zn));
    if (range == 0 || normal == 0)
        return sineWhenUndefined;
    return sumZyx(lineOfSight[0] * receiver[0], lineOfSight[1] * receiver[1], lineOfSight[2] * zn) /
           (normal * range);
}

// Receivers and pseudoranges that are no numbers, or infinite, have no
// geometry: refused before any call, so that they load no file and build
// no window.
bool finiteQuery(double pseudorange, const double* receiver)
{
    return std::isfinite(pseudorange) && std::isfinite(receiver[0]) && std::isfinite(receiver[1]) &&
           std::isfinite(receiver[2]);
}

// The part both geometries share, from the satellite values sat (position
// first; with 7 values the velocity in sat[3..5] gives the range rate) at
// transmission time on. It works on locals and writes the caller's outputs
// only for an answer that is finite throughout, in the order range, (range
// rate,) sine of elevation, satellite values; any other answer leaves them
// as they were.
template <int count> int receptionGeometry(int p, double* sat, const double* receiver, double& range,
                                           double* rangeRate, double& sinElevation, double* out)
{
    static_assert(count == 3 || count == 7, "a position, or the layout of posVelClock");
    double rotatedRange;
    double lineOfSight[3];
    earthRotation(sat, receiver, rotatedRange, lineOfSight);
    const double sine = sineOfElevation(receiver, lineOfSight, rotatedRange);
    double rate = 0.0;
    if constexpr (count == 7)
        rate = rotatedRange == 0 ? 0.0 : dotZyx(lineOfSight, sat + 3) / rotatedRange;
    double answerRange = rotatedRange;
    if (reducedRange(p))
        answerRange -= rangeReduction;
    if (!std::isfinite(answerRange) || !std::isfinite(rate) || !std::isfinite(sine) || !allFinite(sat, count))
        return 0;
    range = answerRange;
    if constexpr (count == 7)
        *rangeRate = rate;
    sinElevation = sine;
    for (int k = 0; k < count; ++k)
        out[k] = sat[k];
    return 1;
}

} // namespace

bool EphEcfRaw::transmissionTime(double pseudorange, int prn, const Gps_Time& t, Gps_Time& sent)
{
    double clockOffset;
    if (clock(prn, t, &clockOffset) == 0)
        return false;
    sent.seconds = (t.seconds - pseudorange * inverseC) - clockOffset;
    sent.week = t.week;
    return true;
}

int EphEcfRaw::xecf3(double pseudorange, const double* receiver, int prn, const Gps_Time& t, double& range,
                     double& sinElevation, double* pos)
{
    Gps_Time sent;
    if (!finiteQuery(pseudorange, receiver) || !transmissionTime(pseudorange, prn, t, sent))
        return 0;
    return ecfGeometry3(prn, sent, receiver, sinElevation, range, pos);
}

int EphEcfRaw::xecf7(double pseudorange, const double* receiver, int prn, const Gps_Time& t, double& range,
                     double& rangeRate, double& sinElevation, double* state7)
{
    Gps_Time sent;
    if (!finiteQuery(pseudorange, receiver) || !transmissionTime(pseudorange, prn, t, sent))
        return 0;
    return ecfGeometry7(prn, sent, receiver, sinElevation, range, rangeRate, state7);
}

int EphEcfRaw::ecfGeometry3(int prn, const Gps_Time& sent, const double* receiver, double& sinElevation,
                            double& range, double* pos)
{
    const int p = prn & 0xFF;
    if (!acceptedByGeometry3(p))
        return 0;
    double sat[3];
    if (position(prn, sent, sat) == 0) {
        sinElevation = sineWhenNotEvaluated;
        return 0;
    }
    return receptionGeometry<3>(p, sat, receiver, range, nullptr, sinElevation, pos);
}

int EphEcfRaw::ecfGeometry7(int prn, const Gps_Time& sent, const double* receiver, double& sinElevation,
                            double& range, double& rangeRate, double* state7)
{
    double sat[7];
    if (posVelClock(prn, sent, sat) == 0) {
        sinElevation = sineWhenNotEvaluated;
        return 0;
    }
    return receptionGeometry<7>(prn & 0xFF, sat, receiver, range, &rangeRate, sinElevation, state7);
}

int EphEcfRaw::rangeRate(int prn, const Gps_Time& t, const double* receiver, const double* satellite,
                         double& range, double& rate)
{
    const double dx = satellite[0] - receiver[0];
    const double dy = satellite[1] - receiver[1];
    const double dz = satellite[2] - receiver[2];
    const double r = std::sqrt(sumZyx(dx * dx, dy * dy, dz * dz));
    range = r;
    const Gps_Time sent{t.seconds - r * inverseC, t.week};
    double v[3];
    if (velocity(prn, sent, v) == 0)
        return 0;
    // Coincident positions have no direction: no rate, as for a zero range
    // in ecfGeometry7.
    rate = r == 0 ? 0.0 : sumZyx(dx * v[0], dy * v[1], dz * v[2]) / r;
    if (reducedRange(prn & 0xFF))
        range -= rangeReduction;
    return 1;
}
