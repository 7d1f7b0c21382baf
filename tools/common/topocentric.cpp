/*
 * Converts between Earth-fixed and geodetic coordinates, and derives azimuth, elevation and range
 * from two Earth-fixed positions. lookAngles takes the receiver's latitude and longitude from
 * geodeticFromEcef and uses them to turn the satellite's offset into east, north and up. Angles
 * are degrees in the structs and radians inside the calculations.
 */
#include "topocentric.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double wgs84A = 6378137.0;                // semi-major axis, m
constexpr double wgs84F = 1.0 / 298.257223563;      // flattening
constexpr double wgs84E2 = wgs84F * (2.0 - wgs84F); // first eccentricity squared
constexpr double radiansPerDegree = M_PI / 180.0;

// Prime-vertical radius of curvature at the latitude whose sine is s.
double primeVerticalRadius(double s) { return wgs84A / std::sqrt(1.0 - wgs84E2 * s * s); }

} // namespace

void ecefFromGeodetic(const Geodetic& g, double xyz[3])
{
    const double phi = g.latitude * radiansPerDegree;
    const double lambda = g.longitude * radiansPerDegree;
    const double n = primeVerticalRadius(std::sin(phi));
    xyz[0] = (n + g.height) * std::cos(phi) * std::cos(lambda);
    xyz[1] = (n + g.height) * std::cos(phi) * std::sin(lambda);
    // The factor 1 - e2 accounts for the flattening: at a pole with height 0, z comes to a *
    // sqrt(1 - e2), the polar radius of about 6356752 m.
    xyz[2] = (n * (1.0 - wgs84E2) + g.height) * std::sin(phi);
}

Geodetic geodeticFromEcef(const double xyz[3])
{
    const double p = std::hypot(xyz[0], xyz[1]);
    const double z = xyz[2];
    // tan(phi) = (z + e2 N sin(phi)) / p, a contraction from the geocentric
    // guess that holds at the poles too; a few steps reach its fixed point.
    double phi = std::atan2(z, p * (1.0 - wgs84E2));
    // The loop ends once a step repeats the same double; the cap of eight ends it if the last bits
    // keep alternating.
    for (int i = 0; i < 8; ++i) {
        const double next = std::atan2(z + wgs84E2 * primeVerticalRadius(std::sin(phi)) * std::sin(phi), p);
        if (next == phi)
            break;
        phi = next;
    }
    const double s = std::sin(phi);
    Geodetic g;
    g.latitude = phi / radiansPerDegree;
    g.longitude = std::atan2(xyz[1], xyz[0]) / radiansPerDegree;
    // Distance along the normal: valid at every latitude, the poles included.
    g.height = p * std::cos(phi) + z * s - wgs84A * std::sqrt(1.0 - wgs84E2 * s * s);
    return g;
}

LookAngles lookAngles(const double receiver[3], const double satellite[3])
{
    const Geodetic g = geodeticFromEcef(receiver);
    const double phi = g.latitude * radiansPerDegree;
    const double lambda = g.longitude * radiansPerDegree;
    const double dx = satellite[0] - receiver[0];
    const double dy = satellite[1] - receiver[1];
    const double dz = satellite[2] - receiver[2];
    const double sp = std::sin(phi), cp = std::cos(phi), sl = std::sin(lambda), cl = std::cos(lambda);
    // These are the rows of the rotation into the local frame. At latitude 0 and longitude 0 they
    // reduce to east = dy, north = dz and up = dx.
    const double east = -sl * dx + cl * dy;
    const double north = -sp * cl * dx - sp * sl * dy + cp * dz;
    const double up = cp * cl * dx + cp * sl * dy + sp * dz;
    LookAngles a;
    a.range = std::sqrt(dx * dx + dy * dy + dz * dz);
    // hypot is never negative, which keeps the elevation within -90 to 90, and a satellite
    // straight overhead gives 90 without a division by zero.
    a.elevation = std::atan2(up, std::hypot(east, north)) / radiansPerDegree;
    double azimuth = std::atan2(east, north) / radiansPerDegree;
    // atan2 gives -180 to 180, so due west comes out as -90 and becomes 270.
    if (azimuth < 0.0)
        azimuth += 360.0;
    a.azimuth = azimuth < 360.0 ? azimuth : 0.0; // -tiny + 360 rounds to 360
    return a;
}

std::string receiverRadiusFault(const double xyz[3])
{
    const double radius = std::sqrt(xyz[0] * xyz[0] + xyz[1] * xyz[1] + xyz[2] * xyz[2]);
    // Comparisons with NaN are false, so the negated form returns early for it; radius >=
    // minimumReceiverRadius would send NaN on to the message.
    if (!(radius < minimumReceiverRadius))
        return {};
    char text[256];
    std::snprintf(text, sizeof text,
                  "the receiver %.10g, %.10g, %.10g lies %.1f km from the Earth's centre, closer than %.0f km: "
                  "give X, Y, Z in metres, not kilometres",
                  xyz[0], xyz[1], xyz[2], radius / 1000.0, minimumReceiverRadius / 1000.0);
    return text;
}
