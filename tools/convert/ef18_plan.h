#ifndef SARVANE_EF18_PLAN_H
#define SARVANE_EF18_PLAN_H

#include <cstddef>
#include <vector>

#include "ef18_family.h"
#include "gps_time.h"
#include "orbit_grid.h"

// One EF18 file to be written: the key that names it and the run of grid
// epochs it holds.
struct Ef18Plan {
    Ef18Key key;
    std::size_t firstEpoch = 0;
    std::size_t epochCount = 0;
};

// Half-day files (orbit type 3). The library looks a request time t up in
// the half-day file whose key is that of t - 3 h (ef18HalfDayKey), so the
// file of day d and hour h (nominal start T0 = d 00:00 + h) is the one asked
// for from T0 + 3 h to T0 + 15 h. A file it holds already answers t when it
// covers t and reaches more than 30000 s beyond it; a window needs the 8
// epochs either side of the epoch at or before t. Each file therefore holds the arc from
// T0 - 3 h to T0 + 27 h (121 epochs of 900 s):
// - it holds the whole window of every time it is asked for (8 epochs reach
//   at most 2 h either side of its 12 hours);
// - while held it answers its own 12 hours and every sample of their
//   windows (27 h lies 12 h past the end of its hours), so nothing is
//   loaded again within them;
// - it goes on answering until T0 + 18 h 40 min (30000 s before its end);
//   the next file is then loaded, and it starts at T0 + 9 h, well before
//   the windows it now serves.
constexpr GpsTicks halfDayArcBefore = 3 * 3600 * ticksPerSecond;
constexpr GpsTicks halfDayArcAfter = 27 * 3600 * ticksPerSecond;

// The files of a family that the grid fills: weekly and daily files cut at
// the week and day boundaries; half-day files for every key whose arc
// (above) the data from the first to the last epoch reach, which includes
// every key that a time of the data is looked up in. Each key is the one
// the library derives (ef18FileForRequest) for the first time that asks for
// the file. Each file runs from the first to the last epoch of its span
// that holds data (OrbitGrid::hasData), whatever the grid holds beyond;
// files without such an epoch are left out. In time order.
std::vector<Ef18Plan> planEf18Files(const OrbitGrid& grid, const Ef18Family& family);

// The times that the file of `key` may hold, from `from` to before `to`:
// its week, its day, or its half-day arc (above). `week` is the whole GPS
// week of the key, whose low 16 bits key.week holds.
void ef18KeySpan(const Ef18Family& family, int week, const Ef18Key& key, GpsTicks& from, GpsTicks& to);

#endif
