#ifndef SARVANE_CLOCK_REPORT_H
#define SARVANE_CLOCK_REPORT_H

#include <iosfwd>
#include <string>

// Prints what a precise clock file holds (system, day, epochs, satellites,
// missing samples and where they are: the epochs no satellite holds, then
// each satellite's other missing runs) and whether the library loads it, with the reason when
// it does not. Returns 0 when it loads, else 1.
int reportClockFile(std::ostream& out, const std::string& path);

#endif
