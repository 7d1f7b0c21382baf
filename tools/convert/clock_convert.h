#ifndef SARVANE_CLOCK_CONVERT_H
#define SARVANE_CLOCK_CONVERT_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "clock_file.h"
#include "convert.h"
#include "gps_time.h"
#include "rinex_clock.h"

// Whether a file, plain or compressed, is a RINEX clock file (its first
// line is a RINEX VERSION / TYPE line of type C); false also when it
// cannot be read, so that the SP3 reader reports it.
bool isRinexClockFile(const std::string& path);

struct WrittenClockFile {
    std::string path; // the system's directory and the name
    char system = 'G';
    FileAction action = FileAction::created;
    std::size_t satellites = 0;
    std::size_t epochs = 0;
    std::size_t missing = 0; // samples no source holds
};

struct ClockConvertSummary {
    std::string outDir;
    std::size_t inputs = 0;
    std::size_t records = 0;                       // satellite records read, of the systems written
    long receiverRecords = 0;                      // skipped
    GpsTicks first = 0, last = 0;                  // of the inputs
    GpsTicks interval = 0;                         // the inputs' epoch interval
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

// The shortest epoch interval taken: the analysis centres' clock products
// are sampled every 30 s or 5 s, and a shorter step comes from a stray epoch
// (19:30:30.000001 beside 19:30:30), whose grid would hold millions of
// empty epochs a day.
constexpr GpsTicks clockMinInterval = ticksPerSecond;

// The most samples (satellites times epochs, 8 bytes each) that the clock
// files of one run may hold, the files there that they extend included: a
// GPS week of 1 s samples of 99 satellites, 59875200 samples or 479 MB.
// The converter holds them all before it writes, so a run beyond it is
// refused before anything is allocated for them.
constexpr std::uint64_t clockMaxSamplesPerRun = std::uint64_t{7} * 86400 * clockMaxSatellites;

// The grid that RINEX clock inputs give and what the files of their days
// hold from them alone.
struct ClockGridPlan {
    GpsTicks interval = 0;     // the epoch interval, at least clockMinInterval
    GpsTicks anchor = 0;       // the first epoch: every epoch lies a whole number of intervals after it
    std::size_t files = 0;     // one per system and GPS day
    std::uint64_t samples = 0; // of those files, at most clockMaxSamplesPerRun
};

// The epoch interval is the smallest step between the inputs' distinct
// epochs. Throws a ToolError naming the file and line of the record at
// fault where that step is below clockMinInterval, where fewer of the steps
// between consecutive epochs are that one than another (a stray epoch
// between those of the product, or inputs of different intervals), or
// where an epoch lies off the grid; and where the files would hold more
// than clockMaxSamplesPerRun samples. The records are those of the chosen
// systems (convertRinexClocks drops the others first).
ClockGridPlan planClockGrid(const std::vector<RinexClockFile>& inputs);

// Reads the RINEX clock inputs (request.inputs) and keeps the records of
// the systems request.systems chooses (every system when empty; a chosen
// system that no input holds is an error), plans their grid
// (planClockGrid, which refuses before anything is locked), locks the directory of each
// system to write (GPS first, as the orbit converter), merges each
// system's samples of each GPS day with the clock file that is there
// (unless request.replace) and writes the files ("ecfWWWWD.clk", GPS into
// request.outDir, the other systems into its subdirectory of their
// letter), each replaced atomically. The directories of the other systems
// are neither read, written nor locked. The inputs and the files there
// must share one epoch interval and grid. Where several sources hold a
// sample, a present value wins over a missing one and equal values agree;
// different values are a conflict that throws a ToolError naming both
// sources, unless request.force, when the later source wins (the files
// there first, then the inputs in order). orbitType is not used.
ClockConvertSummary convertRinexClocks(const ConvertRequest& request);

void printClockSummary(std::ostream& out, const ClockConvertSummary& summary);

#endif
