// The flat C interface over the exported class.
#include "sarvane_c.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "batch_answer.h"
#include "c_call.h"
#include "path_buffer.h"
#include "sarvane.h"
#include "satellite_state.h"
#include "week_seconds.h"

// Lets C programs ask for satellite states through an opaque handle that owns the engines. A
// single query is checked for null pointers, then run inside guarded, where a small wrapper turns
// week and seconds into a Gps_Time and calls the class. A batch wraps the caller's arrays in an
// object whose query, answer and deliver steps answerInTimeOrder drives, with the thread count
// from the handle and the engines from partEngines. Helpers are copies of the handle's own engine,
// so a change of orbit type or path must drop them, or later batches would mix old and new
// settings.
struct SarvaneHandle {
    explicit SarvaneHandle(int orbitType) : orbits(orbitType) {}
    Sarvane orbits;
    // The threads of the batch calls, and the engines of their parts after
    // the first (which `orbits` answers), made with its settings when first
    // needed and dropped when the settings change.
    int threads = 1;
    std::vector<std::unique_ptr<Sarvane>> helpers;
};

namespace {

// One query of the C calls: what the single forms pass, and what a batch
// gathers of its query i (see batch_answer.h).
struct TimeQuery {
    int prn;
    int week;
    double seconds;
};
struct ReceptionQuery {
    TimeQuery time;
    double pseudorange;
    // Held by value, so a gathered query does not point back into the caller's array.
    double receiver[3];
};

// A time that gpsTime refuses gives 0 without asking the class, and pos keeps its values.
int xsat3(Sarvane& orbits, const TimeQuery& q, double* pos)
{
    Gps_Time t;
    return gpsTime(q.week, q.seconds, t) ? orbits.xsat3(q.prn, t, pos) : 0;
}

int xsat7(Sarvane& orbits, const TimeQuery& q, double* state)
{
    Gps_Time t;
    return gpsTime(q.week, q.seconds, t) ? orbits.xsat7(q.prn, t, state) : 0;
}

int xecf3(Sarvane& orbits, const ReceptionQuery& q, double* range, double* sinElevation, double* pos)
{
    Gps_Time t;
    // Refused before the class is called, so here even the sine of elevation stays as it was.
    if (!gpsTime(q.time.week, q.time.seconds, t))
        return 0;
    // The class takes range and sine by reference: both pointers must have passed allGiven, or
    // point into an Answer.
    return orbits.xecf3(q.pseudorange, q.receiver, q.time.prn, t, *range, *sinElevation, pos);
}

int xecf7(Sarvane& orbits, const ReceptionQuery& q, double* range, double* sinElevation, double* state)
{
    Gps_Time t;
    if (!gpsTime(q.time.week, q.time.seconds, t))
        return 0;
    return orbits.xecf7(q.pseudorange, q.receiver, q.time.prn, t, *range, *sinElevation, state);
}

ReceptionQuery receptionQuery(int prn, int week, double seconds, double pseudorange, const double* receiver)
{
    return ReceptionQuery{{prn, week, seconds}, pseudorange, {receiver[0], receiver[1], receiver[2]}};
}

// The state bits of one query (0 for a week outside 0 to 65535).
int stateBits(Sarvane& orbits, int prn, int week, double seconds, double* state, double* relativity)
{
    Gps_Time t;
    return gpsTime(week, seconds, t) ? satelliteState(orbits, prn, t, state, relativity) : 0;
}

// Index i of a batch as an array offset, where 3 i and 7 i cannot overflow.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Copied value by value: a call of memmove for so few bytes would cost more
// than the copy.
template <int width> void copyValues(const double* from, double* to)
{
    for (int k = 0; k < width; ++k)
        to[k] = from[k];
}

// The time arrays of every batch call.
struct TimeArrays {
    const int* prn;
    const int* week;
    const double* seconds;

