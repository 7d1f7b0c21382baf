#ifndef SARVANE_CLOCK_SOURCE_H
#define SARVANE_CLOCK_SOURCE_H

#include <cstdint>
#include <vector>

#include "clock_file.h"
#include "path_buffer.h"
#include "sarvane_clock_c.h"
#include "sarvane_gps_time.h"

// One clock file as held in memory.
struct HeldClockFile {
    ClockFileHeader header;
    std::vector<double> values; // satellite by satellite, header.epochs each
    double firstSeconds = 0;    // of the week
    double intervalSeconds = 0;
    std::int8_t column[clockMaxSatelliteNumber + 1] = {}; // index in header.numbers, or -1

    double value(int col, std::uint32_t k) const
    {
        return values[static_cast<std::size_t>(col) * header.epochs + k];
    }
};

enum class ClockLoad { ok, missing, rejected, noMemory, wrongDirectory };

// Reads the clock file at `path` into `file`; `fault` says why it was
// rejected. A name whose week or day differs from its header is rejected
// (badEpochs); so is a path that is there but no regular file or cannot be
// opened (notOpened), never waited on: only a path that is not there is
// missing.
ClockLoad loadClockFile(const char* path, int week, int day, HeldClockFile& file, ClockFileFault& fault);

// The precise clocks of an orbit directory: a few held files (the last
// used, of any system), each found where placeSystem puts its system, and
// the linear interpolation between samples. A day whose file was missing
// is looked for again at each query that needs it, so that a file
// converted later is read; a rejected file is kept as such. The place of a system is
// looked up at its first load after setDirectory and kept: a directory
// without a record may take a listing and a header read of each of its
// files to place, more than a day's load itself.
class ClockSource {
public:
    ClockSource() = default;
    // A copy looks in the same directory and holds no file yet: it copies
    // the directory alone (`root`), never the composing buffer, which holds
    // the last file's name after a load, and places each system anew.
    ClockSource(const ClockSource& other)
        : root(other.root), hasDirectory(other.hasDirectory), directoryRefused(other.directoryRefused)
    {
        dir.setDirectory(root.path());
    }
    ClockSource& operator=(const ClockSource&) = delete;

    void setDirectory(const char* directory);
    // The offset (s) at t, or the reason it cannot be given (out untouched).
    SarvaneClockReason offset(char system, int number, const Gps_Time& t, double& out);

    static constexpr int slotCount = 6;

private:
    struct Slot {
        bool used = false;
        char system = 0;
        std::uint16_t week = 0;
        int day = 0;
        ClockLoad state = ClockLoad::missing;
        HeldClockFile file;
    };
    // The slot of the system's file of week/day, loaded when not held;
    // `keep` is a slot that must not be replaced (-1 for none).
    int slotOf(char system, std::uint16_t week, int day, int keep);
    // Reads the slot's file from the directory (hasDirectory) into it.
    void load(Slot& s);

    // The place of a system (system 'A' to 'Z'), looked up once.
    struct Place {
        bool known = false;
        char subdirectory = 0;                  // placeSystem's
        ClockLoad refusal = ClockLoad::missing; // ok, or why no file is read there
    };
    const Place& placeOf(char system);

    Slot slots[slotCount];
    Place places['Z' - 'A' + 1];
    int nextVictim = 0;
    PathBuffer root; // the directory alone, never composed with a name
    PathBuffer dir;  // the root, composed with the path of each file
    bool hasDirectory = false;
    bool directoryRefused = false; // longer than the library takes
};

#endif
