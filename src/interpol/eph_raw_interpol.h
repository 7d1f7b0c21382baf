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

    void reset(int prn) override;

    // Makes the PRN's window the one for t; 1 when a window for t's week is
    // in place, 0 when none could be built.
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
    void forgetWindow(int i);
    double abscissa(int i, const Gps_Time& t) const;
    template <class Raw, class Evaluate> int serve(int prn, const Gps_Time& t, Raw&& raw, Evaluate&& evaluate);

    // Per PRN 1 to 64: the window's week (with winStep 0: no window), centre
    // epoch in seconds of that week, step and its inverse, the polynomials of
    // X, Y and Z, and the clock line.
    bool clockUsable[maxPrn];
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
