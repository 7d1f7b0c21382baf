#ifndef SARVANE_REFUSAL_REASON_H
#define SARVANE_REFUSAL_REASON_H

#include <bitset>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sarvane.h"
#include "satellite_id.h"

// Why the library refused a query, found afterwards from what can be seen
// from outside: the orbit directory, the file that the library looks for
// (read with the library's own loader), and the samples around the time
// (read with the library's own file choice, neighbouring files included).
enum class Refusal {
    noDirectory,  // the orbit directory does not exist or is no directory
    noFile,       // the file the library looks for is not there
    fileRejected, // the library's loader rejects that file, or its epochs lie closer than windows are built on
    prnNotInFile, // the file does not list the satellite
    nearDataEdge, // fewer than 8 epochs of data on one side of the time
    clockFlagged, // a clock sample that the answer needs is flagged
    positionFlagged, // a position sample of the window is flagged
    outsideData,     // the time lies before, after or between the data of the directory's files
    unknown,         // none of the above explains the refusal; the last, as the list of codes ends with it
};

// The short machine-readable code: "no-directory", "no-file",
// "file-rejected", "prn-not-in-file", "near-data-edge", "clock-flagged",
// "position-flagged", "outside-data", "unknown".
const char* refusalCode(Refusal r);

struct RefusalReason {
    Refusal kind = Refusal::unknown;
    // One sentence in words, naming files by name only; the orbit directory
    // is named as given only in the command it advises
    // ("; convert with sarvane-convert --out DIR --systems G --type 4
    // <product of 2019-04-17>", convert_advice.h).
    std::string words;
    const char* code() const { return refusalCode(kind); }
};

// A query that the library refused. needsClock: the query hands out the
// clock (xsat7) or forms the transmission time with it (xecf3, xecf7). With
// geometry, the transmission time, pseudorange / c before t, is also
// looked at.
struct RefusedQuery {
    int prn = 0; // 1 to 64
    Gps_Time t{0.0, 0};
    bool needsClock = false;
    bool geometry = false;
    double pseudorange = 0.0;
};

class EphEf18File;

// Finds reasons for refusals in one directory of one orbit type. It keeps
// the files it read, so that a batch of refusals reads each file once:
// use a new finder when the directory's files may have changed.
class RefusalFinder {
public:
    // The satellites of `system` (its letter, whose ids the notes give) in
    // its directory under the orbit directory `root` (placeOfSystem), which
    // must be able to serve it (no refusal of placeOfSystem's).
    RefusalFinder(const std::string& root, int orbitType, char system = 'G');
    ~RefusalFinder();
    RefusalFinder(const RefusalFinder&) = delete;
    RefusalFinder& operator=(const RefusalFinder&) = delete;

    RefusalReason find(const RefusedQuery& q);

private:
    bool explainAt(const RefusedQuery& q, const Gps_Time& t, RefusalReason& reason);
    RefusalReason fileReason(int prn, const Gps_Time& t);
    RefusalReason intervalReason(int prn, const Gps_Time& t, double interval);
    RefusalReason missingFileReason(const std::string& name, const Gps_Time& t);
    RefusalReason outsideDataReason(const Gps_Time& t);
    // The advice to convert the product days that hold the times of each
    // pair (GPS seconds since the GPS epoch, from and to) into the root;
    // empty when a time lies before the GPS epoch or after 2999.
    std::string convertAdvice(const std::vector<std::pair<double, double>>& missing) const;

    // What looking at one file found: the refusal and its words when the
    // file is missing, not regular, cannot be opened or is rejected; when it
    // loads, the PRNs it lists.
    struct FileLook {
        bool loaded = false;
        Refusal kind = Refusal::unknown;
        std::string words;
        std::bitset<64> listed;
        // When loaded: the first and last epoch (GPS seconds since the GPS
        // epoch) and the epoch interval.
        double first = 0.0, last = 0.0, interval = 0.0;
    };
    const FileLook& look(const std::string& name, int week);

    // What the directory holds, listed once: the EF18 files of each orbit
    // type by name, and the SP3 files.
    struct DirectoryLook {
        std::map<int, std::vector<std::string>> byType; // sorted names, by orbit type
        std::vector<std::string> sp3;
    };
    const DirectoryLook& directoryLook();
    // The data of the directory's loadable files of the orbit type beside
    // a time: the last epoch before it and the first after it, each with
    // its file, or a file whose epochs span it. Only the files nearest the
    // time by key are read, so that a large archive is not read whole.
    struct DataEdge {
        bool found = false;
        double at = 0.0, interval = 0.0;
        std::string file;
    };
    struct DataBeside {
        DataEdge before, after;
        const FileLook* spanning = nullptr;
    };
    DataBeside dataBeside(double at);

    std::string satelliteName(int prn) const { return SatelliteId{system, prn}.text(); }

    std::string root;
    std::string directory;
    int orbitType;
    char system;
    std::unique_ptr<EphEf18File> probe;
    // By file name and the week handed to the loader.
    std::map<std::pair<std::string, int>, FileLook> looks;
    std::optional<DirectoryLook> listing;
};

// The reason of one refusal of a GPS satellite of the orbit directory
// `root`, with a finder of its own.
RefusalReason findRefusalReason(const std::string& root, int orbitType, const RefusedQuery& q);

#endif
