// The interpolator on top of EF18 files written to disk: windows reach
// across week and day boundaries, and requests near the ends of the data
// fail.
#include <cmath>
#include <gtest/gtest.h>

#include "ef18_source_fixture.h"

namespace {

constexpr double radius = 26560000.0;
// One revolution takes 43082 s.
constexpr double omega = 2 * M_PI / 43082.0;

// A circular orbit, seconds counted from the start of week W.
double orbit(double s, int axis)
{
    const double a = omega * s;
    // The squares of 0.57 and 0.82 add up to 0.9973, so the distance from the origin stays within
    // about 0.14 % of radius.
    const double v[3] = {radius * std::cos(a), radius * std::sin(a) * 0.57, radius * std::sin(a) * 0.82};
    return v[axis];
}

// Fills a fixture with the orbit for row 0 (and zeros elsewhere).
Ef18Fixture onOrbit(Ef18Fixture f)
{
    const Ef18Header h = f.header;
    // The lambda holds its own copy of the header, so it stays valid after f is returned, and a
    // header field changed later does not move the orbit.
    f.sample = [h](unsigned row, std::uint32_t epoch) {
        TestSample s;
        // Counting from week W puts neighbouring files on one curve: epoch 0 of week W + 1 gives
        // 604800 s, 900 s after epoch 671 of week W.
        const double t =
            (h.gpsWeek - double{Ef18Files::W}) * 604800.0 + h.weekSeconds + epoch * h.epochInterval;
        for (int k = 0; k < 3; ++k) {
            const double m = row == 0 ? orbit(t, k) : 0.0;
            s.metres[k] = m;
            s.units[k] = static_cast<std::int32_t>(std::lround(m / 0.05));
        }
        return s;
    };
    return f;
}

struct Request {
    double seconds;
    std::uint16_t week;
    bool served;
};

void expectRequests(Ef18Files& files, const std::vector<Request>& requests, double tolerance)
{
    // A wrong answer ends this helper at once, so the requests after it go unchecked.
    for (const Request& r : requests) {
        double xyz[3] = {0, 0, 0};
        ASSERT_EQ(files.source.position(5, at(r.seconds, r.week), xyz), r.served ? 1 : 0)
            << r.seconds << " s of week " << r.week;
        if (!r.served)
            continue;
        const double s = (r.week - double{Ef18Files::W}) * 604800.0 + r.seconds;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(xyz[k], orbit(s, k), tolerance) << r.seconds << " s of week " << r.week;
    }
}

} // namespace

TEST(InterpolationOnFiles, WeeklyWindowsReachAcrossTheWeekBoundary)
{
    // The expected answers fit a window of eight epochs either side of the epoch at or before the
    // request. 604799.5 s falls in epoch 671 and reaches epoch 7 of week W + 1; 5000 s falls in
    // epoch 5 and would need week W - 1, which has no file.
    Ef18Files files(0);
    files.putWeek(onOrbit(files.file(Ef18Files::W)));
    files.putWeek(onOrbit(files.file(Ef18Files::W + 1)));
    // Compact coordinates are rounded to 0.05 m.
    expectRequests(files,
                   {{604000.0, Ef18Files::W, true},
                    {604799.5, Ef18Files::W, true},
                    {100.0, Ef18Files::W + 1, true},
                    {3000.0, Ef18Files::W + 1, true},
                    {5000.0, Ef18Files::W, false},
                    {7200.0, Ef18Files::W, true},
                    {596699.0, Ef18Files::W + 1, true},
                    {597600.0, Ef18Files::W + 1, false}},
                   0.1);
}

TEST(InterpolationOnFiles, DailyWindowsReachAcrossTheDayBoundary)
{
    Ef18Files files(4); // wide encoding: metres as they are
    for (int d = 2; d <= 3; ++d)
        files.put(onOrbit(files.file(Ef18Files::W, d * 86400.0, 96)), Ef18Files::W, d);
    // 7199 s into day 2 falls in epoch 7 and lacks one sample of day 1. Near the end, epoch 87 of
    // day 3 reaches its last epoch, 95, while epoch 88 would need day 4.
    expectRequests(files,
                   {{3 * 86400.0 - 450.0, Ef18Files::W, true},
                    {3 * 86400.0 + 100.0, Ef18Files::W, true},
                    {2 * 86400.0 + 7199.0, Ef18Files::W, false},
                    {2 * 86400.0 + 7200.0, Ef18Files::W, true},
                    {4 * 86400.0 - 900.0 - 7200.0, Ef18Files::W, true},
                    {4 * 86400.0 - 7200.0, Ef18Files::W, false}},
                   1e-4);
}

TEST(InterpolationOnFiles, CentreRequestsReturnTheFileSamples)
{
    Ef18Files files(0);
    const Ef18Fixture f = onOrbit(files.file(Ef18Files::W));
    files.putWeek(f);
    // In a lone week 8 and 663 are the first and last possible centres: 8 - 8 = 0 and 663 + 8 =
    // 671.
    for (std::uint32_t j : {8u, 50u, 663u}) {
        double xyz[3];
        ASSERT_EQ(files.source.position(5, at(j * 900.0), xyz), 1);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(xyz[k], f.sample(0, j).units[k] * 0.05);
    }
}
