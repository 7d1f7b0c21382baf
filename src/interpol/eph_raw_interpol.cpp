#include "eph_raw_interpol.h"

#include <cmath>

#include "all_finite.h"
#include "interpolation_window.h"
#include "speed_of_light.h"
#include "sum_zyx.h"

namespace {

// -2 / c^2, s^2/m^2: one division by the rounded square. Multiplying by 1/c
// twice would round to the double next to it.
constexpr double relativityFactor = -2 / (speedOfLight * speedOfLight);
static_assert(relativityFactor == -2.225300112107237e-17, "-2 / c^2 as the answers were fixed with");

bool interpolated(int p) { return p >= 1 && p <= EphRawInterpol::maxPrn; }

} // namespace

EphRawInterpol::EphRawInterpol(bool allowMissingClock) : allowMissingClock(allowMissingClock)
{
    for (int i = 0; i < maxPrn; ++i)
        forgetWindow(i);
}

void EphRawInterpol::forgetWindow(int i)
{
    // A zero step keeps the PRN from being served, also for requests of
    // week 0, whose week equals the "no window" mark.
    winWeek[i] = 0;
    winCentre[i] = 0.0;
    winStep[i] = 0.0;
}

void EphRawInterpol::reset(int prn)
{
    const int p = prn & 0xFF;
    if (interpolated(p))
        forgetWindow(prnIndex(p));
}

int EphRawInterpol::buildWindow(int prn, const Gps_Time& t)
{
    // Only PRN 1 to 64 have a window to build, whatever the raw source holds.
    const int p = prn & 0xFF;
    if (!interpolated(p) || !std::isfinite(t.seconds))
        return 0;
    const int i = prnIndex(p);
    Gps_Time first{0.0, 0};
    Gps_Time last{0.0, 0};
    double interval = 0.0;
    if (span(prn, t, &first, &last, &interval) == 0)
        return 0;

    double centre = 0.0;
    double step = 0.0;
    if (placeWindow(t, first, last, interval, centre, step) != WindowPlacement::placed)
        return 0;

    if (winWeek[i] == t.week && winCentre[i] == centre && winStep[i] == step)
        return 1;

    const Gps_Time windowStart{centre, t.week};
    const Gps_Time windowEnd{centre + step, t.week};
    clockUsable[i] = true;
    forgetWindow(i);
    for (int k = windowHalfWidth; k >= -windowHalfWidth; --k) {
        const Gps_Time sampleTime{k * step + centre, t.week};
        double xyz[3];
        if (rawPosition(prn, sampleTime, windowStart, windowEnd, xyz) == 0)
            return 0;
        double clockValue = 0.0;
        if ((k == 1 || k == 0) && rawClock(prn, sampleTime, windowStart, windowEnd, &clockValue) == 0) {
            if (!allowMissingClock)
                return 0;
            clockUsable[i] = false;
        }
        const int sample = k + windowHalfWidth;
        sampleX[sample] = xyz[0];
        sampleY[sample] = xyz[1];
        sampleZ[sample] = xyz[2];
        sampleClock[sample] = clockValue;
    }

    EphPoly16::fitThree(poly[i], sampleX, sampleY, sampleZ);
    fitBounded[i] = EphPoly16::boundedThree(poly[i]);
    clockLine[i].set(&sampleClock[windowHalfWidth]);

    winWeek[i] = t.week;
    winCentre[i] = centre;
    winStep[i] = step;
    winInvStep[i] = 1 / step;
    return 1;
}

bool EphRawInterpol::windowServes(int prn, int i, const Gps_Time& t)
{
    if (windowServesAsItStands(i, t))
        return true;
    return buildWindow(prn, t) != 0;
}

bool EphRawInterpol::windowServesAsItStands(int i, const Gps_Time& t) const
{
    return winWeek[i] == t.week && winCentre[i] <= t.seconds && t.seconds < winCentre[i] + winStep[i];
}

bool EphRawInterpol::windowHolds(int prn, const Gps_Time& t) const
{
    const int p = prn & 0xFF;
    return interpolated(p) && windowServesAsItStands(prnIndex(p), t);
}

double EphRawInterpol::abscissa(int i, const Gps_Time& t) const
{
    return (t.seconds - winCentre[i]) * winInvStep[i] + windowHalfWidth;
}

// The common start of every state operation: other PRNs go to the raw
// source; PRN 1 to 64 need a window that serves t, and then `evaluate`
// writes the answer from the window of index i.
template <class Raw, class Evaluate>
int EphRawInterpol::serve(int prn, const Gps_Time& t, Raw&& raw, Evaluate&& evaluate)
{
    const int p = prn & 0xFF;
    if (!interpolated(p))
        return raw();
    const int i = prnIndex(p);
    if (!windowServes(prn, i, t))
        return 0;
    evaluate(i);
    return 1;
}

