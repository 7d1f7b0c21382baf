#include "eph_poly16.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int n = EphPoly16::sampleCount;

// Samples y[i] = p(i - 8) of the polynomial with coefficients coef (powers of u).
void samplesOf(const double (&coef)[n], double (&y)[n])
{
    for (int i = 0; i < n; ++i) {
        const long double u = i - 8;
        long double v = 0;
        for (int j = n - 1; j >= 0; --j)
            v = v * u + coef[j];
        y[i] = static_cast<double>(v);
    }
}

EphPoly16 fitted(const double* y)
{
    EphPoly16 p;
    p.fit(y);
    return p;
}

} // namespace

TEST(EphPoly16, ConstantSamplesGiveAConstant)
{
    double y[n];
    std::fill(std::begin(y), std::end(y), -13587.25);
    const EphPoly16 p = fitted(y);
    EXPECT_EQ(p.c[0], -13587.25);
    for (int j = 1; j < n; ++j)
        EXPECT_EQ(p.c[j], 0.0) << j;
}

TEST(EphPoly16, LineGivesItsTwoCoefficientsExactly)
{
    double y[n];
    for (int i = 0; i < n; ++i)
        y[i] = 3.5 + -1.25 * (i - 8);
    const EphPoly16 p = fitted(y);
    EXPECT_EQ(p.c[0], 3.5);
    EXPECT_EQ(p.c[1], -1.25);
    for (int j = 2; j < n; ++j)
        EXPECT_EQ(p.c[j], 0.0) << j;
}

TEST(EphPoly16, HighestPowersAreRecoveredExactly)
{
    for (int power : {15, 16}) {
        double coef[n] = {};
        coef[power] = 1.0;
        double y[n];
        samplesOf(coef, y);
        const EphPoly16 p = fitted(y);
        for (int j = 0; j < n; ++j)
            EXPECT_EQ(p.c[j], coef[j]) << "u^" << power << " coefficient " << j;
    }
}

// Reference bits from an independent transcription of the fit in IEEE
// doubles: any change in the order of operations, or an FMA, shows here.
// tests/interpol/poly16_reference.py regenerates them (the samples are those
// of PassesThroughEverySampleOfARealisticOrbitCoordinate below), and a ctest
// case checks that it reproduces these literals.
const double referenceSamples[n] = {0x1.2884114bc6607p+24, 0x1.4a1fb678e42f8p+24, 0x1.660d6b246ec75p+24,
                                    0x1.7bd22e66b91bfp+24, 0x1.8b0e208de08f4p+24, 0x1.937e295dba733p+24,
                                    0x1.94fd1f8fd032cp+24, 0x1.8f846c7df7765p+24, 0x1.832c2926b37a0p+24,
                                    0x1.702ab40b9355cp+24, 0x1.56d3c1bcfa5aep+24, 0x1.3796ec31ee69ep+24,
                                    0x1.12fdc74392244p+24, 0x1.d353058217ec3p+23, 0x1.78a04910f0010p+23,
                                    0x1.1772cdb6ed83ep+23, 0x1.62ed22e8506a3p+22};
const double referenceCoefficients[n] = {0x1.832c2926b37a0p+24,  -0x1.f70cff8776b7fp+19, -0x1.aae942bd6337bp+17,
                                         0x1.71c9e516f7e7fp+11,  0x1.39d1ac2e85682p+8,   -0x1.4631c83f27893p+1,
                                         -0x1.7118f133ebd75p-3,  0x1.1209a6243ab41p-10,  0x1.d11f0f7aee7fcp-15,
                                         -0x1.0c979bad82c11p-22, -0x1.6cc2e47749cc8p-27, 0x1.58f9bb7200ebfp-35,
                                         0x1.9315ad8863ed4p-40,  -0x1.5dba1c8f0fcbbp-48, -0x1.aa7cdeaacfe92p-51,
                                         0x1.bd8aa48703333p-59,  0x1.c881d1cbb17d5p-59};

TEST(EphPoly16, CoefficientsAndEvaluationsAreTheSameDoublesEverywhere)
{
    EphPoly16 p = fitted(referenceSamples);
    for (int j = 0; j < n; ++j)
        EXPECT_EQ(p.c[j], referenceCoefficients[j]) << j;
    double d = 0;
    EXPECT_EQ(p.valueDeriv(8.4375, &d), 0x1.7ba9118c0dc97p+24);
    EXPECT_EQ(d, -0x1.29c74d7853bf6p+20);
}

