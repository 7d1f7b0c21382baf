#include "eph_poly16.h"

// The fit is a closed-form elimination for the nodes u = -8..8. The even and
// odd parts of the samples about the centre are each a polynomial of degree
// 7 in v = u^2, known at v = 1, 4, ..., 64. Newton divided differences on
// those nodes, then a fixed table of integers (complete homogeneous sums of
// the squared nodes) turns the Newton form into powers of v. Every
// operation is rounded once, in the order written here, so the coefficients
// are the same doubles on every platform.

namespace {

constexpr int halves = 8;

// 1/m as the nearest double, used as a factor.
constexpr double r(int m) { return 1.0 / m; }

// Factors 1/(n^2 - j^2) of the divided differences, by n (row) and j.
constexpr double differenceFactor[halves + 1][halves] = {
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

// From V[1..8], the values of a degree-7 polynomial in v at v = 1, 4, ..., 64,
// to its coefficients w[1..8] (w[j] of v^(j-1)).
void eliminate(const double (&V)[halves + 1], double (&w)[halves + 1])
{
    double E[halves];
    E[0] = V[1];
    for (int n = 2; n <= halves; ++n) {
        double t = V[n];
        for (int j = 1; j <= n - 1; ++j)
            t = (t - E[j - 1]) * differenceFactor[n][j - 1];
        E[n - 1] = t;
    }
    w[8] = E[7];
    for (int m = 6; m >= 1; --m) {
        double t = E[m];
        for (int n = 7; n >= m + 1; --n)
            t = t - newtonToPower[m][7 - n] * w[n + 1];
        w[m + 1] = t;
    }
    double t = V[1];
    for (int j = 8; j >= 2; --j)
        t = t - w[j];
    w[1] = t;
}

} // namespace

void EphPoly16::fit(const double* y)
{
    c[0] = y[8];
    double S[halves + 1];
    double D[halves + 1];
    for (int k = 1; k <= halves; ++k) {
        const double kd = k;
        S[k] = ((y[8 - k] + y[8 + k]) - (y[8] + y[8])) / (kd * kd + kd * kd);
        D[k] = (y[8 + k] - y[8 - k]) / (kd + kd);
    }
    double w[halves + 1];
    eliminate(S, w);
    for (int j = 1; j <= halves; ++j)
        c[2 * j] = w[j];
    eliminate(D, w);
    for (int j = 1; j <= halves; ++j)
        c[2 * j - 1] = w[j];
    derivValid = 0;
}

double EphPoly16::value(double x) const
{
    const double u = x - 8;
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
    *d = derivativeAt(x - 8);
    return value(x);
}

double EphPoly16::deriv(double x)
{
    prepareDerivative();
    return derivativeAt(x - 8);
}
