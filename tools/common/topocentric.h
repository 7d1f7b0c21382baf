#ifndef SARVANE_TOPOCENTRIC_H
#define SARVANE_TOPOCENTRIC_H

#include <string>

// Receiver-side geometry on the WGS-84 ellipsoid: geodetic coordinates and
// the direction of a satellite in the local east-north-up frame. Positions
// are Earth-fixed X, Y, Z in metres; angles in degrees.

struct Geodetic {
    double latitude = 0.0;  // degrees, -90 to 90, north positive
    double longitude = 0.0; // degrees, -180 to 180, east positive
    double height = 0.0;    // metres above the ellipsoid
};

// The Earth-fixed position of a geodetic point.
void ecefFromGeodetic(const Geodetic& g, double xyz[3]);
// The geodetic coordinates of an Earth-fixed position, iterated to the
// last bit of double precision (heights to well below a micrometre for
// points from the Earth's centre region to far beyond the satellites).
Geodetic geodeticFromEcef(const double xyz[3]);

// Where a satellite stands as seen from a receiver, in the receiver's
// local east-north-up frame (up along the ellipsoid normal).
struct LookAngles {
    double azimuth = 0.0;   // degrees from north through east, 0 to below 360
    double elevation = 0.0; // degrees above the local horizontal plane, -90 to 90
    double range = 0.0;     // metres, straight-line distance
};

LookAngles lookAngles(const double receiver[3], const double satellite[3]);

// The least distance from the geocentre of a receiver that the tools and
// the Python package accept, in metres. The Earth's polar radius is
// 6356.75 km and the deepest point of the ocean floor about 11 km below sea
// level: a real receiver lies beyond 6,000 km, while one given in
// kilometres by mistake lies a few thousand metres from the centre.
constexpr double minimumReceiverRadius = 6000.0 * 1000.0;

// The one rule for a receiver given as Earth-fixed X, Y, Z in metres: empty
// when it lies at least minimumReceiverRadius from the geocentre, else the
// message that refuses it, suggesting metres ("the receiver 4075.5804,
// 931.8539, 4801.5682 lies 6.4 km from the Earth's centre, closer than
// 6000 km: give X, Y, Z in metres, not kilometres"). Coordinates that are
// not numbers are left to the caller's own check (the result is empty).
std::string receiverRadiusFault(const double xyz[3]);

#endif
