#ifndef SARVANE_EF18_SLOT_H
#define SARVANE_EF18_SLOT_H

#include <cstdint>
#include <cstdio>

#include "ef18_family.h"
#include "ef18_header.h"
#include "ef18_sample.h"
#include "ef18_stream.h"
#include "error_status.h"
#include "path_buffer.h"

// prnRow value of a PRN that the loaded file has no row for; any value of
// this or more reads as absent.
constexpr std::uint8_t ef18NoRow = 64;
constexpr int ef18MaxPrn = 64;

// One EF18 file held in memory: its header, the row of each PRN 1 to 64,
// and the samples, row by row (rows[i][j]: satellite prnList[i], epoch j).
// The row table and the one block of samples are owned by the slot.
class Ef18Slot {
public:
    Ef18Slot() = default;
    ~Ef18Slot() { freeRows(); }
    Ef18Slot(const Ef18Slot&) = delete;
    Ef18Slot& operator=(const Ef18Slot&) = delete;

    // Releases the samples and the row table; nothing when there are none.
    void freeRows();

    // The orbit type of the files the slot loads (0 until set): its family
    // gives their names, their encoding and the loader's week test.
    void setSlotType(int orbitType) { family = &ef18Family(orbitType); }

    // The file name of a key for this slot's type, in the slot's own
    // buffer; valid until the slot's next fileName.
    const char* fileName(const Ef18Key& key);

    // Looks for the file of the key in the slot's directory and loads it.
    // Requires an empty slot; returns 1 when loaded, else 0 with the slot
    // empty. The outcome goes into status.
    int openAndLoad(const Ef18Key& key, ErrorStatus& status);
    // Reads the open file into the empty slot and closes it in every case;
    // week (low 16 bits) is the week it was opened for (ef18AnyWeek: any).
    int load(std::FILE* file, const char* path, int week, ErrorStatus& status);

    // Row of PRN p in rows; ef18NoRow or more when absent, and ef18NoRow for
    // any p outside 1 to 64, which no file serves.
    std::uint8_t rowOf(int p) const { return p >= 1 && p <= ef18MaxPrn ? prnRow[p - 1] : ef18NoRow; }

    Ef18Header header{};
    std::uint8_t prnRow[ef18MaxPrn] = {};
    Ef18Sample** rows = nullptr;
    PathBuffer pathBuffer;

private:
    void rebuildPrnRow();
    int allocateRows(std::uint32_t& blockBytes);
    bool readSamples(Ef18Stream& stream);

    const Ef18Family* family = &ef18Family(ef18WeeklyOrbitType); // set by setSlotType
    char name[ef18FileNameCapacity] = {};
};

#endif