TEST(EphPoly16, ThreeFitsAtOnceAreEachTheFitAlone)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> coordinate(-2.7e7, 2.7e7);
    double other[2][n];
    for (auto& samples : other)
        for (double& y : samples)
            y = coordinate(random);
    // The reference samples in each position: a lane mixed up with another
    // or computed in another order shows in the bits.
    for (int at = 0; at < 3; ++at) {
        const double* inputs[3] = {other[0], other[1], other[1]};
        inputs[(at + 1) % 3] = other[0];
        inputs[at] = referenceSamples;
        EphPoly16 three[3];
        for (EphPoly16& p : three)
            p.derivValid = 1;
        EphPoly16::fitThree(three, inputs[0], inputs[1], inputs[2]);
        for (int k = 0; k < 3; ++k) {
            const EphPoly16 alone = fitted(inputs[k]);
            for (int j = 0; j < n; ++j)
                EXPECT_EQ(three[k].c[j], alone.c[j]) << "reference at " << at << ", fit " << k << ", c" << j;
            EXPECT_EQ(three[k].derivValid, 0);
        }
        for (int j = 0; j < n; ++j)
            EXPECT_EQ(three[at].c[j], referenceCoefficients[j]) << j;
    }
}

TEST(EphPoly16, ThreeEvaluationsAtOnceAreEachTheEvaluationAlone)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> coordinate(-2.7e7, 2.7e7);
    std::uniform_real_distribution<double> abscissa(-1.0, 17.0);
    double other[2][n];
    for (auto& samples : other)
        for (double& y : samples)
            y = coordinate(random);
    const double* inputs[3] = {referenceSamples, other[0], other[1]};
    EphPoly16 three[3];
    EphPoly16::fitThree(three, inputs[0], inputs[1], inputs[2]);
    EphPoly16 alone[3];
    for (int k = 0; k < 3; ++k)
        alone[k] = fitted(inputs[k]);
    // Within the served step, at the window's samples and edges, and beyond.
    std::vector<double> xs = {8.0, 8.4375, 8.999999999999998, 0.0, 16.0, -0.5, 17.0};
    for (int i = 0; i < 200; ++i)
        xs.push_back(abscissa(random));
    for (double x : xs) {
        double v[3], vd[3], d[3];
        EphPoly16::valueThree(three, x, v);
        EphPoly16::valueDerivThree(three, x, vd, d);
        for (int k = 0; k < 3; ++k) {
            double want = 0;
            EXPECT_EQ(v[k], alone[k].value(x)) << "x " << x << ", polynomial " << k;
            EXPECT_EQ(vd[k], alone[k].valueDeriv(x, &want)) << "x " << x << ", polynomial " << k;
            EXPECT_EQ(d[k], want) << "x " << x << ", polynomial " << k;
            EXPECT_EQ(three[k].derivValid, 1);
        }
    }
    double v[3], d[3];
    EphPoly16::valueDerivThree(three, 8.4375, v, d);
    EXPECT_EQ(v[0], 0x1.7ba9118c0dc97p+24);
    EXPECT_EQ(d[0], -0x1.29c74d7853bf6p+20);
}

TEST(EphPoly16, ReproducesAnyPolynomialOfDegreeSixteenOrLess)
{
    std::mt19937_64 random(2048);
    std::uniform_real_distribution<double> coefficient(-1.0, 1.0);
    for (int trial = 0; trial < 50; ++trial) {
        const int degree = trial % n;
        double coef[n] = {};
        for (int j = 0; j <= degree; ++j)
            coef[j] = coefficient(random) / std::pow(8.0, j); // terms of like size over the window
        double y[n];
        samplesOf(coef, y);
        const EphPoly16 p = fitted(y);
        // Scaled to the window's edge (u = 8) every term is of order 1; the
        // power basis on 17 nodes loses about seven digits in the highest
        // terms, while the values themselves stay exact to rounding.
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(p.c[j] * std::pow(8.0, j), coef[j] * std::pow(8.0, j), 1e-9)
                << "degree " << degree << " coefficient " << j;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(p.value(i), y[i], 1e-13) << "degree " << degree << " sample " << i;
    }
}

