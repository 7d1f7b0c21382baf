#ifndef SARVANE_TOPOCENTRIC_H
#define SARVANE_TOPOCENTRIC_H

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

#endif
