#ifndef SARVANE_PY_BATCHES_H
#define SARVANE_PY_BATCHES_H

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sarvane_c.h"

namespace py = pybind11;

using IntArray = py::array_t<std::int64_t, py::array::c_style>;
using DoubleArray = py::array_t<double, py::array::c_style>;

// One orbit source (a handle of the C interface) behind a lock: a call
// holds the lock for its whole batch, so that threads sharing the object
// take turns, while the batch itself runs with the interpreter lock
// released, so that other objects answer on other threads meanwhile.
//
// The query arrays come flat and of one length (the Python layer has
// broadcast them); every output has that length first. Values that are not
// available are NaN, with ok False.
// ValueError with the fault of the first query of the flat arrays that
// OrbitSource's calls would refuse (the index is that of the arrays given):
// for queries that are answered in parts.
void checkQueryArrays(const IntArray& prn, const IntArray& week, const DoubleArray& seconds);

class OrbitSource {
public:
    // The engine of one system's satellites (its letter, "G" for GPS) under
    // the orbit directory `root`, on the directory placeOfSystem gives;
    // std::invalid_argument for a letter of no system or a directory that
    // cannot serve it (one that records another system).
    OrbitSource(const std::string& root, int orbitType, const std::string& system);
    ~OrbitSource();
    OrbitSource(const OrbitSource&) = delete;
    OrbitSource& operator=(const OrbitSource&) = delete;

    const std::string& directory() const { return dir; }
    int orbitType() const { return type; }

    // (xyz (n, 3), ok (n,)) from sarvane_xsat3_batch.
    // threads: as sarvane_set_threads, for this batch; 1 to
    // SARVANE_MAX_THREADS, else ValueError.
    py::tuple position(const IntArray& prn, const IntArray& week, const DoubleArray& seconds, int threads);
    // (xyz (n, 3), velocity (n, 3), clock (n,), relativity (n,), ok (n,),
    // clock_ok (n,)) from sarvane_state_batch: ok where position and
    // velocity are given, clock_ok where the clock is too.
    py::tuple state(const IntArray& prn, const IntArray& week, const DoubleArray& seconds, int threads);
    // (pseudorange (n,), range (n,), distance (n,), sinElevation (n,),
    // xyz (n, 3), ok (n,)) for receiver (n, 3): from sarvane_xecf3_batch with
    // the pseudoranges (n,) given; without them, the distance from the
    // receiver to the satellite's position at the reception time stands in
    // (geometricRangeGeometry, as the query tool's sky view), and is the
    // pseudorange returned (NaN where no position serves). distance is the
    // range with the reduction of PRN 1 to 37 added back.
    py::tuple geometry(const IntArray& prn, const IntArray& week, const DoubleArray& seconds,
                       const DoubleArray& receiver, const std::optional<DoubleArray>& pseudorange, int threads);

    // (code, note) of each query whose ok is False ("" where ok is True):
    // the code and the sentence of the query tool's reason finder. `query`
    // is "position", "state" or "geometry" (with the queries'
    // pseudoranges; empty for the others).
    py::tuple reasons(const std::string& query, const IntArray& prn, const IntArray& week,
                      const DoubleArray& seconds, const py::array_t<bool, py::array::c_style>& ok,
                      const DoubleArray& pseudorange);

private:
    // The int arrays of the C calls and their statuses, kept between
    // batches (a batch writes them before it reads them) so that a batch
    // does not pay for fresh pages; released after batches larger than
    // keptQueries.
    struct Scratch {
        std::unique_ptr<int[]> prn, week, status;
        std::unique_ptr<double[]> states;
        std::size_t capacity = 0, stateCapacity = 0;
    };
    static constexpr std::size_t keptQueries = std::size_t{1} << 22;

    // Under the lock: the queries checked into the scratch arrays; an empty
    // string, or the fault of the first query that is no valid question.
    std::string prepare(const std::int64_t* prn, const std::int64_t* week, const double* seconds,
                        std::size_t n);
    void release(std::size_t n);
    // Without the GIL and under the lock: prepares the queries and, when
    // all are valid questions, runs `answer(seconds)` on the scratch arrays;
    // then releases them. Raises ValueError with prepare's fault.
    // The batch calls answer on `threads` threads (sarvane_set_threads).
    template <typename Answer> void answerChecked(const IntArray& prn, const IntArray& week,
                                                  const DoubleArray& seconds, std::size_t n, Answer answer,
                                                  int threads = 1);

    std::mutex lock;
    Scratch scratch;
    SarvaneHandle* handle;
    std::string root; // the orbit directory given, which the reasons' advice names
    std::string dir;  // the system's directory under it
    char systemLetter = 'G';
    int type;
};

#endif
