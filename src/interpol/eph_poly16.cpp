#include "eph_poly16.h"

#include <cmath>

#include "interpolation_window.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#  include <emmintrin.h>
#endif

// The fit is a closed-form elimination for the nodes u = -8..8. The even and
// odd parts of the samples about the centre are each a polynomial of degree
// 7 in v = u^2, known at v = 1, 4, ..., 64. Newton divided differences on
// those nodes, then a fixed table of integers (complete homogeneous sums of
// the squared nodes) turns the Newton form into powers of v. Every
// operation is rounded once, in the order written here, so the coefficients
// are the same doubles on every platform.

namespace {

// 1/m as the nearest double, used as a factor.
constexpr double r(int m) { return 1.0 / m; }

// Factors 1/(n^2 - j^2) of the divided differences, by n (row) and j.
constexpr double differenceFactor[windowHalfWidth + 1][windowHalfWidth] = {
    {},
    {},
    {r(3)},
    {r(8), r(5)},
    {r(15), r(12), r(7)},
    {r(24), r(21), r(16), r(9)},
    {r(35), r(32), r(27), r(20), r(11)},
    {r(48), r(45), r(40), r(33), r(24), r(13)},
    {r(63), r(60), r(55), r(48), r(39), r(28), r(15)},
};

// Newton-to-power factors: row m gives w[m+1] = E[m] - sum over n = 7..m+1
// of newtonToPower[m][7 - n] * w[n+1].
constexpr double newtonToPower[7][6] = {
    {},
    {5461, 1365, 341, 85, 21, 5},
    {118482, 13013, 1408, 147, 14},
    {196053, 11440, 627, 30},
    {61490, 2002, 55},
    {5278, 91},
    {140},
};

// From V[1..8][lane], the values of degree-7 polynomials in v at
// v = 1, 4, ..., 64, to their coefficients w[1..8][lane] (w[j] of v^(j-1)).
// The lanes are independent and side by side, so that their operations
// overlap; each lane is computed in the same order as it would be alone.
// E[n-1] is the divided difference of order n-1; `partial` holds the term
// being formed.
template <int lanes>
void eliminate(const double (&V)[windowHalfWidth + 1][lanes], double (&w)[windowHalfWidth + 1][lanes])
{
    double E[windowHalfWidth][lanes];
    for (int l = 0; l < lanes; ++l)
        E[0][l] = V[1][l];
    for (int n = 2; n <= windowHalfWidth; ++n) {
        double partial[lanes];
        for (int l = 0; l < lanes; ++l)
            partial[l] = V[n][l];
        for (int j = 1; j <= n - 1; ++j)
            for (int l = 0; l < lanes; ++l)
                partial[l] = (partial[l] - E[j - 1][l]) * differenceFactor[n][j - 1];
        for (int l = 0; l < lanes; ++l)
            E[n - 1][l] = partial[l];
    }
    for (int l = 0; l < lanes; ++l)
        w[windowHalfWidth][l] = E[windowHalfWidth - 1][l];
    for (int m = 6; m >= 1; --m) {
        double partial[lanes];
        for (int l = 0; l < lanes; ++l)
            partial[l] = E[m][l];
        for (int n = 7; n >= m + 1; --n)
            for (int l = 0; l < lanes; ++l)
                partial[l] = partial[l] - newtonToPower[m][7 - n] * w[n + 1][l];
        for (int l = 0; l < lanes; ++l)
            w[m + 1][l] = partial[l];
    }
    double partial[lanes];
    for (int l = 0; l < lanes; ++l)
        partial[l] = V[1][l];
    for (int j = windowHalfWidth; j >= 2; --j)
        for (int l = 0; l < lanes; ++l)
            partial[l] = partial[l] - w[j][l];
    for (int l = 0; l < lanes; ++l)
        w[1][l] = partial[l];
}

// Fits count polynomials at once: the even part of polynomial k about the
// centre is lane 2k, its odd part lane 2k + 1.
template <int count> void fitTogether(EphPoly16* const (&p)[count], const double* const (&y)[count])
{
    constexpr int lanes = 2 * count;
    double V[windowHalfWidth + 1][lanes];
    for (int k = 1; k <= windowHalfWidth; ++k) {
        const double kd = k;
        for (int q = 0; q < count; ++q) {
            const double* mid = y[q] + windowHalfWidth; // the centre sample
            V[k][2 * q] = ((mid[-k] + mid[k]) - (mid[0] + mid[0])) / (kd * kd + kd * kd);
            V[k][2 * q + 1] = (mid[k] - mid[-k]) / (kd + kd);
        }
    }
    double w[windowHalfWidth + 1][lanes];
    eliminate(V, w);
    for (int q = 0; q < count; ++q) {
        double* c = p[q]->c;
        c[0] = y[q][windowHalfWidth];
        for (int j = 1; j <= windowHalfWidth; ++j) {
            c[2 * j] = w[j][2 * q];
            c[2 * j - 1] = w[j][2 * q + 1];
        }
        p[q]->derivValid = 0;
    }
}

} // namespace

