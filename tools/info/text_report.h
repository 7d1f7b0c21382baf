#ifndef SARVANE_TEXT_REPORT_H
#define SARVANE_TEXT_REPORT_H

#include <iosfwd>
#include <string>

#include "file_kind.h"

// A short summary of an SP3 file, read by the converter's reader: its
// version, agency, systems and satellites, epochs, interval and first and
// last epoch. Returns 0 when it reads, else 1 with the reader's refusal as
// the fault.
int reportSp3File(std::ostream& out, const std::string& path, const DetectedKind& kind);

// The same of a RINEX clock file: version, agency, systems and satellites,
// records, epochs, interval and first and last epoch.
int reportRinexClockFile(std::ostream& out, const std::string& path, const DetectedKind& kind);

// For a kind no tool of this package reads (RINEX observation, navigation
// or meteorological, ANTEX), compressed data of no known kind, or an EF18
// or clock file on standard input (the library loads them from their
// path): says so on `err`, or why compressed data do not decompress.
// Returns 1.
int reportUnreadKind(std::ostream& err, const std::string& path, const DetectedKind& kind);

#endif