TEST(EphPoly16, PassesThroughEverySampleOfARealisticOrbitCoordinate)
{
    // A GPS coordinate sampled every 900 s: 26560 km radius, 43082 s period.
    double y[n];
    for (int i = 0; i < n; ++i)
        y[i] = 26560000.0 * std::cos(2 * M_PI * (i - 8) * 900.0 / 43082.0 + 0.3);
    EphPoly16 p = fitted(y);
    EXPECT_EQ(p.value(8.0), y[8]); // the centre is c[0] itself
    EXPECT_EQ(p.value(8.0), p.c[0]);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(p.value(i), y[i], 1e-6) << i;
}

TEST(EphPoly16, DerivativeOfAShiftedSquare)
{
    double y[n];
    for (int i = 0; i < n; ++i)
        y[i] = static_cast<double>(i) * i; // (u + 8)^2
    EphPoly16 p = fitted(y);
    EXPECT_EQ(p.value(8.0), 64.0);
    EXPECT_EQ(p.deriv(8.0), 16.0);
    double d = 0;
    EXPECT_EQ(p.valueDeriv(8.0, &d), 64.0);
    EXPECT_EQ(d, 16.0);
    EXPECT_NEAR(p.deriv(10.5), 21.0, 1e-12);
}

TEST(EphPoly16, DerivativeCoefficientsFollowTheLatestFit)
{
    double y[n];
    for (int i = 0; i < n; ++i)
        y[i] = 2.0 * (i - 8);
    EphPoly16 p = fitted(y);
    EXPECT_EQ(p.derivValid, 0);
    p.value(3.0);
    EXPECT_EQ(p.derivValid, 0); // the value alone never forms them
    EXPECT_EQ(p.deriv(3.0), 2.0);
    EXPECT_EQ(p.derivValid, 1);

    for (int i = 0; i < n; ++i)
        y[i] = -5.0 * (i - 8);
    p.fit(y);
    EXPECT_EQ(p.derivValid, 0);
    double d = 0;
    EXPECT_EQ(p.valueDeriv(9.0, &d), -5.0);
    EXPECT_EQ(d, -5.0);
}

TEST(EphClockPair, LineThroughTheTwoSamples)
{
    EphClockPair line;
    const double samples[2] = {1.25e-4, 1.2625e-4};
    line.set(samples);
    EXPECT_EQ(line.value(0.0), 1.25e-4);
    EXPECT_EQ(line.value(0.5), (1.2625e-4 - 1.25e-4) * 0.5 + 1.25e-4);
    for (double u : {0.0, 0.3, 7.0}) {
        double slope = 0;
        EXPECT_EQ(line.valueSlope(u, &slope), line.value(u));
        EXPECT_EQ(slope, 1.2625e-4 - 1.25e-4);
    }
}

// The bound must see every coefficient of the three polynomials: one that
// is beyond 2^1000, infinite or NaN at any place makes the three unbounded.
TEST(EphPoly16, BoundTestSeesEveryCoefficientOfTheThree)
{
    const double largest = std::ldexp(1.0, 1000);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int q = 0; q < 3; ++q) {
        for (int j = 0; j < n; ++j) {
            for (const auto& [value, bounded] :
                 {std::pair{largest, true}, std::pair{-largest, true},
                  std::pair{std::nextafter(largest, inf), false}, std::pair{-inf, false}, std::pair{inf, false},
                  std::pair{nan, false}}) {
                EphPoly16 p[3] = {};
                p[q].c[j] = value;
                EXPECT_EQ(EphPoly16::boundedThree(p), bounded) << q << " " << j << " " << value;
            }
        }
    }
}

// At the edge of the bound, every coefficient 2^1000 of either sign and x at
// the reach, the values stay finite (the largest is (2^17 - 1) 2^1000).
TEST(EphPoly16, BoundedPolynomialsGiveFiniteValuesWithinTheReach)
{
    const double largest = std::ldexp(1.0, 1000);
    EphPoly16 p[3];
    for (int j = 0; j < n; ++j) {
        p[0].c[j] = largest;
        p[1].c[j] = j % 2 == 0 ? largest : -largest;
        p[2].c[j] = -largest;
    }
    ASSERT_TRUE(EphPoly16::boundedThree(p));
    for (double x : {8 + EphPoly16::boundedReach, 8 - EphPoly16::boundedReach}) {
        double v[3];
        EphPoly16::valueThree(p, x, v);
        for (double a : v)
            EXPECT_TRUE(std::isfinite(a)) << x;
    }
    double v[3];
    EphPoly16::valueThree(p, 8 + EphPoly16::boundedReach, v);
    EXPECT_EQ(v[0], std::ldexp(131071.0, 1000));
}
