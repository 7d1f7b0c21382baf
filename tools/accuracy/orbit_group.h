#ifndef SARVANE_ORBIT_GROUP_H
#define SARVANE_ORBIT_GROUP_H

#include <string>

// The group whose interpolation error a satellite shares, for accuracy
// tables: its system's letter ("G", "R", "E", "J"), but BeiDou split by
// orbit class ("C GEO", "C IGSO", "C MEO", as the constellation's tables
// give the numbers) and Galileo's E14 and E18, left on eccentric orbits by
// their launch, apart ("E14/E18").
std::string orbitGroupOf(char system, int number);

#endif
