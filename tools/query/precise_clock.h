#ifndef SARVANE_PRECISE_CLOCK_H
#define SARVANE_PRECISE_CLOCK_H

#include <memory>
#include <string>
#include <vector>

#include "orbit_query.h"
#include "sarvane_clock.h"
#include "system_record.h"

// Which clock the clock column of a query gives.
enum class ClockSourceChoice {
    automatic, // the precise clock where the system's directory holds clock files, else the SP3 clock
    precise,   // the precise clock (RINEX clock files), refused with its reason where it cannot serve
    sp3,       // the engine's clock from the orbit files
};

// "auto", "precise", "sp3"; false for anything else.
bool parseClockSource(const std::string& text, ClockSourceChoice& choice);

// The names a row gives its clock's source.
extern const char preciseClockSource[]; // "precise"
extern const char sp3ClockSource[];     // "sp3"

// Whether the directory of `system` under the orbit directory
// (placeOfSystem's) holds a precise clock file (a name the library looks
// for).
bool holdsClockFiles(const std::string& dir, char system);

// Whether the choice, for `system` under `dir`, is the precise clock.
bool usesPreciseClock(ClockSourceChoice choice, const std::string& dir, char system);

// The machine-readable code of a precise clock's refusal
// (SarvaneClockReason): "clock-no-file", "clock-outside-span",
// "clock-file-rejected", "clock-not-listed", "clock-sample-missing",
// "clock-gap", and "clock-bad-satellite", "clock-bad-time",
// "clock-no-memory", "clock-bad-arguments", "clock-wrong-directory",
// "clock-long-directory" for
// the rest.
const char* preciseClockCode(int reason);
// Every code of preciseClockCode, in the order of the reasons (the
// answered one left out).
std::vector<std::string> preciseClockCodes();

// Where the samples are missing that a refusal for a missing sample meets:
// the run of the satellite's missing samples about t in the clock file of
// t's day in the system's directory (placeOfSystem's, which the caller has).
// Holds the last file it read, so that the refusals of a batch in one gap
// read it once.
struct HeldClockFile;
class MissingSampleRuns {
public:
    MissingSampleRuns();
    ~MissingSampleRuns();
    MissingSampleRuns(const MissingSampleRuns&) = delete;
    MissingSampleRuns& operator=(const MissingSampleRuns&) = delete;
    // "G05 missing from 20:10:00 to 20:10:30 (2 epochs)"; "" where the
    // file of t's day cannot be read, does not list the satellite, or holds
    // both samples about t (the missing one is in the next day's file).
    std::string around(const std::string& directory, char system, int number, const Gps_Time& t);

private:
    std::string heldPath;                // of the file held; empty for none
    std::unique_ptr<HeldClockFile> file; // null where it could not be read
};

// The sentence of a refusal: the library's words and the file of t's day,
// by its path below the orbit directory `dir`, whose place of `system` is
// `place` (placeOfSystem) ("no clock file for the day (E/ecf21554.clk)");
// for sarvaneClockWrongDirectory the place's refusal
// (unservedSystemRefusal); where the file is missing, the command that
// converts the RINEX clock file of the day for `system` under `dir`
// (convert_advice.h); for a missing sample, also the run of missing
// samples it lies in (runs).
std::string preciseClockWords(int reason, const std::string& dir, const SystemPlace& place, char system, int number,
                              const Gps_Time& t, MissingSampleRuns& runs);

// Gives the answers without receiver geometry (those keep the engine's
// clock, which formed their transmission time) whose system the choice
// gives the precise clock (usesPreciseClock, for `dir`) the precise clock
// at their time: the value and source "precise" where the store serves it;
// else the clock withheld with the store's reason and words. An answer
// not available (no orbit at t) gets the precise clock where the store
// serves it (clockOnly), its status, reason and note left to the orbit;
// one in error stays as it is.
void applyPreciseClocks(SarvaneClock& clocks, ClockSourceChoice choice, const std::string& dir,
                        const std::vector<OrbitQuery>& queries, std::vector<OrbitAnswer>& answers);

#endif
