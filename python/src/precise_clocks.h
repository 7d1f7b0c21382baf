#ifndef SARVANE_PY_PRECISE_CLOCKS_H
#define SARVANE_PY_PRECISE_CLOCKS_H

#include <mutex>
#include <string>

#include "batches.h"
#include "sarvane_clock_c.h"

// The precise clocks of one orbit directory (a handle of the clock C
// calls) behind a lock, as OrbitSource: one batch at a time, without the
// interpreter lock.
class PreciseClockSource {
public:
    explicit PreciseClockSource(const std::string& directory);
    ~PreciseClockSource();
    PreciseClockSource(const PreciseClockSource&) = delete;
    PreciseClockSource& operator=(const PreciseClockSource&) = delete;

    // Whether clock_source ("auto", "precise", "sp3") gives the system (its
    // letter) the precise clock: the query tool's rule of --clock-source.
    bool usesPrecise(const std::string& clockSource, const std::string& system) const;
    // (clock (n,), code (n,), note (n,)) of the satellites prn of one
    // system (its letter) at week and seconds: NaN with the query tool's
    // code and sentence where refused, "" where given.
    py::tuple clock(const IntArray& prn, const IntArray& week, const DoubleArray& seconds,
                    const std::string& system);

private:
    std::mutex lock;
    SarvaneClockHandle* handle;
    std::string dir;
};

void definePreciseClocks(py::module_& m);

#endif