void EphPoly16::fit(const double* y) { fitTogether<1>({this}, {y}); }

void EphPoly16::fitThree(EphPoly16 (&p)[3], const double* x, const double* y, const double* z)
{
    fitTogether<3>({&p[0], &p[1], &p[2]}, {x, y, z});
}

double EphPoly16::value(double x) const
{
    const double u = x - windowHalfWidth;
    double a = c[16] * u + c[15];
    for (int j = 14; j >= 1; --j)
        a = a * u + c[j];
    return a * u + c[0];
}

void EphPoly16::prepareDerivative()
{
    if (derivValid != 0)
        return;
    for (int i = 1; i < sampleCount; ++i)
        dc[i] = i * c[i];
    derivValid = 1;
}

double EphPoly16::derivativeAt(double u) const
{
    double a = dc[16] * u + dc[15];
    for (int i = 14; i >= 2; --i)
        a = a * u + dc[i];
    return a * u + dc[1];
}

double EphPoly16::valueDeriv(double x, double* d)
{
    prepareDerivative();
    *d = derivativeAt(x - windowHalfWidth);
    return value(x);
}

double EphPoly16::deriv(double x)
{
    prepareDerivative();
    return derivativeAt(x - windowHalfWidth);
}

namespace {

// Two doubles advanced by one operation each, in one SSE2 instruction where
// there is SSE2; either way each lane is rounded exactly as the scalar
// operation would round it.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
struct Pair {
    __m128d v;
};
inline Pair pairOf(double lo, double hi) { return {_mm_set_pd(hi, lo)}; }
inline Pair pairOf(double both) { return {_mm_set1_pd(both)}; }
inline Pair operator*(Pair a, Pair b) { return {_mm_mul_pd(a.v, b.v)}; }
inline Pair operator+(Pair a, Pair b) { return {_mm_add_pd(a.v, b.v)}; }
inline double low(Pair a) { return _mm_cvtsd_f64(a.v); }
inline double high(Pair a) { return _mm_cvtsd_f64(_mm_unpackhi_pd(a.v, a.v)); }
// Writes both lanes to two[0], two[1] in one store, which a 16-byte load of
// them can take straight from the store buffer.
inline void store(Pair a, double* two) { _mm_storeu_pd(two, a.v); }
// Lane masks of magnitude tests.
struct Within {
    __m128d v;
};
inline Within atMost(Pair a, Pair limit)
{
    const __m128d magnitude = _mm_and_pd(a.v, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff)));
    return {_mm_cmple_pd(magnitude, limit.v)};
}
inline Within operator&(Within a, Within b) { return {_mm_and_pd(a.v, b.v)}; }
inline bool both(Within a) { return _mm_movemask_pd(a.v) == 3; }
#else
struct Pair {
    double lo, hi;
};
inline Pair pairOf(double lo, double hi) { return {lo, hi}; }
inline Pair pairOf(double both) { return {both, both}; }
inline Pair operator*(Pair a, Pair b) { return {a.lo * b.lo, a.hi * b.hi}; }
inline Pair operator+(Pair a, Pair b) { return {a.lo + b.lo, a.hi + b.hi}; }
inline double low(Pair a) { return a.lo; }
inline double high(Pair a) { return a.hi; }
inline void store(Pair a, double* two)
{
    two[0] = a.lo;
    two[1] = a.hi;
}
struct Within {
    bool lo, hi;
};
inline Within atMost(Pair a, Pair limit) { return {std::fabs(a.lo) <= limit.lo, std::fabs(a.hi) <= limit.hi}; }
inline Within operator&(Within a, Within b) { return {a.lo && b.lo, a.hi && b.hi}; }
inline bool both(Within a) { return a.lo && a.hi; }
#endif

} // namespace

