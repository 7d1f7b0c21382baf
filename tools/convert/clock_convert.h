#ifndef SARVANE_CLOCK_CONVERT_H
#define SARVANE_CLOCK_CONVERT_H

#include <cstddef>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "clock_gaps.h"
#include "convert.h"
#include "gps_time.h"

// The converter's inputs by kind, told from their content (detectFileKind;
// "-" is standard input): RINEX clock files go to `clocks`, SP3 files and
// those of no known kind (which the SP3 reader then refuses with its
// reason) to `orbits`, in their order. An input of another known kind (a
// RINEX observation file, an EF18 file's clock twin, ...) throws a
// ToolError naming its kind.
void sortConvertInputs(const std::vector<std::string>& inputs, std::vector<std::string>& orbits,
                       std::vector<std::string>& clocks);

struct WrittenClockFile {
    std::string path; // the system's directory and the name
    char system = 'G';
    FileAction action = FileAction::created;
    std::size_t satellites = 0;
    std::size_t epochs = 0;
    std::size_t missing = 0; // samples no source holds
    GpsTicks first = 0;      // its first epoch, GPS ticks
    GpsTicks interval = 0;   // its epoch interval, GPS ticks
    ClockGaps gaps;          // where they are, on the grid from `first` every `interval`
};

struct ClockConvertSummary {
    std::string outDir;
    std::size_t inputs = 0;
    std::size_t records = 0;                       // satellite records read, of the systems written
    long receiverRecords = 0;                      // skipped
    long trailingTextRecords = 0;                  // satellite records with text after their values
    GpsTicks first = 0, last = 0;                  // of the inputs
    GpsTicks interval = 0;                         // the smallest of `intervals`
    std::set<GpsTicks> intervals;                  // of the inputs, each day's file on its own
    std::map<char, std::set<int>> satellites;      // of the systems written, by letter
    std::map<char, std::size_t> skippedSatellites; // systems not written: satellites by letter
    long skippedRecords = 0;                       // their satellite records, not in `records`
    std::vector<WrittenClockFile> files;
    std::size_t existingFilesRead = 0;
    std::size_t sharedSamples = 0;   // held by several sources (inputs, files there)
    std::size_t resolvedSamples = 0; // of them, with different values (--force)
    double largestDisagreement = 0;  // ns, between a winner and a loser
    std::size_t staleTemporariesRemoved = 0;
    bool waitedForLock = false;
};

// Reads the RINEX clock inputs (request.inputs) and keeps the records of
// the systems request.systems chooses (every system when empty; a chosen
// system that no input holds is an error), locks the directory of each
// system to write (GPS first, as the orbit converter), merges each
// system's samples of each GPS day with the clock file that is there
// (unless request.replace) and writes the files ("ecfWWWWD.clk", GPS into
// request.outDir, the other systems into its subdirectory of their
// letter), each replaced atomically. The directories of the other systems
// are neither read, written nor locked. Each input's interval is the
// smallest step between its epochs; the inputs of a day and its file there
// must share one interval and grid (a day that inputs of two intervals
// reach is refused, naming one of each). Where several sources hold a
// sample, a present value wins over a missing one and equal values agree;
// different values are a conflict that throws a ToolError naming both
// sources, unless request.force, when the later source wins (the files
// there first, then the inputs in order). orbitType is not used.
ClockConvertSummary convertRinexClocks(const ConvertRequest& request);

void printClockSummary(std::ostream& out, const ClockConvertSummary& summary);

#endif
