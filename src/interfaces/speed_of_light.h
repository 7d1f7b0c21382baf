#ifndef SARVANE_SPEED_OF_LIGHT_H
#define SARVANE_SPEED_OF_LIGHT_H

// The speed of light in vacuum, m/s (exact by the definition of the metre).
constexpr double speedOfLight = 299792458.0;

#endif
