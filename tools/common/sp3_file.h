#ifndef SARVANE_SP3_FILE_H
#define SARVANE_SP3_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gps_time.h"

#include "satellite_id.h"

// Numbers 1 to 64 of each system are served (E11 is number 11 of Galileo).
constexpr int sp3MaxPrn = 64;
// Rows an EF18 file has room for: satellites of one system in one file.
constexpr int sp3MaxSatellites = 85;

// One position record of a satellite at one epoch.
struct Sp3Record {
    int prn = 0;                        // its number within its system
    bool posBad = false;                // a coordinate was 0.000000: no position
    bool clockBad = false;              // 999999.999999 or blank: no clock
    double metres[3] = {0.0, 0.0, 0.0}; // nearest doubles to X, Y, Z in metres
    std::int64_t units[3] = {0, 0, 0};  // X, Y, Z in units of 0.05 m, rounded to nearest
    std::int32_t clockUnits = 0;        // clock offset in units of 1e-10 s, rounded
    std::int64_t clockPicoseconds = 0;  // the clock as given, for comparisons
    long line = 0;
};

struct Sp3Epoch {
    GpsTicks time = 0;
    long line = 0;
    std::vector<Sp3Record> records; // the satellites of one system, in file order
};

// What the converter takes from one SP3 file (versions a to d) for one
// system: every epoch of the file, with that system's records.
struct Sp3File {
    std::string path;
    char system = gpsSystemLetter;
    char version = 0;
    // Labels of the first header line, trimmed.
    std::string dataUsed, coordSystem, orbitLabel, agency;
    GpsTicks interval = 0;                    // from the header; the epochs are checked against it
    std::vector<int> prns;                    // the system's satellites in the header's list, in its order
    std::int8_t accuracy[sp3MaxPrn + 1] = {}; // the header's accuracy code, by number
    std::vector<Sp3Epoch> epochs;
};

// An SP3 file split by system.
struct Sp3Systems {
    // One per system read that the header lists, in gnssSystemOf's order
    // (GPS first).
    std::vector<Sp3File> files;
    std::string path;
    std::vector<SatelliteId> skippedSatellites; // listed satellites of the systems not read
    long skippedRecords = 0;
    long velocityRecords = 0; // V lines, of every system: read past, not kept
};

// Whether bytes begin as an SP3 file's first line does: '#', a version
// letter a to d, and P or V.
bool looksLikeSp3Text(const unsigned char* bytes, std::size_t size);

// "G05" for PRN 5.
std::string gpsSatelliteName(int prn);

// Reads and checks an SP3 file, plain or compressed (readDecompressed), and
// keeps the satellites of the systems whose letters `systems` holds (every
// system when empty). Each system read may list at most 85 satellites,
// numbered 1 to 64. Throws a ToolError naming the file and line of the
// first fault.
Sp3Systems readSp3Systems(const std::string& path, const std::string& systems);

// The GPS satellites of an SP3 file (none when it lists none); the other
// systems are read and checked as SP3, but not kept.
Sp3File readSp3File(const std::string& path);

#endif