    void fetchTime(int i) const
    {
        // Only addresses are formed here; the values themselves are read later, by timeQuery.
        prefetchRead(prn + i);
        prefetchRead(week + i);
        prefetchRead(seconds + i);
    }
    TimeQuery timeQuery(int i) const { return TimeQuery{prn[i], week[i], seconds[i]}; }
};

// The batches of the C calls, as answerInTimeOrder (batch_answer.h) asks
// and answers them.
template <int width, int (*call)(Sarvane&, const TimeQuery&, double*)> struct SatelliteBatch : TimeArrays {
    using Query = TimeQuery;
    // Results wait here until deliver, so a refused query leaves the caller's row alone.
    struct Answer {
        double values[width];
    };
    double* out;
    int* status;

    void fetch(int i) const
    {
        fetchTime(i);
        // The offset is formed in size_t: for i = 400000000 and width 7 it is 2800000000, beyond a
        // 32-bit int.
        prefetchWrite(out + width * at(i));
        prefetchWrite(status + i);
    }
    // The Answer goes unused here; ReceptionBatch needs it at this point to note the caller's
    // sine.
    Query query(int i, Answer&) const { return timeQuery(i); }
    int answer(Sarvane& orbits, const Query& q, Answer& a) const { return call(orbits, q, a.values); }
    static int counted(int code) { return code; }
    void deliver(int i, int done, const Answer& a) const
    {
        // The status is written for refused queries too, so each delivered query has one.
        status[i] = done;
        if (done != 0)
            copyValues<width>(a.values, out + width * at(i));
    }
};

// A refused geometry query may still have written its sine of elevation.
template <int width, int (*call)(Sarvane&, const ReceptionQuery&, double*, double*, double*)>
struct ReceptionBatch : TimeArrays {
    using Query = ReceptionQuery;
    struct Answer {
        double range;
        double sine;
        // The caller's sine as it was before the query, for the comparison in deliver.
        double untouchedSine;
        double values[width];
    };
    const double* pseudorange;
    const double* receiver;
    double* range;
    double* sinElevation;
    double* out;
    int* status;

    void fetch(int i) const
    {
        fetchTime(i);
        prefetchRead(pseudorange + i);
        prefetchRead(receiver + 3 * at(i));
        prefetchWrite(range + i);
        prefetchWrite(sinElevation + i);
        prefetchWrite(out + width * at(i));
        prefetchWrite(status + i);
    }
    // Reads the caller's sine as well as the inputs, so it has to run before deliver(i) writes
    // that element.
    Query query(int i, Answer& a) const
    {
        std::memcpy(&a.untouchedSine, &sinElevation[i], sizeof a.untouchedSine);
        // Starting from the caller's value, the sine differs afterwards only if the call changed
        // it.
        a.sine = a.untouchedSine;
        return receptionQuery(prn[i], week[i], seconds[i], pseudorange[i], receiver + 3 * at(i));
    }
    // Range and values may stay unset when the call gives 0; deliver reads them only for a nonzero
    // code.
    int answer(Sarvane& orbits, const Query& q, Answer& a) const
    {
        return call(orbits, q, &a.range, &a.sine, a.values);
    }
    static int counted(int code) { return code; }
    void deliver(int i, int done, const Answer& a) const
    {
        status[i] = done;
        if (done != 0) {
            range[i] = a.range;
            sinElevation[i] = a.sine;
            // Bytes are compared because a NaN is unequal even to itself and -0.0 equals 0.0. If
            // the caller's sine was 0.9 and the refused query set -0.5, then -0.5 is delivered, as
            // the single form would leave it; an unchanged sine is not written.
            copyValues<width>(a.values, out + width * at(i));
        } else if (std::memcmp(&a.sine, &a.untouchedSine, sizeof a.sine) != 0) {
            sinElevation[i] = a.sine;
        }
    }
};

// The state with each part's availability: the parts written, by the bits of
// the result code, go to the caller; a query is counted where its position
// and velocity are given.
struct StateBatch : TimeArrays {
    using Query = TimeQuery;
    struct Answer {
        // Position in 0 to 2, velocity in 3 to 5, clock offset in 6.
        double state[7];
        double relativity;
    };
    double* state;
    double* relativity; // null: none asked for
    int* status;

