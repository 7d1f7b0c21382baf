// Sarvane's precise clocks: satellite clock offsets interpolated from the
// precise clock files (30 s or 5 s samples of RINEX clock products) that
// sarvane-convert writes beside the orbit files.
#ifndef SARVANE_CLOCK_H
#define SARVANE_CLOCK_H

#include "sarvane.h"
#include "sarvane_clock_c.h"

class ClockSource;

// One store of precise clocks. Used by one thread at a time; objects share
// no state, so different objects may serve different threads at once.
class SARVANE_API SarvaneClock {
public:
    SarvaneClock();
    // A copy, or an assignment, looks in the same directory and answers as
    // the original, whenever it is made; it holds files of its own, loaded
    // as it is queried, so neither object's queries change the other's.
    SarvaneClock(const SarvaneClock& other);
    ~SarvaneClock();
    SarvaneClock& operator=(const SarvaneClock& other);

    // The orbit directory: GPS clock files ("ecfWWWWD.clk", one per GPS
    // day) lie in it, those of the other systems in its subdirectory named
    // by the system's letter (E, R, C, J, ...); a directory that records
    // another system than GPS in its ".sarvane-system" file holds that
    // system's files itself and no other's (sarvane_clock_c.h). Null for
    // none. The library keeps its own copy and drops the files it held; a
    // directory longer than SARVANE_MAX_DIRECTORY_BYTES (sarvane_c.h, 238
    // bytes) is refused: every query gives sarvaneClockLongDirectory. Where a system's files lie is looked up at its
    // first query after this call and kept until the next: a record written
    // later is seen once the directory is set again.
    //
    // What a long-running program may rely on: the object holds the files
    // of the last six system days it read (any system). A day whose file
    // was not there is looked for again at each query that needs it (one
    // failed open, 0.65 us, where a query of a held file takes 11 ns), so a
    // file converted while the object is in use answers from the next
    // query on, with no call to make. A file held, or refused as no clock
    // file the library reads, stays as it was read until six other days
    // have taken its place or setOrbitPath: set the directory again to see
    // a file that a later conversion has extended or replaced.
    void setOrbitPath(const char* directory);

    // offset: the clock offset (s) of satellite `number` (1 to 99) of
    // `system` (an upper-case letter: 'G', 'E', 'R', 'C', 'J', ...) at GPS
    // time t (any finite seconds, counted from t.week), in the products'
    // convention: without the periodic relativistic term.
    //
    // Between the two samples on either side of t (also where they lie in
    // two consecutive days' files) the value is the straight line through
    // them, c0 + (c1 - c0) * ((t - t0) / (t1 - t0)); at a sample epoch it
    // is the stored value itself.
    //
    // Result: 1 when done; 0, with offset untouched, where a sample on
    // either side is missing, the two lie farther apart than the earlier
    // one's file interval, or no file holds them; reason() says which.
    int clock(char system, int number, const Gps_Time& t, double& offset);

    // The SarvaneClockReason of the last query (sarvaneClockAnswered after
    // an answer).
    int reason() const { return lastReason; }

private:
    ClockSource* source; // owned; null when it could not be allocated
    int lastReason;
};

#endif
