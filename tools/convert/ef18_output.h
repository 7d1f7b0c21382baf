#ifndef SARVANE_EF18_OUTPUT_H
#define SARVANE_EF18_OUTPUT_H

#include <cstddef>
#include <string>
#include <vector>

#include "ef18_encode.h"
#include "ef18_family.h"
#include "ef18_plan.h"
#include "orbit_grid.h"
#include "sp3_file.h"

// One encoded EF18 file, ready to be written.
struct Ef18Output {
    std::string name;
    Ef18Bytes bytes;
    Ef18Plan plan;
    std::vector<int> prns;          // its rows, ascending
    std::size_t posFlags = 0;       // samples without a position
    std::size_t clockFlags = 0;     // samples without a clock
    std::size_t inputEpochs = 0;    // epochs that an SP3 input holds
    std::size_t existingEpochs = 0; // epochs that an existing EF18 file holds
};

// Encodes the file of a plan in the family's encoding, under its name. Its
// satellites are those that the sources holding its epochs list; each has a
// row at every epoch, flagged where a value is bad or missing. The labels
// come from the source that gives its first epoch, each satellite's
// accuracy code is the worst that a source holding it within the file
// gives. Throws a ToolError, with the SP3 file and line, for a coordinate
// that the compact encoding cannot hold.
Ef18Output encodeEf18File(const OrbitGrid& grid, const std::vector<MergeSource>& sources, const Ef18Plan& plan,
                          const Ef18Family& family);

#endif