// Each lane below is value's or derivativeAt's Horner recurrence, step for
// step: a * u + c[16], then a * u + c[k] down to k = 1 (the derivative's
// last step), then a * u + c[0] for the values. Only the chains are
// advanced together, so that each step of one overlaps those of the others.
void EphPoly16::valueThree(const EphPoly16 (&p)[3], double x, double* v)
{
    const double u = x - windowHalfWidth;
    const Pair uu = pairOf(u);
    const double *c0 = p[0].c, *c1 = p[1].c, *c2 = p[2].c;
    Pair a = pairOf(c0[16], c1[16]) * uu + pairOf(c0[15], c1[15]);
    double a2 = c2[16] * u + c2[15];
    for (int k = 14; k >= 0; --k) {
        a = a * uu + pairOf(c0[k], c1[k]);
        a2 = a2 * u + c2[k];
    }
    store(a, v);
    v[2] = a2;
}

void EphPoly16::valueDerivThree(EphPoly16 (&p)[3], double x, double* v, double* d)
{
    for (EphPoly16& q : p)
        q.prepareDerivative();
    const double u = x - windowHalfWidth;
    const Pair uu = pairOf(u);
    const double *c0 = p[0].c, *c1 = p[1].c, *c2 = p[2].c;
    const double *e0 = p[0].dc, *e1 = p[1].dc, *e2 = p[2].dc;
    // Values of X and Y, derivatives of X and Y, value and derivative of Z.
    Pair a = pairOf(c0[16], c1[16]) * uu + pairOf(c0[15], c1[15]);
    Pair b = pairOf(e0[16], e1[16]) * uu + pairOf(e0[15], e1[15]);
    Pair z = pairOf(c2[16], e2[16]) * uu + pairOf(c2[15], e2[15]);
    for (int k = 14; k >= 1; --k) {
        a = a * uu + pairOf(c0[k], c1[k]);
        b = b * uu + pairOf(e0[k], e1[k]);
        z = z * uu + pairOf(c2[k], e2[k]);
    }
    a = a * uu + pairOf(c0[0], c1[0]);
    store(a, v);
    v[2] = low(z) * u + c2[0];
    store(b, d);
    d[2] = high(z);
}

// NaN fails every test. The tests are ANDed pairwise in short
// independent chains, so that the result comes soon after the fit.
bool EphPoly16::boundedThree(const EphPoly16 (&p)[3])
{
    constexpr double largest = 0x1p1000;
    const Pair limit = pairOf(largest);
    Within within[3];
    for (int q = 0; q < 3; ++q) {
        const double* c = p[q].c;
        within[q] = atMost(pairOf(c[0], c[1]), limit);
        for (int j = 2; j < 16; j += 2)
            within[q] = within[q] & atMost(pairOf(c[j], c[j + 1]), limit);
    }
    const Within last =
        atMost(pairOf(p[0].c[16], p[1].c[16]), limit) & atMost(pairOf(p[2].c[16], p[2].c[16]), limit);
    return both((within[0] & within[1]) & (within[2] & last));
}
