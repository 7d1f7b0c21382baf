#ifndef SARVANE_EXISTING_FILES_H
#define SARVANE_EXISTING_FILES_H

#include <string>
#include <vector>

#include "ef18_family.h"
#include "ef18_header.h"
#include "gps_time.h"
#include "sp3_file.h"

// Every field of an EF18 header, of either encoding (the library's reader
// of wide headers stops after record 9, before the accuracy codes). False
// when the file cannot be opened or is shorter than its header.
bool readWholeEf18Header(const std::string& path, Ef18Encoding encoding, Ef18Header& header);

// An EF18 file of the output directory, read back as a source of samples:
// its labels, satellites and accuracy codes, and every epoch at which it
// has a usable position or clock, all rows of the file there (flagged ones
// too). Its path is the file's.
struct ExistingFile {
    std::string name;
    Ef18Key key;  // from its name
    int week = 0; // the whole GPS week of key.week nearest the window
    Sp3File data;
    // Why the file cannot be merged with (another grid of epochs, or the
    // loader rejects it), naming it; empty when it was read back. Such a
    // file is a fault only for a run that would write it.
    std::string fault;
};

struct ExistingOutputs {
    std::vector<ExistingFile> files; // read back, in time order of their keys
    // Files of the family whose span lies wholly before (after) the
    // window: there is data beyond it.
    bool before = false, after = false;
};

// Looks in `dir` for the files of a family and reads back, with the
// library's loader, each whose span meets the window from `from` to `to`.
// Each must lie on the grid of `interval` through `gridEpoch`: a file on
// another grid, or one the loader rejects, comes with its fault instead of
// its data (naming it, and both grids). A missing directory holds none.
ExistingOutputs readExistingOutputs(const std::string& dir, const Ef18Family& family, GpsTicks from,
                                    GpsTicks to, GpsTicks interval, GpsTicks gridEpoch);

#endif
