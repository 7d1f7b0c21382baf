#ifndef SARVANE_EPH_POLY16_H
#define SARVANE_EPH_POLY16_H

#include <cstdint>

// The polynomial of degree 16 through 17 equally spaced samples of one
// coordinate. Abscissas x count sample steps from the first sample, so the
// centre sample is at x = 8; coefficients are in powers of u = x - 8.
class EphPoly16 {
public:
    static constexpr int sampleCount = 17;

    // Fits the samples y[0..16], y[i] taken at u = i - 8.
    void fit(const double* y);
    // Fits the three coordinates' polynomials from their samples at once;
    // each comes out as its own fit would give it.
    static void fitThree(EphPoly16 (&p)[3], const double* x, const double* y, const double* z);
    double value(double x) const;
    // Returns the value at x and writes the derivative (per step) to d.
    double valueDeriv(double x, double* d);
    double deriv(double x);
    // The three polynomials' values at x (and derivatives per step) in
    // v[0..2] (and d[0..2]), their evaluations advanced side by side so that
    // their operations overlap; each comes out as value (valueDeriv) gives it.
    static void valueThree(const EphPoly16 (&p)[3], double x, double* v);
    static void valueDerivThree(EphPoly16 (&p)[3], double x, double* v, double* d);

    // Whether the three polynomials' values are finite, every step of their
    // evaluation too, for every x with |x - 8| <= boundedReach: true when
    // each coefficient's magnitude is at most 2^1000 (false for NaN).
    // Horner's partials are a16 = c16 and ak = a(k+1) u + ck; with |u| <= 2
    // and |cj| <= L they stay below L (2^17 - 1) before rounding and below
    // 2^18 L with the growth of 32 roundings, far from overflow, and finite
    // operands that do not overflow give finite results.
    static bool boundedThree(const EphPoly16 (&p)[3]);
    static constexpr double boundedReach = 2.0;

    double c[sampleCount];  // c[j]: coefficient of u^j
    double dc[sampleCount]; // dc[i] = i c[i], filled on the first derivative after a fit
    std::int32_t derivValid;

private:
    void prepareDerivative();
    double derivativeAt(double u) const;
};

// The straight line through the clock at the window centre (u = 0) and one
// step later (u = 1).
class EphClockPair {
public:
    void set(const double* samples)
    {
        c0 = samples[0];
        c1 = samples[1];
    }
    double value(double u) const { return (c1 - c0) * u + c0; }
    double valueSlope(double u, double* slope) const
    {
        *slope = c1 - c0;
        return value(u);
    }

    double c0;
    double c1;
};

#endif
