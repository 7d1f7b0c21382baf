// Costs of the interpolator: building a window, a query served by a built
// window, and, as the baseline, a plain Lagrange interpolation through the
// same 17 samples for every query.
#include <benchmark/benchmark.h>

#include <cmath>

#include "eph_raw_interpol.h"

namespace {

constexpr double radius = 26560000.0;
constexpr double omega = 2 * M_PI / 43082.0;
constexpr int n = EphPoly16::sampleCount;

// Each axis is a sinusoid of full radius with a phase of axis radians. The result is smooth like
// an orbit coordinate, but the three axes together do not describe a real orbit.
double orbit(double s, int axis)
{
    const double a = omega * s + axis;
    return radius * (axis == 2 ? std::sin(a) : std::cos(a));
}

// An in-memory raw source: one week of 900 s epochs of one orbit, the
// positions tabulated beforehand so that sampling costs an index.
class MemorySource : public EphRawInterpol {
public:
    MemorySource() : EphRawInterpol(false)
    {
        for (int e = 0; e < epochs; ++e)
            for (int k = 0; k < 3; ++k)
                table[e][k] = orbit(e * 900.0, k);
    }
    // The satellite number is ignored: every satellite has the same table, whose last epoch is 671
    // * 900 = 603900 s.
    int span(int, const Gps_Time&, Gps_Time* f, Gps_Time* l, double* i) override
    {
        *f = {0.0, 1300};
        *l = {(epochs - 1) * 900.0, 1300};
        *i = 900.0;
        return 1;
    }
    int rawPosition(int, const Gps_Time& t, const Gps_Time&, const Gps_Time&, double* xyz) override
    {
        // The division truncates to the epoch at or before t and the index is not checked, so t
        // must lie within the span reported above; 45000 s gives row 50.
        const int e = static_cast<int>(t.seconds / 900.0);
        for (int k = 0; k < 3; ++k)
            xyz[k] = table[e][k];
        return 1;
    }
    int rawClock(int, const Gps_Time& t, const Gps_Time&, const Gps_Time&, double* c) override
    {
        *c = t.seconds * 1e-12;
        return 1;
    }
    // Only positions and clocks can be sampled here; the four remaining raw requests answer 0 and
    // leave their output alone.
    int rawPosVelClock(int, const Gps_Time&, const Gps_Time&, const Gps_Time&, double*) override { return 0; }
    int rawVelocity(int, const Gps_Time&, const Gps_Time&, const Gps_Time&, double*) override { return 0; }
    int rawClockDrift(int, const Gps_Time&, const Gps_Time&, const Gps_Time&, double*) override { return 0; }
    int rawRelativity(int, const Gps_Time&, const Gps_Time&, const Gps_Time&, double*) override { return 0; }

private:
    static constexpr int epochs = 672;
    double table[epochs][3];
};

// The 17 samples of one window, stored axis by axis because fit takes one axis at a time. Index 8
// is the centre at 45000 s, so index 0 is at 37800 s and index 16 at 52200 s.
struct Samples {
    double y[3][n];
    Samples()
    {
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < n; ++i)
                y[k][i] = orbit(45000.0 + (i - 8) * 900.0, k);
    }
};

// Times the fits alone, on samples already in memory; WindowBuild adds the span request and the
// sampling through the virtual calls.
void WindowFit(benchmark::State& state)
{
    const Samples s;
    const double clocks[2] = {1e-4, 1.1e-4};
    EphPoly16 poly[3];
    EphClockPair line;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k)
            poly[k].fit(s.y[k]);
        line.set(clocks);
        benchmark::DoNotOptimize(poly);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(WindowFit);

void WindowBuild(benchmark::State& state)
{
    MemorySource source;
    int i = 0;
    for (auto _ : state) {
        source.reset(5);
        // The mask cycles through eight neighbouring centres, 45000 s to 51300 s, all far enough
        // from the table's ends for eight samples on either side.
        benchmark::DoNotOptimize(source.buildWindow(5, Gps_Time{45000.0 + (i++ & 7) * 900.0, 1300}));
    }
}
BENCHMARK(WindowBuild);

// Request times that all fall in the window centred at 45000 s.
double inWindow(int i) { return 45000.0 + (i & 1023) * (899.0 / 1024); }

// No window is built beforehand, so the first query has to cause the build; the later ones all
// fall in the same window.
void QueryPosition(benchmark::State& state)
{
    MemorySource source;
    double xyz[3];
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.position(5, Gps_Time{inWindow(i++), 1300}, xyz));
        benchmark::DoNotOptimize(xyz);
    }
}
BENCHMARK(QueryPosition);

void QueryPosVelClock(benchmark::State& state)
{
    MemorySource source;
    double out[7];
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.posVelClock(5, Gps_Time{inWindow(i++), 1300}, out));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(QueryPosVelClock);

// The polynomials are fitted before the loop and evaluated directly, so the difference from
// QueryPosition is what the interpolator adds around the evaluation.
void ThreeHorner(benchmark::State& state)
{
    const Samples s;
    EphPoly16 poly[3];
    for (int k = 0; k < 3; ++k)
        poly[k].fit(s.y[k]);
    int i = 0;
    for (auto _ : state) {
        // Time becomes a sample index with the centre at 8: 45450 s gives 8.5, and the requests
        // stay between 8 and 9.
        const double x = (inWindow(i++) - 45000.0) * (1 / 900.0) + 8;
        for (const EphPoly16& p : poly)
            benchmark::DoNotOptimize(p.value(x));
    }
}
BENCHMARK(ThreeHorner);

// The baseline: Lagrange weights formed for every query, then the three
// weighted sums.
void LagrangePosition(benchmark::State& state)
{
    const Samples s;
    int i = 0;
    for (auto _ : state) {
        const double x = (inWindow(i++) - 45000.0) * (1 / 900.0) + 8;
        double xyz[3] = {0, 0, 0};
        // The weight of sample a is 1 at x = a and 0 at every other sample index, so x = 8 returns
        // sample 8 itself. It depends on x alone, so one weight serves all three axes, at 17 * 16
        // = 272 factors a query.
        for (int a = 0; a < n; ++a) {
            double w = 1.0;
            for (int b = 0; b < n; ++b)
                if (b != a)
                    w *= (x - b) / (a - b);
            for (int k = 0; k < 3; ++k)
                xyz[k] += w * s.y[k][a];
        }
        benchmark::DoNotOptimize(xyz);
    }
}
BENCHMARK(LagrangePosition);

} // namespace