    void fetch(int i) const
    {
        fetchTime(i);
        prefetchWrite(state + 7 * at(i));
        // No address may be formed from the null pointer that means no relativity was asked for.
        if (relativity != nullptr)
            prefetchWrite(relativity + i);
        prefetchWrite(status + i);
    }
    Query query(int i, Answer&) const { return timeQuery(i); }
    int answer(Sarvane& orbits, const Query& q, Answer& a) const
    {
        // The null is passed on, so satelliteState skips the term and never sets its bit; deliver
        // therefore needs no null check of its own.
        return stateBits(orbits, q.prn, q.week, q.seconds, a.state,
                         relativity != nullptr ? &a.relativity : nullptr);
    }
    static int counted(int code)
    {
        constexpr int motion = SARVANE_STATE_POSITION | SARVANE_STATE_VELOCITY;
        // Both bits are required: position and velocity without a clock count 1, while position
        // alone counts 0, although its status is nonzero.
        return (code & motion) == motion ? 1 : 0;
    }
    void deliver(int i, int code, const Answer& a) const
    {
        // The status is the bit set itself, not 0 or 1, and tells the caller which elements of the
        // row were written.
        status[i] = code;
        double* out = state + 7 * at(i);
        if ((code & SARVANE_STATE_POSITION) != 0)
            copyValues<3>(a.state, out);
        if ((code & SARVANE_STATE_VELOCITY) != 0)
            copyValues<3>(a.state + 3, out + 3);
        if ((code & SARVANE_STATE_CLOCK) != 0)
            out[6] = a.state[6];
        if ((code & SARVANE_STATE_RELATIVITY) != 0)
            relativity[i] = a.relativity;
    }
};

// The engines for up to `parts` parts of a batch: the handle's own, then its
// helpers, made as needed; fewer when no more can be had.
std::vector<Sarvane*> partEngines(SarvaneHandle& handle, int parts)
{
    // The handle's own engine always comes first, so the list is never empty, even if no helper
    // can be made.
    std::vector<Sarvane*> engines{&handle.orbits};
    // Helpers stay in the handle for later batches: with 4 parts and 1 helper at hand, two more
    // are made.
    while (static_cast<int>(handle.helpers.size()) < parts - 1) {
        std::unique_ptr<Sarvane> helper(new (std::nothrow) Sarvane(handle.orbits));
        // The nothrow form covers only the object itself; its engine may be missing too, and such
        // a helper would answer every query of its part with 0.
        if (helper == nullptr || !hasEngine(*helper))
            break;
        handle.helpers.push_back(std::move(helper));
    }
    // Bounded both ways: there may be fewer helpers than wanted, or more, left from a larger
    // batch. With 2 parts and 3 helpers only the first is used.
    for (int p = 1; p < parts && p <= static_cast<int>(handle.helpers.size()); ++p)
        engines.push_back(handle.helpers[p - 1].get());
    // The pointers are borrowed from the handle and hold only until its helpers are cleared or cut
    // down.
    return engines;
}

// Answers a batch in time order with the handle's threads and engines.
template <typename Batch> int answerBatch(SarvaneHandle& handle, int n, const Batch& batch)
{
    // The engines are passed as a callback, so helpers are made only when it is called, for the
    // number of parts it is given.
    return answerInTimeOrder(n, batch, handle.threads, [&](int parts) { return partEngines(handle, parts); });
}

// Ends the recursion below, which stops at the first null pointer.
bool allGiven() { return true; }
template <typename P, typename... Rest> bool allGiven(const P* p, const Rest*... rest)
{
    return p != nullptr && allGiven(rest...);
}

// The single forms of xecf3 and xecf7.
template <int (*call)(Sarvane&, const ReceptionQuery&, double*, double*, double*)>
int reception(SarvaneHandle* handle, int prn, int week, double seconds, double pseudorange,
              const double* receiver, double* range, double* sinElevation, double* out)
{
    // Checked before receptionQuery reads three values through receiver and the call writes
    // through the others.
    if (!allGiven(handle, receiver, range, sinElevation, out))
        return 0;
    return guarded([&] {
        return call(handle->orbits, receptionQuery(prn, week, seconds, pseudorange, receiver), range,
                    sinElevation, out);
    });
}

// The batch forms of xsat3/xsat7 and of xecf3/xecf7: nothing answered for
// an empty batch or a missing array.
template <int width, int (*call)(Sarvane&, const TimeQuery&, double*)>
int satelliteBatch(SarvaneHandle* handle, int n, const int* prn, const int* week, const double* seconds,
                   double* out, int* status)
{
    // On this early return no status is written, so the caller must not read the array as results.
    if (n <= 0 || !allGiven(handle, prn, week, seconds, out, status))
        return 0;
    return guarded([&] {
        // The inner braces fill the TimeArrays base, the rest the batch's own members in their
        // order of declaration.
        return answerBatch(*handle, n, SatelliteBatch<width, call>{{prn, week, seconds}, out, status});
    });
}

template <int width, int (*call)(Sarvane&, const ReceptionQuery&, double*, double*, double*)>
int receptionBatch(SarvaneHandle* handle, int n, const int* prn, const int* week, const double* seconds,
                   const double* pseudorange, const double* receiver, double* range, double* sinElevation,
                   double* out, int* status)
{
    if (n <= 0 ||
        !allGiven(handle, prn, week, seconds, pseudorange, receiver, range, sinElevation, out, status))
        return 0;
    return guarded([&] {
        // Here receiver holds 3 values per query and out holds width, while the other arrays hold
        // one.
        return answerBatch(*handle, n,
                           ReceptionBatch<width, call>{{prn, week, seconds},
                                                       pseudorange,
                                                       receiver,
                                                       range,
                                                       sinElevation,
                                                       out,
                                                       status});
    });
}

} // namespace

