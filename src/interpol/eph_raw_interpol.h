#ifndef SARVANE_EPH_RAW_INTERPOL_H
#define SARVANE_EPH_RAW_INTERPOL_H

#include <cstdint>

#include "eph_poly16.h"
#include "eph_raw_trans.h"

// Satellite state at any time from a source of exact-epoch samples. Each
// PRN 1 to 64 keeps one window: 17 positions sampled at equal steps around a
// centre epoch, fitted by a polynomial per coordinate, and the clock line
// between the centre and one step later. A window of week W, centre C and
// step s serves requests of week W with C <= seconds < C + s; any other
// request rebuilds it around the new time. Other PRNs are handed to the raw
// source. The raw-sample operations are supplied by the class that
// completes the object.
//
// PRNs: the low 8 bits p select the satellite; p 1 to 64 are interpolated,
// any other p goes to the raw source with the whole PRN (available: 0).
// Times: a window needs 17 samples, C - 8s to C + 8s, and a span reaching at
// least 2400 s either side of C; requests nearer the ends of the data, or
// outside it, are refused. Requests are not normalised: week W + 1 at 100 s
// and week W at 604900 s build different windows.
//
// Evaluation in a window, each operation rounded once in the order written:
//   x = (t - C) (1/s) + 8      abscissa in steps from the first sample
//   position   = p(x - 8), Horner in u = x - 8, per coordinate X, Y, Z
//   velocity   = p'(x - 8) (1/s)
//   clock      = (c1 - c0) u + c0 with u = (t - C) (1/s) formed directly;
//                posVelClock's clock takes u = x - 8 instead (see there)
//   clockDrift = (c1 - c0) (1/s)
//   relativity = ((VZ Z + VY Y) + VX X) (-2/c^2), s
// 1/s is formed once per window by a true division and then multiplied, as
// the answers were fixed with; the centre comes from a true division by the
// source's epoch interval. Units: m, m/s, s, s/s.
//
// On 0 no output is written. A window whose clock sample at C or C + s is
// missing (allowMissingClock) still serves position, velocity and
// relativity; clock, clockDrift and posVelClock refuse there with 0.
class EphRawInterpol : public virtual EphRawTrans {
public:
    static constexpr int maxPrn = 64;
    static constexpr int windowSamples = EphPoly16::sampleCount;

    explicit EphRawInterpol(bool allowMissingClock);
    ~EphRawInterpol() override = default;

    int position(int prn, const Gps_Time& t, double* xyz) override;
    int posVelClock(int prn, const Gps_Time& t, double* state7) override;
    int velocity(int prn, const Gps_Time& t, double* vxyz) override;
    int clock(int prn, const Gps_Time& t, double* offset) override;
    int clockDrift(int prn, const Gps_Time& t, double* drift) override;
    int relativity(int prn, const Gps_Time& t, double* correction) override;
    int available(int prn, const Gps_Time& t) override;

    // position, refused as well (0, xyz untouched) when the answer is not
    // finite, as a fit through huge samples can overflow. A window whose
    // fit is bounded (EphPoly16::boundedThree) writes its answer straight to
    // xyz without testing it; others answer into a local that is tested.
    int finitePosition(int prn, const Gps_Time& t, double* xyz);

    void reset(int prn) override;

    // Whether PRN prn (1 to 64 in its low 8 bits) has a window that serves
    // t as it stands; builds nothing.
    bool windowHolds(int prn, const Gps_Time& t) const;

    // The relativistic clock correction -2 r.v / c^2 (s) of position r (m)
    // and velocity v (m/s), as relativity forms it from a window.
    static double relativityTerm(const double* r, const double* v);

    // Makes the PRN's window the one for t; 1 when a window for t's week is
    // in place, 0 when none could be built. PRNs whose low 8 bits are not 1
    // to 64 have no window and are refused at once (0, nothing asked of the
    // source), as are non-finite times. The centre C and step s are those
    // of placeWindow (interpolation_window.h) on the source's span; the
    // samples lie at C + k s for k = 8 down to -8, the clocks at C + s and C.
    int buildWindow(int prn, const Gps_Time& t);

protected:
    // Whether a missing clock sample still lets a window be built (its clock
    // then reads as unusable). The EF18 source sets it at construction.
    bool allowMissingClock;

private:
    // Index of PRN p (1 to 64) in the per-PRN arrays.
    static int prnIndex(int p) { return p - 1; }
    // Whether the window of PRN index i serves t; builds it when it does not.
    // False when no window can be built.
    bool windowServes(int prn, int i, const Gps_Time& t);
    bool windowServesAsItStands(int i, const Gps_Time& t) const;
    void forgetWindow(int i);
    double abscissa(int i, const Gps_Time& t) const;
    template <class Raw, class Evaluate> int serve(int prn, const Gps_Time& t, Raw&& raw, Evaluate&& evaluate);
    template <class Raw, class Evaluate>
    int serveClock(int prn, const Gps_Time& t, Raw&& raw, Evaluate&& evaluate);

    // Per PRN 1 to 64: the window's week (with winStep 0: no window), centre
    // epoch in seconds of that week, step and its inverse, the polynomials of
    // X, Y and Z, whether all three are bounded, and the clock line.
    bool clockUsable[maxPrn];
    bool fitBounded[maxPrn];
    std::uint16_t winWeek[maxPrn];
    double winCentre[maxPrn];
    double winStep[maxPrn];
    double winInvStep[maxPrn];
    EphPoly16 poly[maxPrn][3];
    EphClockPair clockLine[maxPrn];

    // Working storage of buildWindow: sample k + 8 lies at centre + k step.
    double sampleX[windowSamples];
    double sampleY[windowSamples];
    double sampleZ[windowSamples];
    double sampleClock[windowSamples];
};

#endif
