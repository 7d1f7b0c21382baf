// A small fixed set of real EF18 files for the query fuzzers, converted
// once per process from three bundled days of SP3 (week 2048 day 6 to week
// 2049 day 1, across a week boundary) for every orbit type, one directory
// per type; and the directories a host may name.
#ifndef SARVANE_FUZZ_ORBIT_FIXTURE_H
#define SARVANE_FUZZ_ORBIT_FIXTURE_H

#include <cstdint>

// Converts the files (the first call only; aborts when it cannot).
void makeOrbitFixture();

// Directory k (any value) of a small list: the directory of each orbit
// type, an empty directory, one that does not exist, one that is a file,
// and null.
const char* fixtureDirectory(unsigned k);

// The directory of the files of an orbit type (0 to 4).
const char* fixtureDirectoryOfType(int orbitType);

// Times and places that lead into the files.
extern const double fixtureSeconds[14];
extern const double fixturePositions[8];
extern const double fixturePseudoranges[6];

#endif
