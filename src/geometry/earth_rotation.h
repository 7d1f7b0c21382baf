#ifndef SARVANE_EARTH_ROTATION_H
#define SARVANE_EARTH_ROTATION_H

// Turns the satellite position (rewritten in place) through the angle the
// Earth rotates while the signal travels to the receiver, to first order
// about the Z axis, and gives the range with the rotation term and the line
// of sight from receiver to the rotated satellite.
void earthRotation(double* satellite, const double* receiver, double& range, double* lineOfSight);

#endif
