#ifndef SARVANE_CONVERT_H
#define SARVANE_CONVERT_H

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "gps_time.h"

struct ConvertRequest {
    int orbitType = 4;
    std::string outDir;
    std::vector<std::string> inputs; // SP3 files, plain or gzip-compressed
};

struct WrittenFile {
    std::string name;
    std::size_t satellites = 0;
    std::size_t epochs = 0;
    std::size_t posFlags = 0;
    std::size_t clockFlags = 0;
};

struct ConvertSummary {
    int orbitType = 4;
    std::string outDir;
    std::size_t inputs = 0;
    std::vector<WrittenFile> files;
    std::vector<int> prns; // GPS satellites of all inputs
    std::size_t epochs = 0; // of the merged grid, gaps included
    std::size_t suppliedEpochs = 0; // that some input holds
    GpsTicks first = 0, last = 0, interval = 0;
    std::map<char, std::size_t> skippedSatellites; // other systems: satellites by letter
    long skippedRecords = 0;
};

// Reads the SP3 inputs, merges them, cuts and encodes the EF18 files of
// the orbit type and writes them all into outDir, or none. Throws a
// ToolError for any fault of the inputs or of the writing.
ConvertSummary convertSp3ToEf18(const ConvertRequest& request);

void printSummary(std::ostream& out, const ConvertSummary& summary);

#endif
