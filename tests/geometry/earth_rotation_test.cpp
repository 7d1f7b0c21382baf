// The first-order Earth rotation against the exact one: the frame of the
// transmission turned through omega tau about Z, tau the light time from
// the turned satellite to the receiver, solved by iteration in long double.
#include "earth_rotation.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr long double c = 299792458.0L;
constexpr long double omega = 7.2921151467e-5L;

struct Exact {
    long double x, y, range, lightTime;
};

Exact exactlyRotated(const double* s, const double* receiver)
{
    Exact e{s[0], s[1], 0, 0};
    for (int iteration = 0; iteration < 6; ++iteration) {
        const long double a = omega * e.lightTime;
        e.x = std::cos(a) * s[0] + std::sin(a) * s[1];
        e.y = -std::sin(a) * s[0] + std::cos(a) * s[1];
        const long double dx = e.x - receiver[0], dy = e.y - receiver[1], dz = s[2] - (long double)receiver[2];
        e.range = std::sqrt(dx * dx + dy * dy + dz * dz);
        e.lightTime = e.range / c;
    }
    return e;
}

double radians(int degrees) { return degrees * M_PI / 180; }

} // namespace

// GPS satellites (orbit radius 26000 to 27100 km) above the horizon of
// receivers on the ellipsoid: the neglected terms of second order in the
// turn omega tau (at most 6.4e-6 rad) stay below 0.56 mm in the position and
// 0.11 mm in the range, the bounds that earth_rotation.h states.
TEST(EarthRotation, FirstOrderTurnStaysWithinItsBound)
{
    double worstPosition = 0, worstRange = 0;
    long double longestLightTime = 0;
    for (double radius : {26.0e6, 27.1e6})
        for (int lat = -90; lat <= 90; lat += 15)
            for (int lon = 0; lon < 360; lon += 30) {
                const double receiver[3] = {6378137.0 * std::cos(radians(lat)) * std::cos(radians(lon)),
                                            6378137.0 * std::cos(radians(lat)) * std::sin(radians(lon)),
                                            6356752.3142 * std::sin(radians(lat))};
                for (int slat = -90; slat <= 90; slat += 6)
                    for (int slon = 0; slon < 360; slon += 6) {
                        double s[3] = {radius * std::cos(radians(slat)) * std::cos(radians(slon)),
                                       radius * std::cos(radians(slat)) * std::sin(radians(slon)),
                                       radius * std::sin(radians(slat))};
                        const double up = (s[0] - receiver[0]) * receiver[0] +
                                          (s[1] - receiver[1]) * receiver[1] +
                                          (s[2] - receiver[2]) * receiver[2];
                        if (up < 0)
                            continue;
                        const Exact e = exactlyRotated(s, receiver);
                        double range = 0, lineOfSight[3];
                        earthRotation(s, receiver, range, lineOfSight);
                        const auto moved = static_cast<double>(std::hypot(s[0] - e.x, s[1] - e.y));
                        worstPosition = std::max(worstPosition, moved);
                        worstRange = std::max(worstRange, static_cast<double>(std::fabs(range - e.range)));
                        longestLightTime = std::max(longestLightTime, e.lightTime);
                    }
            }
    EXPECT_LT(longestLightTime, 0.088L);
    EXPECT_LT(worstPosition, 0.56e-3);
    EXPECT_LT(worstRange, 0.11e-3);
    EXPECT_GT(worstPosition, 0.4e-3); // the grid reaches the horizon of the highest orbits
}
