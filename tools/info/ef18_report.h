#ifndef SARVANE_EF18_REPORT_H
#define SARVANE_EF18_REPORT_H

#include <iosfwd>
#include <string>

// The key of a file name that the library forms for an orbit type (0 to 4).
struct Ef18NameKey {
    int week = 0;
    int day = 0;
    int hour = 0;
};

// Whether `fileName` (without directory) is the name that the library looks
// for with `orbitType` for some week, day (0 to 6) and hour (0 or 12).
bool parseEf18FileName(const std::string& fileName, int orbitType, Ef18NameKey& key);

// The orbit type whose names `fileName` follows, or -1 for none.
int orbitTypeOfName(const std::string& fileName);

// Prints what an EF18 file holds, read as a file of `orbitType`: the header
// fields the library uses, the satellites, the epochs, the flagged samples,
// and whether the library's loader accepts the file, with its status
// message. Returns 0 when the loader accepts it, else 1.
int reportEf18File(std::ostream& out, const std::string& path, int orbitType);

#endif
