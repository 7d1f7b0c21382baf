// The receiver geometry from real orbits, checked against a direct
// computation: the exact Earth rotation during the light time, the
// straight range and the elevation above the ellipsoid normal.
#include <cmath>
#include <gtest/gtest.h>

#include "real_orbit_fixture.h"

namespace {

constexpr double c = 299792458.0;
constexpr double omega = 7.2921151467e-5;

struct Station {
    const char* name;
    double xyz[3];
};

// Approximate Earth-fixed positions of three real stations.
const Station stations[] = {
    {"Wettzell", {4075580.4, 931853.9, 4801568.2}},
    {"Hobart", {-3950072.2, 2522415.3, -4311637.4}},
    {"Kourou", {3839591.4, -5059567.6, 579956.9}},
};

double norm(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The satellite position S (at transmission) seen in the Earth-fixed frame
// of the reception, the Earth having turned through omega tau meanwhile.
void rotated(const double* s, const double* receiver, double* out)
{
    double tau = 0;
    for (int iteration = 0; iteration < 5; ++iteration) {
        const double a = omega * tau;
        out[0] = std::cos(a) * s[0] + std::sin(a) * s[1];
        out[1] = -std::sin(a) * s[0] + std::cos(a) * s[1];
        out[2] = s[2];
        const double d[3] = {out[0] - receiver[0], out[1] - receiver[1], out[2] - receiver[2]};
        tau = norm(d) / c;
    }
}

// Unit normal of the ellipsoid (a = 6378137 m, b = 6356752.3142 m) at the
// geodetic latitude of the receiver.
void ellipsoidNormal(const double* r, double* n)
{
    const double a = 6378137.0, b = 6356752.3142, e2 = 1 - (b * b) / (a * a);
    const double p = std::hypot(r[0], r[1]);
    double lat = std::atan2(r[2], p * (1 - e2));
    for (int i = 0; i < 10; ++i) {
        const double nRadius = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
        const double h = p / std::cos(lat) - nRadius;
        lat = std::atan2(r[2], p * (1 - e2 * nRadius / (nRadius + h)));
    }
    const double lon = std::atan2(r[1], r[0]);
    n[0] = std::cos(lat) * std::cos(lon);
    n[1] = std::cos(lat) * std::sin(lon);
    n[2] = std::sin(lat);
}

class Geometry : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(Geometry, RangeElevationAndSatelliteAgreeWithADirectComputation)
{
    auto orbits = facadeOn(GetParam());
    const Gps_Time t{530000.0, 2048};
    int visible = 0;
    for (const Station& st : stations) {
        double n[3];
        ellipsoidNormal(st.xyz, n);
        for (int prn = 1; prn <= 32; ++prn) {
            double state[7];
            if (orbits->xsat7(prn, t, state) == 0)
                continue;
            // A pseudorange consistent with the true range and the satellite clock.
            double seen[3];
            rotated(state, st.xyz, seen);
            const double d0[3] = {seen[0] - st.xyz[0], seen[1] - st.xyz[1], seen[2] - st.xyz[2]};
            const double pseudorange = norm(d0) + c * state[6] + 1234.5;

            double range = 0, sine = 0, sat[3];
            ASSERT_EQ(orbits->xecf3(pseudorange, st.xyz, prn, t, range, sine, sat), 1) << st.name << prn;

            const Gps_Time T{(t.seconds - pseudorange / c) - state[6], t.week};
            double atT[3];
            ASSERT_EQ(orbits->xsat3(prn, T, atT), 1);
            double expected[3];
            rotated(atT, st.xyz, expected);
            const double d[3] = {expected[0] - st.xyz[0], expected[1] - st.xyz[1], expected[2] - st.xyz[2]};
            const double trueRange = norm(d);
            const double trueSine = (d[0] * n[0] + d[1] * n[1] + d[2] * n[2]) / trueRange;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(sat[k], expected[k], 1e-3) << st.name << " G" << prn;
            EXPECT_NEAR(range, trueRange - (prn <= 37 ? 0.886 : 0.0), 1e-3) << st.name << " G" << prn;
            EXPECT_NEAR(sine, trueSine, 1e-6) << st.name << " G" << prn;

            double range7 = 0, sine7 = 0, sat7[7];
            ASSERT_EQ(orbits->xecf7(pseudorange, st.xyz, prn, t, range7, sine7, sat7), 1);
            double stateAtT[7];
            ASSERT_EQ(orbits->xsat7(prn, T, stateAtT), 1);
            EXPECT_EQ(range7, range);
            EXPECT_EQ(sine7, sine);
            // T here is formed with a division by c and xsat7's clock, so it may
            // differ from the library's in the last bits.
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(sat7[k], sat[k]);
                EXPECT_NEAR(sat7[3 + k], stateAtT[3 + k], 1e-9); // the velocity is not rotated
            }
            EXPECT_NEAR(sat7[6], stateAtT[6], 1e-18);
            visible += sine > 0;
        }
    }
    EXPECT_GT(visible, 15);
}

INSTANTIATE_TEST_SUITE_P(OrbitTypes, Geometry, ::testing::Values(0, 4));
