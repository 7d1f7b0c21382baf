#ifndef SARVANE_TEST_ORBIT_H
#define SARVANE_TEST_ORBIT_H

#include <cmath>

// A circular orbit of 26560 km radius and 43082 s period (12 sidereal
// hours), inclined about 55 degrees, at `seconds` from its phase origin;
// axis 0, 1, 2 for X, Y, Z in metres.
inline double testOrbit(double seconds, int axis, double phase = 0.0)
{
    const double a = 2 * M_PI * seconds / 43082.0 + phase;
    const double v[3] = {26560000.0 * std::cos(a), 26560000.0 * std::sin(a) * 0.57,
                         26560000.0 * std::sin(a) * 0.82};
    return v[axis];
}

#endif
