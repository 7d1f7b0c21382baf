#ifndef SARVANE_CLOCK_CONVERT_H
#define SARVANE_CLOCK_CONVERT_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clock_file.h"
#include "clock_gaps.h"
#include "convert.h"
#include "gps_time.h"
#include "rinex_clock.h"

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

// The largest clock offset (s) a RINEX clock record may give: a value
// beyond it is stored as missing (ClockConvertSummary::beyondBound). The
// real products stay within 7 ms (Galileo's clocks, 6.5 ms; GPS, GLONASS,
// BeiDou and QZSS within 1 ms) and the navigation messages broadcast at
// most 2^-4 s (Galileo's af0); a placeholder such as 999999.999999 s lies
// far beyond.
constexpr double clockMaxOffset = 1.0;

// The grid that RINEX clock inputs give and what the files of their days
// hold from them alone.
struct ClockGridPlan {
    GpsTicks interval = 0;     // the smallest of the inputs' epoch intervals, at least clockMinInterval
    GpsTicks anchor = 0;       // the first epoch of the first input on that interval, its grid's anchor
    std::size_t files = 0;     // one per system and GPS day
    std::uint64_t samples = 0; // of those files, at most clockMaxSamplesPerRun
};

// Each input's epoch interval is the smallest step between its distinct
// epochs. Throws a ToolError naming the file and line of the record at
// fault where that step is below clockMinInterval, where fewer of the steps
// between an input's consecutive epochs are that one than another (a stray
// epoch between those of the product), or where an epoch lies off its
// input's grid; where inputs of two grids reach one day; and where the
// files would hold more than clockMaxSamplesPerRun samples. The records are those of the chosen
// systems (convertRinexClocks drops the others first).
ClockGridPlan planClockGrid(const std::vector<RinexClockFile>& inputs);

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
    std::size_t repeatedRecords = 0; // records an input repeats with the same value, read once
    // Values beyond clockMaxOffset, stored as missing, by system letter.
    std::map<char, std::size_t> beyondBound;
    double largestDisagreement = 0;  // ns, between a winner and a loser
    std::size_t staleTemporariesRemoved = 0;
    bool waitedForLock = false;
};

// Reads the RINEX clock inputs (request.inputs) and keeps the records of
// the systems request.systems chooses (every system when empty; a chosen
// system that no input holds is an error), plans their grids
// (planClockGrid, which refuses before anything is locked), locks the directory of each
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
// there first, then the inputs in order). An input that holds a
// satellite's epoch twice gives one sample where the values are equal
// (repeatedRecords) and throws a ToolError naming both lines where they
// differ, force or not. A value beyond clockMaxOffset is stored as
// missing (beyondBound). orbitType is not used.
ClockConvertSummary convertRinexClocks(const ConvertRequest& request);

// convertRinexClocks in its stages (as OrbitConversion, convert.h).
class ClockConversion {
public:
    // Reads the inputs, plans their grids and places each system's
    // directory: every refusal but a conflict is thrown here.
    explicit ClockConversion(const ConvertRequest& request);
    ~ClockConversion();
    ClockConversion(const ClockConversion&) = delete;
    ClockConversion& operator=(const ClockConversion&) = delete;
    const std::map<char, std::string>& directories() const;
    // Merges with the files there and encodes; call holding the locks of
    // directories().
    void encode();
    // Appends the files encoded; their bytes live as long as this object.
    void addFiles(std::vector<NamedBytes>& files) const;
    ClockConvertSummary summary(bool waitedForLock, std::size_t staleTemporariesRemoved) const;

private:
    struct State;
    std::unique_ptr<State> state;
};

// What one run of the converter wrote: the orbits, the clocks, or both.
struct ConvertRunSummary {
    std::optional<ConvertSummary> orbits;
    std::optional<ClockConvertSummary> clocks;
};

// The inputs sorted by kind (sortConvertInputs), the SP3 inputs converted
// to orbits and the RINEX clock inputs to clock files as one unit: every
// input is read and every directory placed before any is locked, the
// directories of both are locked together (lockSystemDirectories), and the
// files of both are written at once (writeFilesAtomically), so that a
// failure of either leaves every file of both as it was. Without a RINEX
// clock input it is convertSp3ToEf18 (which refuses no input at all);
// the lock's wait and stale temporaries are told in the orbits' summary
// when there is one.
ConvertRunSummary convertInputs(const ConvertRequest& request);

void printClockSummary(std::ostream& out, const ClockConvertSummary& summary);

#endif
