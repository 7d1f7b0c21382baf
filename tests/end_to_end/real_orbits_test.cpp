// Satellite positions, velocities and clocks from EF18 files converted from
// real SP3 orbits, for every orbit type.
#include <cmath>
#include <gtest/gtest.h>

#include "real_orbit_fixture.h"

namespace {

const Sp3Record* recordOf(const Sp3Epoch& e, int prn)
{
    for (const Sp3Record& r : e.records)
        if (r.prn == prn)
            return &r;
    return nullptr;
}

// Whether the positions of prn at the 17 epochs around epoch i (every
// `step` epochs) are all present and good: then a window can be built.
bool windowData(const std::vector<Sp3Epoch>& epochs, std::size_t i, int prn, std::size_t step = 1)
{
    if (i < 8 * step || i + 8 * step >= epochs.size())
        return false;
    for (std::size_t j = i - 8 * step; j <= i + 8 * step; j += step) {
        const Sp3Record* r = recordOf(epochs[j], prn);
        if (r == nullptr || r->posBad)
            return false;
    }
    return true;
}

bool wide(int orbitType) { return orbitType == 4; }

class EveryOrbitType : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(EveryOrbitType, AtTheSp3EpochsPositionsAreTheFileSamples)
{
    const int type = GetParam();
    auto orbits = facadeOn(type);
    const auto& epochs = RealOrbits::get().epochs();
    int checked = 0;
    for (std::size_t i = 0; i < epochs.size(); i += 3)
        for (const Sp3Record& r : epochs[i].records) {
            if (!windowData(epochs, i, r.prn))
                continue;
            double state[7];
            ASSERT_EQ(orbits->xsat7(r.prn, RealOrbits::timeOf(epochs[i]), state), 1)
                << "type " << type << " G" << r.prn << " epoch " << i;
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(state[k], wide(type) ? r.metres[k] : r.units[k] * 0.05);
            const Sp3Record* next = recordOf(epochs[i + 1], r.prn);
            const bool clockLine = !r.clockBad && next != nullptr && !next->clockBad;
            EXPECT_EQ(state[6], clockLine ? r.clockUnits * 1e-10 : 0.0);
            ++checked;
        }
    EXPECT_GT(checked, 3000);
}

TEST_P(EveryOrbitType, BetweenEpochsTheOrbitIsInterpolatedWithinCentimetres)
{
    // The files hold every other epoch; the dropped ones are the truth.
    const int type = GetParam();
    auto orbits = facadeOn(type, true);
    const auto& epochs = RealOrbits::get().epochs();
    double worst = 0, sumSquares = 0;
    std::size_t worstEpoch = 0;
    int checked = 0;
    for (std::size_t i = 1; i < epochs.size(); i += 2)
        for (const Sp3Record& r : epochs[i].records) {
            if (!windowData(epochs, i - 1, r.prn, 2) || !windowData(epochs, i + 1, r.prn, 2))
                continue;
            double pos[3];
            ASSERT_EQ(orbits->xsat3(r.prn, RealOrbits::timeOf(epochs[i]), pos), 1)
                << "type " << type << " G" << r.prn << " epoch " << i;
            for (int k = 0; k < 3; ++k) {
                const double e = std::fabs(pos[k] - r.metres[k]);
                sumSquares += e * e;
                if (e > worst) {
                    worst = e;
                    worstEpoch = i;
                }
            }
            ++checked;
        }
    EXPECT_GT(checked, 5000);
    // Measured at 30-minute spacing: rms 1.7 mm with metres as they are and
    // 1.3 cm with 5 cm units (their rounding); the worst, 4.5 and 5.4 cm,
    // where two days' solutions meet at midnight.
    const double rms = std::sqrt(sumSquares / (3.0 * checked));
    EXPECT_LT(rms, wide(type) ? 0.003 : 0.02) << "type " << type;
    EXPECT_LT(worst, wide(type) ? 0.06 : 0.07) << "type " << type << " at epoch " << worstEpoch;
}

TEST_P(EveryOrbitType, VelocityIsTheRateOfThePosition)
{
    const int type = GetParam();
    auto orbits = facadeOn(type);
    const auto& epochs = RealOrbits::get().epochs();
    double worst = 0;
    for (std::size_t i = 20; i + 20 < epochs.size(); i += 37)
        for (const Sp3Record& r : epochs[i].records) {
            if (!windowData(epochs, i, r.prn))
                continue;
            const Gps_Time t = RealOrbits::timeOf(epochs[i]);
            const Gps_Time at{t.seconds + 300.25, t.week};
            const Gps_Time before{at.seconds - 0.5, t.week}, after{at.seconds + 0.5, t.week};
            double state[7], p0[3], p1[3];
            ASSERT_EQ(orbits->xsat7(r.prn, at, state), 1);
            ASSERT_EQ(orbits->xsat3(r.prn, before, p0), 1);
            ASSERT_EQ(orbits->xsat3(r.prn, after, p1), 1);
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::fabs(state[3 + k] - (p1[k] - p0[k])));
        }
    EXPECT_LT(worst, 1e-5); // m/s
}

TEST_P(EveryOrbitType, WindowsReachAcrossTheWeekAndDayBoundaries)
{
    const int type = GetParam();
    auto orbits = facadeOn(type);
    struct Case {
        Gps_Time t;
        bool served;
    };
    const Case cases[] = {
        {{604000.0, 2048}, true},
        {{604799.5, 2048}, true},
        {{100.0, 2049}, true},
        {{518300.0, 2048}, true},
        {{518500.0, 2048}, true}, // day 5 to day 6
        {{86300.0, 2049}, true},
        {{86500.0, 2049}, true}, // day 0 to day 1
        // The ends of the four days: no window has eight epochs on both sides.
        {{432100.0, 2048}, false},
        {{2 * 86400.0 - 100.0, 2049}, false},
    };
    for (const Case& c : cases) {
        double pos[3] = {0, 0, 0};
        EXPECT_EQ(orbits->xsat3(5, c.t, pos), c.served ? 1 : 0)
            << "type " << type << " at " << c.t.seconds << " s of week " << c.t.week;
    }
    // The same instant named in two weeks gives the same orbit.
    double a[3], b[3];
    ASSERT_EQ(orbits->xsat3(12, Gps_Time{604900.0, 2048}, a), 1);
    ASSERT_EQ(orbits->xsat3(12, Gps_Time{100.0, 2049}, b), 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a[k], b[k], 1e-6);
}

TEST_P(EveryOrbitType, UnknownSatellitesAndTimesOutsideTheFilesAreNotAvailable)
{
    auto orbits = facadeOn(GetParam());
    for (const auto& [prn, t] :
         {std::pair{8, Gps_Time{520000.0, 2048}}, std::pair{5, Gps_Time{300000.0, 2049}},
          std::pair{33, Gps_Time{520000.0, 2048}}, std::pair{0, Gps_Time{520000.0, 2048}},
          std::pair{5, Gps_Time{520000.0, 2047}}}) {
        double state[7] = {1, 2, 3, 4, 5, 6, 7};
        EXPECT_EQ(orbits->xsat7(prn, t, state), 0);
        EXPECT_EQ(state[0], 1.0);
        EXPECT_EQ(state[6], 7.0);
    }
}

INSTANTIATE_TEST_SUITE_P(OrbitTypes, EveryOrbitType, ::testing::Values(0, 1, 2, 3, 4));
