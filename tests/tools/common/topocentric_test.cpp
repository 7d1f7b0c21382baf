#include "topocentric.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double a = 6378137.0;
constexpr double f = 1.0 / 298.257223563;
constexpr double b = a * (1.0 - f);
constexpr double deg = M_PI / 180.0;

struct Station {
    const char* name;
    double xyz[3]; // published Earth-fixed coordinates, m
};

// Real stations on several continents: mid latitude, southern hemisphere,
// near the equator and the antimeridian, and the high Arctic.
const Station stations[] = {
    {"Wettzell", {4075580.4, 931853.9, 4801568.2}},      {"Hobart", {-3950071.7, 2522415.3, -4311638.3}},
    {"Kokee Park", {-5543838.1, -2054586.5, 2387810.0}}, {"Ny-Alesund", {1202433.8, 252632.2, 6237772.5}},
    {"Santiago", {1769693.2, -5044574.2, -3468321.1}},
};

void cross(const double u[3], const double v[3], double out[3])
{
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
}

void normalize(double v[3])
{
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int k = 0; k < 3; ++k)
        v[k] /= n;
}

// The local frame built another way: up as the gradient of the ellipsoid
// at the foot point below the station, east across the Earth's axis.
void localFrame(const double foot[3], double east[3], double north[3], double up[3])
{
    up[0] = foot[0] / (a * a);
    up[1] = foot[1] / (a * a);
    up[2] = foot[2] / (b * b);
    normalize(up);
    const double axis[3] = {0.0, 0.0, 1.0};
    cross(axis, up, east);
    normalize(east);
    cross(up, east, north);
}

} // namespace

TEST(Topocentric, GeodeticCoordinatesRoundTripAndLieOnTheEllipsoidNormal)
{
    for (const double lat : {-90.0, -67.5, -33.4, 0.0, 1e-9, 45.0, 49.144, 78.93, 90.0})
        for (const double lon : {-180.0, -71.0, 0.0, 12.879, 179.999})
            for (const double h : {-400.0, 0.0, 666.0, 20.2e6}) {
                double p[3], foot[3];
                ecefFromGeodetic(Geodetic{lat, lon, h}, p);
                ecefFromGeodetic(Geodetic{lat, lon, 0.0}, foot);
                // The foot point lies on the ellipsoid.
                EXPECT_NEAR(foot[0] * foot[0] / (a * a) + foot[1] * foot[1] / (a * a) +
                                foot[2] * foot[2] / (b * b),
                            1.0, 1e-15);
                // The point lies h along the normal at the foot point.
                double east[3], north[3], up[3];
                localFrame(foot, east, north, up);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(p[k], foot[k] + h * up[k], 1e-6 * (1.0 + std::fabs(h) * 1e-3));
                const Geodetic g = geodeticFromEcef(p);
                EXPECT_NEAR(g.latitude, lat, 1e-11) << lat << " " << lon << " " << h;
                if (std::fabs(lat) != 90.0) {
                    EXPECT_NEAR(std::remainder(g.longitude - lon, 360.0), 0.0, 1e-11);
                }
                EXPECT_NEAR(g.height, h, 1e-7);
            }
}

// Satellites placed at chosen azimuths, elevations and ranges in a frame
// built independently are seen there.
TEST(Topocentric, LookAnglesOfPlacedSatellitesFromRealStations)
{
    for (const Station& s : stations) {
        const Geodetic g = geodeticFromEcef(s.xyz);
        double foot[3];
        ecefFromGeodetic(Geodetic{g.latitude, g.longitude, 0.0}, foot);
        double east[3], north[3], up[3];
        localFrame(foot, east, north, up);
        for (const double az : {0.0, 1e-7, 45.0, 135.5, 180.0, 270.0, 359.5})
            for (const double el : {-5.0, 0.0, 10.0, 45.0, 89.0}) {
                const double range = 2.1e7;
                double sat[3];
                for (int k = 0; k < 3; ++k)
                    sat[k] = s.xyz[k] + range * (std::cos(el * deg) * std::sin(az * deg) * east[k] +
                                                 std::cos(el * deg) * std::cos(az * deg) * north[k] +
                                                 std::sin(el * deg) * up[k]);
                const LookAngles l = lookAngles(s.xyz, sat);
                EXPECT_NEAR(l.elevation, el, 1e-9) << s.name << " " << az << " " << el;
                // Azimuths compared around the circle: 359.9999... is next to 0.
                EXPECT_NEAR(std::remainder(l.azimuth - az, 360.0), 0.0, 1e-9)
                    << s.name << " " << az << " " << el;
                EXPECT_NEAR(l.range, range, 1e-6) << s.name;
            }
        // Straight up, and straight down.
        double zenith[3], nadir[3];
        for (int k = 0; k < 3; ++k) {
            zenith[k] = s.xyz[k] + 1e7 * up[k];
            nadir[k] = s.xyz[k] - 1e6 * up[k];
        }
        EXPECT_NEAR(lookAngles(s.xyz, zenith).elevation, 90.0, 1e-9) << s.name;
        EXPECT_NEAR(lookAngles(s.xyz, nadir).elevation, -90.0, 1e-9) << s.name;
    }
}

TEST(Topocentric, AzimuthStaysBelow360)
{
    // Just west of north: atan2 gives a tiny negative angle.
    const double receiver[3] = {a, 0.0, 0.0};
    const double sat[3] = {a + 1e7, -1e-300, 1e7};
    const LookAngles l = lookAngles(receiver, sat);
    EXPECT_GE(l.azimuth, 0.0);
    EXPECT_LT(l.azimuth, 360.0);
}

// Receivers closer to the geocentre than 6,000 km are refused (a position
// in kilometres above all), with the one message that suggests metres.
TEST(Topocentric, AReceiverInKilometresIsRefused)
{
    for (const Station& s : stations)
        EXPECT_EQ(receiverRadiusFault(s.xyz), "") << s.name;
    const double pole[3] = {0.0, 0.0, -b}, edge[3] = {0.0, minimumReceiverRadius, 0.0};
    EXPECT_EQ(receiverRadiusFault(pole), "");
    EXPECT_EQ(receiverRadiusFault(edge), "");
    const double nan = std::nan("");
    const double notANumber[3] = {nan, nan, nan};
    EXPECT_EQ(receiverRadiusFault(notANumber), ""); // left to the caller's check of numbers

    const double kilometres[3] = {4075.5804, 931.8539, 4801.5682};
    EXPECT_EQ(receiverRadiusFault(kilometres),
              "the receiver 4075.5804, 931.8539, 4801.5682 lies 6.4 km from the Earth's centre, closer than "
              "6000 km: give X, Y, Z in metres, not kilometres");
    const double centre[3] = {0.0, 0.0, 0.0};
    EXPECT_NE(receiverRadiusFault(centre), "");
    const double justInside[3] = {0.0, std::nextafter(minimumReceiverRadius, 0.0), 0.0};
    EXPECT_NE(receiverRadiusFault(justInside), "");
}
