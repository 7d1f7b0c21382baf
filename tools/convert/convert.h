#ifndef SARVANE_CONVERT_H
#define SARVANE_CONVERT_H

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ef18_family.h"
#include "gps_time.h"

struct ConvertRequest {
    ConvertRequest() = default;
    ConvertRequest(int orbitType, std::string outDir, std::vector<std::string> inputs)
        : orbitType(orbitType), outDir(std::move(outDir)), inputs(std::move(inputs))
    {
    }

    int orbitType = ef18WideOrbitType;
    std::string outDir;
    std::vector<std::string> inputs; // SP3 files, plain or compressed
    // The systems to write, by letter ("GE"); empty for every system the
    // inputs hold. GPS goes into outDir, each other system into the
    // directory of its letter below it (placeOfSystem).
    std::string systems;
    // Write each file from these inputs alone, replacing what is there
    // (no merge with existing files, whatever their grid).
    bool replace = false;
    // Resolve ties between different values, and values more than 1 m or
    // 1 us apart, in favour of the later source instead of failing.
    bool force = false;
    // When another converter holds the directory's lock: wait for it, or
    // (false) fail at once.
    bool wait = true;
    // Called once, before waiting for another converter, with a message.
    std::function<void(const std::string&)> onWait;
};

// What happened to one output file.
enum class FileAction {
    created,   // there was none
    extended,  // merged with the file that was there
    rewritten, // written from the inputs alone over the file that was there (replace)
};

// "created", "extended", "rewritten".
const char* fileActionName(FileAction a);

struct WrittenFile {
    char system = 'G';
    std::string name;
    FileAction action = FileAction::created;
    std::size_t satellites = 0;
    std::size_t epochs = 0;
    std::size_t inputEpochs = 0;    // of them, held by the SP3 inputs
    std::size_t existingEpochs = 0; // held by the files that were there
    std::size_t posFlags = 0;
    std::size_t clockFlags = 0;
};

// What was written of one system.
struct SystemSummary {
    char system = 'G';
    std::string directory;          // where its files are
    std::vector<int> numbers;       // its satellites in all inputs, ascending
    std::size_t suppliedEpochs = 0; // epochs of the inputs that hold the system
    std::size_t files = 0;          // of `ConvertSummary::files`
};

struct ConvertSummary {
    int orbitType = ef18WideOrbitType;
    std::string outDir;
    std::size_t inputs = 0;
    std::vector<WrittenFile> files;     // all systems', system by system
    std::vector<SystemSummary> systems; // in gnssSystemOf's order, GPS first
    std::vector<int> prns;              // GPS satellites of all inputs
    // The inputs' own grid, from their first epoch to their last: that of
    // the first input. Inputs on other grids (another interval or offset)
    // are converted on their own, each in `grids`.
    std::size_t epochs = 0;         // gaps included
    std::size_t suppliedEpochs = 0; // that some input holds
    GpsTicks first = 0, last = 0, interval = 0;
    struct InputGrid {
        GpsTicks interval = 0, first = 0, last = 0;
        std::size_t epochs = 0, suppliedEpochs = 0;
    };
    std::vector<InputGrid> grids;                  // one per grid, in the order of their first input
    std::map<char, std::size_t> skippedSatellites; // systems not written: satellites by letter
    long skippedRecords = 0;
    // The inputs that hold velocity records (V lines), with their count:
    // the EF18 files hold positions and clocks only, and the velocities
    // answered are those of the interpolated positions.
    std::vector<std::pair<std::string, long>> velocityRecords;
    // Samples (one satellite at one epoch, position and clock together)
    // that several sources, inputs or files that were there, hold, and the
    // epochs they lie at; of them those whose values or flags differed and
    // were resolved by the overlap rule (and of those, where the positions
    // and where the clocks differed), those resolved between two values
    // both followed by usable epochs (a wider overlap than one shared
    // epoch, refused unless --force, whose outcome may then depend on the
    // order of conversions), and the
    // largest disagreement with a winner. The rest were identical in every
    // source and are written as they were.
    std::size_t sharedEpochs = 0;
    std::size_t sharedSamples = 0;
    std::size_t resolvedSamples = 0;
    std::size_t resolvedPositions = 0;
    std::size_t resolvedClocks = 0;
    std::size_t widerOverlapSamples = 0;
    double largestPositionDisagreement = 0.0; // m
    double largestClockDisagreement = 0.0;    // ns
    std::size_t existingFilesRead = 0;        // files of the directory merged from
    // Files of the directory near the inputs' epochs that could not be
    // merged with and that this run does not write: left as they were.
    std::vector<std::string> neighboursNotMerged;
    std::size_t staleTemporariesRemoved = 0;
    bool waitedForLock = false;
};

// Reads the SP3 inputs, locks the directory of each system to write,
// merges the inputs with the files of the orbit type that are there
// (unless request.replace), and writes the EF18 files that the inputs
// reach, inputs of each grid of epochs (interval and offset) on their
// own (two grids that reach one file are refused, naming an input of
// each, the file and its span), each replaced atomically, with the record of its system
// (system_record.h); a failure leaves every file either as it was or
// complete. Throws a
// ToolError for any fault of the inputs, of a conflict between sources, or
// of the writing. Safe to call from several threads and processes at once:
// conversions into one directory take turns.
ConvertSummary convertSp3ToEf18(const ConvertRequest& request);

class OutputLocks;
struct NamedBytes;

// Locks the directory of each system (by letter) in gnssSystems' order,
// GPS first, as every conversion does, so that converters of overlapping
// systems never wait for each other in a circle (OutputLocks::lock).
void lockSystemDirectories(const std::map<char, std::string>& dirs, const ConvertRequest& request,
                           OutputLocks& locks, bool& waited, std::size_t& removed);

// convertSp3ToEf18 in its stages, so that one run can write the orbits
// with other files as one unit (convertInputs, clock_convert.h).
class OrbitConversion {
public:
    // Reads the inputs and places each system's directory: every refusal
    // of an input or a place is thrown here, before anything is locked.
    explicit OrbitConversion(const ConvertRequest& request);
    ~OrbitConversion();
    OrbitConversion(const OrbitConversion&) = delete;
    OrbitConversion& operator=(const OrbitConversion&) = delete;
    // The directory of each system to write, by letter.
    const std::map<char, std::string>& directories() const;
    // Merges with the files there and encodes; call holding the locks of
    // directories(). Throws a ToolError for a conflict.
    void encode();
    // Appends the files encoded; their bytes live as long as this object.
    void addFiles(std::vector<NamedBytes>& files) const;
    // Once the files are written, with what the locking found.
    ConvertSummary summary(bool waitedForLock, std::size_t staleTemporariesRemoved) const;

private:
    struct State;
    std::unique_ptr<State> state;
};

void printSummary(std::ostream& out, const ConvertSummary& summary);

// Why inputs on two grids of epochs (`earlier` first on the command line,
// each with its interval and its first epoch) that reach one output file,
// `reached` (its name and span), are refused, and what to do: a file holds
// one grid. The orbit and the clock converter's one wording.
struct GridOfInput {
    const std::string& path;
    GpsTicks interval, first;
};
// Whether epochs every `intervalA` through `firstA` and every `intervalB`
// through `firstB` lie on one grid: one interval (> 0), and the two epochs
// a whole number of it apart.
bool sameGrid(GpsTicks intervalA, GpsTicks firstA, GpsTicks intervalB, GpsTicks firstB);
std::string mixedGridsText(const GridOfInput& earlier, const GridOfInput& later, const std::string& reached);

#endif