extern "C" {

SarvaneHandle* SARVANE_CDECL sarvane_new(int orbitType)
{
    // The nothrow form returns null when storage runs out, but a constructor may still throw, and
    // no exception may pass into C code.
    try {
        return new (std::nothrow) SarvaneHandle(orbitType);
    } catch (...) {
        return nullptr;
    }
}

void SARVANE_CDECL sarvane_free(SarvaneHandle* handle)
{
    // Deleting null does nothing, so a null handle is accepted; the 0 is only there to give the
    // lambda a result.
    guarded([&] {
        delete handle;
        return 0;
    });
}

int SARVANE_CDECL sarvane_set_orbit_type(SarvaneHandle* handle, int orbitType)
{
    if (handle == nullptr)
        return 0;
    return guarded([&] {
        handle->orbits.SetOrbitType(orbitType);
        // The helpers were copied with the old type; the next batch that needs them copies the
        // changed engine.
        handle->helpers.clear();
        return 1;
    });
}

int SARVANE_CDECL sarvane_set_orbit_path(SarvaneHandle* handle, const char* directory)
{
    if (handle == nullptr)
        return 0;
    return guarded([&] {
        handle->orbits.setOrbitPath(directory);
        handle->helpers.clear();
        // A directory that is too long gives 0, but only after it was handed on and the helpers
        // dropped: 0 does not mean that nothing changed. Null is accepted.
        return directory == nullptr || !directoryTooLong(directory) ? 1 : 0;
    });
}

int SARVANE_CDECL sarvane_set_threads(SarvaneHandle* handle, int threads)
{
    // The lower limit also keeps threads - 1 below from turning negative and becoming a huge
    // size_t.
    if (handle == nullptr || threads < 1 || threads > SARVANE_MAX_THREADS)
        return 0;
    return guarded([&] {
        handle->threads = threads;
        // The settings are unchanged, so helpers still of use are kept. The minimum only lets the
        // list shrink, since growing it would add null pointers: going from 4 threads to 2 cuts 3
        // helpers to 1, and going back leaves 1 until a batch needs more.
        handle->helpers.resize(std::min<std::size_t>(handle->helpers.size(), threads - 1));
        return 1;
    });
}

int SARVANE_CDECL sarvane_set_orbit_path_n(SarvaneHandle* handle, const char* directory, size_t length)
{
    // Null is allowed only with length 0, and then means the same as null in the form without a
    // length.
    if (handle == nullptr || (directory == nullptr && length != 0))
        return 0;
    if (directory == nullptr)
        return sarvane_set_orbit_path(handle, nullptr);
    // No buffer holds SIZE_MAX bytes, and one more would not fit a size_t. A
    // NUL would end the path that the file system sees there.
    if (length == SIZE_MAX || std::memchr(directory, '\0', length) != nullptr)
        return 0;
    // One byte more than the length, for the terminator, since the caller's text need not have
    // one.
    const std::unique_ptr<char[]> terminated(new (std::nothrow) char[length + 1]);
    if (!terminated)
        return 0;
    std::memcpy(terminated.get(), directory, length);
    terminated[length] = '\0';
    // The copy is freed on return, so the class must not keep this pointer. The length check and
    // the dropping of helpers happen in the called function.
    return sarvane_set_orbit_path(handle, terminated.get());
}

int SARVANE_CDECL sarvane_xsat3(SarvaneHandle* handle, int prn, int week, double seconds, double pos[3])
{
    if (!allGiven(handle, pos))
        return 0;
    // The class writes straight into the caller's array here, with no Answer between as in a
    // batch.
    return guarded([&] { return xsat3(handle->orbits, TimeQuery{prn, week, seconds}, pos); });
}

int SARVANE_CDECL sarvane_xsat7(SarvaneHandle* handle, int prn, int week, double seconds, double state[7])
{
    if (!allGiven(handle, state))
        return 0;
    return guarded([&] { return xsat7(handle->orbits, TimeQuery{prn, week, seconds}, state); });
}

int SARVANE_CDECL sarvane_xecf3(SarvaneHandle* handle, int prn, int week, double seconds, double pseudorange,
                                const double receiver[3], double* range, double* sinElevation, double pos[3])
{
    // The template argument is the wrapper above, not the class's method of that name.
    return reception<xecf3>(handle, prn, week, seconds, pseudorange, receiver, range, sinElevation, pos);
}

int SARVANE_CDECL sarvane_xecf7(SarvaneHandle* handle, int prn, int week, double seconds, double pseudorange,
                                const double receiver[3], double* range, double* sinElevation, double state[7])
{
    return reception<xecf7>(handle, prn, week, seconds, pseudorange, receiver, range, sinElevation, state);
}

int SARVANE_CDECL sarvane_xsat3_batch(SarvaneHandle* handle, int n, const int* prn, const int* week,
                                      const double* seconds, double* pos, int* status)
{
    // The width must match the call: pos holds 3 n values, query i from 3 i on.
    return satelliteBatch<3, xsat3>(handle, n, prn, week, seconds, pos, status);
}

int SARVANE_CDECL sarvane_xsat7_batch(SarvaneHandle* handle, int n, const int* prn, const int* week,
                                      const double* seconds, double* state, int* status)
{
    // Here state holds 7 n values, query i from 7 i on.
    return satelliteBatch<7, xsat7>(handle, n, prn, week, seconds, state, status);
}

int SARVANE_CDECL sarvane_xecf3_batch(SarvaneHandle* handle, int n, const int* prn, const int* week,
                                      const double* seconds, const double* pseudorange, const double* receiver,
                                      double* range, double* sinElevation, double* pos, int* status)
{
    return receptionBatch<3, xecf3>(handle, n, prn, week, seconds, pseudorange, receiver, range, sinElevation,
                                    pos, status);
}

int SARVANE_CDECL sarvane_xecf7_batch(SarvaneHandle* handle, int n, const int* prn, const int* week,
                                      const double* seconds, const double* pseudorange, const double* receiver,
                                      double* range, double* sinElevation, double* state, int* status)
{
    return receptionBatch<7, xecf7>(handle, n, prn, week, seconds, pseudorange, receiver, range, sinElevation,
                                    state, status);
}

int SARVANE_CDECL sarvane_state_batch(SarvaneHandle* handle, int n, const int* prn, const int* week,
                                      const double* seconds, double* state, double* relativity, int* status)
{
    // Relativity is left out of the check because null is a valid way to ask for none.
    if (n <= 0 || !allGiven(handle, prn, week, seconds, state, status))
        return 0;
    return guarded([&] {
        return answerBatch(*handle, n, StateBatch{{prn, week, seconds}, state, relativity, status});
    });
}

} // extern "C"
