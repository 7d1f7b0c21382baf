#ifndef SARVANE_PRECISE_CLOCK_H
#define SARVANE_PRECISE_CLOCK_H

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
// "clock-no-memory", "clock-bad-arguments", "clock-wrong-directory" for
// the rest.
const char* preciseClockCode(int reason);
// Every code of preciseClockCode, in the order of the reasons (the
// answered one left out).
std::vector<std::string> preciseClockCodes();

// The sentence of a refusal: the library's words and the file of t's day,
// by its path below the orbit directory, whose place of `system` is
// `place` (placeOfSystem) ("no clock file for the day (E/ecf21554.clk)");
// for sarvaneClockWrongDirectory the place's refusal
// (unservedSystemRefusal).
std::string preciseClockWords(int reason, const SystemPlace& place, char system, const Gps_Time& t);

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
