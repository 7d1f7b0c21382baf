#ifndef SARVANE_EF18_REPORT_H
#define SARVANE_EF18_REPORT_H

#include <iosfwd>
#include <string>

// Prints what an EF18 file holds, read as a file of `orbitType`: the header
// fields the library uses, the satellites, the epochs, the flagged samples,
// and whether the library's loader accepts the file, with its status
// message. Returns 0 when the loader accepts it, else 1.
int reportEf18File(std::ostream& out, const std::string& path, int orbitType);

#endif