// serve for the clock operations, which refuse (0, `evaluate` not called) a
// window whose clock sample was missing: handing out 0 s as its clock would
// be a wrong answer reported as done.
template <class Raw, class Evaluate>
int EphRawInterpol::serveClock(int prn, const Gps_Time& t, Raw&& raw, Evaluate&& evaluate)
{
    bool clockKnown = true;
    const int done = serve(prn, t, raw, [&](int i) {
        clockKnown = clockUsable[i];
        if (clockKnown)
            evaluate(i);
    });
    return clockKnown ? done : 0;
}

int EphRawInterpol::position(int prn, const Gps_Time& t, double* xyz)
{
    return serve(
        prn, t, [&] { return rawPosition(prn, t, t, t, xyz); },
        [&](int i) { EphPoly16::valueThree(poly[i], abscissa(i, t), xyz); });
}

// As position, with the answer of a window that is not bounded and of the
// raw source formed in a local and tested before it is written.
int EphRawInterpol::finitePosition(int prn, const Gps_Time& t, double* xyz)
{
    double answer[3];
    bool bounded = false;
    const int done = serve(
        prn, t, [&] { return rawPosition(prn, t, t, t, answer); },
        [&](int i) {
            // Served times give |x - 8| <= 1 up to rounding; the reach is
            // tested all the same, as nothing in the answer waits for it.
            const double x = abscissa(i, t);
            bounded = fitBounded[i] && std::fabs(x - windowHalfWidth) <= EphPoly16::boundedReach;
            EphPoly16::valueThree(poly[i], x, bounded ? xyz : answer);
        });
    if (done == 0)
        return 0;
    if (bounded)
        return 1;
    if (!allFinite(answer, 3))
        return 0;
    for (int k = 0; k < 3; ++k)
        xyz[k] = answer[k];
    return 1;
}

// Two forms of the clock at t, each kept as the answers were fixed with:
// posVelClock takes it at x - 8, from the abscissa x = u + 8 of the
// polynomials; clock takes it at u = (t - centre) * (1/step) formed directly.
// x - 8 is u rounded to a multiple of 2^-49 (the spacing of doubles in
// [8, 16)), which moves the line's value by at most |c1 - c0| 2^-50, so the
// two clocks may differ in the last bit.
int EphRawInterpol::posVelClock(int prn, const Gps_Time& t, double* state7)
{
    return serveClock(
        prn, t, [&] { return rawPosVelClock(prn, t, t, t, state7); },
        [&](int i) {
            const double x = abscissa(i, t);
            EphPoly16::valueDerivThree(poly[i], x, state7, state7 + 3);
            state7[6] = clockLine[i].value(x - windowHalfWidth);
            for (int k = 3; k < 6; ++k)
                state7[k] *= winInvStep[i];
        });
}

int EphRawInterpol::velocity(int prn, const Gps_Time& t, double* vxyz)
{
    return serve(
        prn, t, [&] { return rawVelocity(prn, t, t, t, vxyz); },
        [&](int i) {
            const double x = abscissa(i, t);
            for (int k = 0; k < 3; ++k)
                vxyz[k] = poly[i][k].deriv(x) * winInvStep[i];
        });
}

// The clock at u formed directly; see posVelClock for the other form.
int EphRawInterpol::clock(int prn, const Gps_Time& t, double* offset)
{
    return serveClock(
        prn, t, [&] { return rawClock(prn, t, t, t, offset); },
        [&](int i) { *offset = clockLine[i].value((t.seconds - winCentre[i]) * winInvStep[i]); });
}

int EphRawInterpol::clockDrift(int prn, const Gps_Time& t, double* drift)
{
    return serveClock(
        prn, t, [&] { return rawClockDrift(prn, t, t, t, drift); },
        [&](int i) {
            double slope = 0.0;
            clockLine[i].valueSlope(0.0, &slope);
            *drift = slope * winInvStep[i];
        });
}

int EphRawInterpol::relativity(int prn, const Gps_Time& t, double* correction)
{
    return serve(
        prn, t, [&] { return rawRelativity(prn, t, t, t, correction); },
        [&](int i) {
            const double x = abscissa(i, t);
            double r[3];
            double v[3];
            for (int k = 0; k < 3; ++k) {
                r[k] = poly[i][k].valueDeriv(x, &v[k]);
                v[k] = v[k] * winInvStep[i];
            }
            *correction = relativityTerm(r, v);
        });
}

double EphRawInterpol::relativityTerm(const double* r, const double* v)
{
    return dotZyx(v, r) * relativityFactor;
}

int EphRawInterpol::available(int prn, const Gps_Time& t)
{
    const int p = prn & 0xFF;
    if (!interpolated(p))
        return 0;
    return windowServes(prn, prnIndex(p), t) ? 1 : 0;
}
