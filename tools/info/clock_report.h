#ifndef SARVANE_CLOCK_REPORT_H
#define SARVANE_CLOCK_REPORT_H

#include <iosfwd>
#include <string>

// Whether the file's first bytes are those of a precise clock file.
bool looksLikeClockFile(const std::string& path);

// Prints what a precise clock file holds (system, day, epochs, satellites,
// missing samples) and whether the library loads it, with the reason when
// it does not. Returns 0 when it loads, else 1.
int reportClockFile(std::ostream& out, const std::string& path);

#endif
