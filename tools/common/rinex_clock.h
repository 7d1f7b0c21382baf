#ifndef SARVANE_RINEX_CLOCK_H
#define SARVANE_RINEX_CLOCK_H

#include <string>
#include <vector>

#include "gps_time.h"
#include "satellite_id.h"

// One satellite clock record (AS) of a RINEX clock file.
struct RinexClockRecord {
    SatelliteId satellite;
    GpsTicks time = 0;
    double offset = 0.0; // the clock bias, s: the nearest double to its digits
    long line = 0;
};

// What the converter takes from a RINEX clock file (versions 2.x and 3.0x):
// the satellite clocks of every system. Receiver records (AR), the other
// record types (CR, DR, MS) and the header's station lists are skipped.
struct RinexClockFile {
    std::string path;
    std::string version;                   // as the header writes it: "3.04"
    std::string agency;                    // ANALYSIS CENTER, its 3-letter code; may be empty
    std::vector<RinexClockRecord> records; // AS records, in file order
    long receiverRecords = 0;              // AR records skipped
    long otherRecords = 0;                 // CR, DR and MS records skipped
    // AS records with text after the last value they announce (a flag some
    // products append), which is not read as part of the record.
    long trailingTextRecords = 0;
};

// Whether `line`, a file's first line, is the first header line of a RINEX
// clock file (RINEX VERSION / TYPE with file type C).
bool isRinexClockHeaderLine(const std::string& line);

// Reads and checks a RINEX clock file, plain or compressed
// (readDecompressed). The header's time system must be GPS (a header
// without one means GPS). Throws a ToolError naming the file and line of
// the first fault.
RinexClockFile readRinexClockFile(const std::string& path);

#endif
