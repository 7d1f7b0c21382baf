// The flat C interface over the exported class.
#include "sarvane_c.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "c_call.h"
#include "sarvane.h"
#include "satellite_state.h"
#include "week_seconds.h"

struct SarvaneHandle {
    explicit SarvaneHandle(int orbitType) : orbits(orbitType) {}
    Sarvane orbits;
};

namespace {

int xsat3(Sarvane& orbits, int prn, int week, double seconds, double* pos)
{
    Gps_Time t;
    return gpsTime(week, seconds, t) ? orbits.xsat3(prn, t, pos) : 0;
}

int xsat7(Sarvane& orbits, int prn, int week, double seconds, double* state)
{
    Gps_Time t;
    return gpsTime(week, seconds, t) ? orbits.xsat7(prn, t, state) : 0;
}

int xecf3(Sarvane& orbits, int prn, int week, double seconds, double pseudorange, const double* receiver,
          double* range, double* sinElevation, double* pos)
{
    Gps_Time t;
    if (!gpsTime(week, seconds, t))
        return 0;
    return orbits.xecf3(pseudorange, receiver, prn, t, *range, *sinElevation, pos);
}

int xecf7(Sarvane& orbits, int prn, int week, double seconds, double pseudorange, const double* receiver,
          double* range, double* sinElevation, double* state)
{
    Gps_Time t;
    if (!gpsTime(week, seconds, t))
        return 0;
    return orbits.xecf7(pseudorange, receiver, prn, t, *range, *sinElevation, state);
}

// The state bits of one query (0 for a week outside 0 to 65535).
int stateBits(Sarvane& orbits, int prn, int week, double seconds, double* state, double* relativity)
{
    Gps_Time t;
    return gpsTime(week, seconds, t) ? satelliteState(orbits, prn, t, state, relativity) : 0;
}

// Index i of a batch as an array offset, where 3 i and 7 i cannot overflow.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The instant of a batch query in seconds from week 0, the key of a batch's
// time order, formed in double so that no week overflows.
double requestTime(const int* week, const double* seconds, int i)
{
    return week[i] * secondsPerWeek + seconds[i];
}

// Whether time a comes before time b, with a time that is not a number
// after every other.
bool earlier(double a, double b) { return std::isnan(b) ? !std::isnan(a) : a < b; }

bool timesNeverDecrease(int n, const int* week, const double* seconds)
{
    double previous = requestTime(week, seconds, 0);
    for (int i = 1; i < n; ++i) {
        const double t = requestTime(week, seconds, i);
        if (earlier(t, previous))
            return false;
        previous = t;
    }
    return true;
}

// The bits of a time turned into an unsigned integer that orders as
// `earlier` does: the two zeros alike, and every NaN after all else.
std::uint64_t timeKey(double t)
{
    if (std::isnan(t))
        return ~std::uint64_t{0};
    if (t == 0)
        t = 0.0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &t, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | std::uint64_t{1} << 63;
}

// A batch query's place in time order: by time, then PRN (biased so that
// it orders as unsigned), then position in the batch.
struct TimeOrdered {
    std::uint64_t time;
    std::uint32_t prn;
    std::int32_t index;
};

// Digit d (8 bits) of the sort key: the PRN's four, then the time's eight,
// least significant first.
constexpr int keyDigits = 12;
unsigned digit(const TimeOrdered& q, int d)
{
    return static_cast<unsigned>(d < 4 ? q.prn >> (8 * d) : q.time >> (8 * (d - 4))) & 0xFF;
}

// Sorts the n entries of `a` (in batch order) into time order by a stable
// radix sort, one pass a digit, passing over digits that all entries share;
// `spare` holds n entries more. Returns whichever of the two holds the order.
TimeOrdered* sortByTime(TimeOrdered* a, TimeOrdered* spare, int n)
{
    std::uint32_t count[keyDigits][256] = {};
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < keyDigits; ++d)
            ++count[d][digit(a[i], d)];
    for (int d = 0; d < keyDigits; ++d) {
        if (count[d][digit(a[0], d)] == static_cast<std::uint32_t>(n))
            continue;
        std::uint32_t next[256];
        std::uint32_t sum = 0;
        for (int v = 0; v < 256; ++v) {
            next[v] = sum;
            sum += count[d][v];
        }
        for (int i = 0; i < n; ++i)
            spare[next[digit(a[i], d)]++] = a[i];
        std::swap(a, spare);
    }
    return a;
}

struct ReleaseOrder {
    void operator()(TimeOrdered* order) const { ::operator delete(order); }
};
using OrderBlock = std::unique_ptr<TimeOrdered[], ReleaseOrder>;

// The batch's time order, in a block of 2 n entries whose first or second
// half holds it (set in `sorted`); null when the block cannot be had.
OrderBlock timeOrder(int n, const int* prn, const int* week, const double* seconds, const TimeOrdered*& sorted)
{
    if (static_cast<std::size_t>(n) > static_cast<std::size_t>(PTRDIFF_MAX) / (2 * sizeof(TimeOrdered)))
        return nullptr;
    OrderBlock order(static_cast<TimeOrdered*>(::operator new(2 * sizeof(TimeOrdered) * at(n), std::nothrow)));
    if (order == nullptr)
        return nullptr;
    for (int i = 0; i < n; ++i)
        order[i] = TimeOrdered{timeKey(requestTime(week, seconds, i)),
                               static_cast<std::uint32_t>(prn[i]) ^ 0x80000000u, i};
    sorted = sortByTime(order.get(), order.get() + n, n);
    return order;
}

// Answers the n queries of a batch through answer(i), which writes the
// results and status of query i and returns that status, in time order,
// so that the windows and file slots meet the times in the order they
// serve best; a batch already in that order, or whose order cannot be
// allocated, is answered as given. Returns the sum of the statuses.
template <typename Answer>
int answerInTimeOrder(int n, const int* prn, const int* week, const double* seconds, Answer answer)
{
    int answered = 0;
    const TimeOrdered* sorted = nullptr;
    const OrderBlock order =
        timesNeverDecrease(n, week, seconds) ? nullptr : timeOrder(n, prn, week, seconds, sorted);
    for (int k = 0; k < n; ++k)
        answered += answer(order != nullptr ? sorted[k].index : k);
    return answered;
}

bool allGiven() { return true; }
template <typename P, typename... Rest> bool allGiven(const P* p, const Rest*... rest)
{
    return p != nullptr && allGiven(rest...);
}

} // namespace

extern "C" {

SarvaneHandle* SARVANE_CDECL sarvane_new(int orbitType)
{
    try {
        return new (std::nothrow) SarvaneHandle(orbitType);
    } catch (...) {
        return nullptr;
    }
}

void SARVANE_CDECL sarvane_free(SarvaneHandle* handle)
{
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
        return 1;
    });
}

int SARVANE_CDECL sarvane_set_orbit_path(SarvaneHandle* handle, const char* directory)
{
    if (handle == nullptr)
        return 0;
    return guarded([&] {
        handle->orbits.setOrbitPath(directory);
        return 1;
    });
}

int SARVANE_CDECL sarvane_xsat3(SarvaneHandle* handle, int prn, int week, double seconds, double pos[3])
{
    if (!allGiven(handle, pos))
        return 0;
    return guarded([&] { return xsat3(handle->orbits, prn, week, seconds, pos); });
}

int SARVANE_CDECL sarvane_xsat7(SarvaneHandle* handle, int prn, int week, double seconds, double state[7])
{
    if (!allGiven(handle, state))
        return 0;
    return guarded([&] { return xsat7(handle->orbits, prn, week, seconds, state); });
}

int SARVANE_CDECL sarvane_xecf3(SarvaneHandle* handle, int prn, int week, double seconds, double pseudorange,
                                const double receiver[3], double* range, double* sinElevation, double pos[3])
{
    if (!allGiven(handle, receiver, range, sinElevation, pos))
        return 0;
    return guarded([&] {
        return xecf3(handle->orbits, prn, week, seconds, pseudorange, receiver, range, sinElevation, pos);
    });
}

int SARVANE_CDECL sarvane_xecf7(SarvaneHandle* handle, int prn, int week, double seconds, double pseudorange,
                                const double receiver[3], double* range, double* sinElevation, double state[7])
{
    if (!allGiven(handle, receiver, range, sinElevation, state))
        return 0;
    return guarded([&] {
        return xecf7(handle->orbits, prn, week, seconds, pseudorange, receiver, range, sinElevation, state);
    });
}

int SARVANE_CDECL sarvane_xsat3_batch(SarvaneHandle* handle, int n, const int* prn, const int* week,
                                      const double* seconds, double* pos, int* status)
{
    if (n <= 0 || !allGiven(handle, prn, week, seconds, pos, status))
        return 0;
    return guarded([&] {
        return answerInTimeOrder(n, prn, week, seconds, [&](int i) {
            return status[i] = xsat3(handle->orbits, prn[i], week[i], seconds[i], pos + 3 * at(i));
        });
    });
}

int SARVANE_CDECL sarvane_xsat7_batch(SarvaneHandle* handle, int n, const int* prn, const int* week,
                                      const double* seconds, double* state, int* status)
{
    if (n <= 0 || !allGiven(handle, prn, week, seconds, state, status))
        return 0;
    return guarded([&] {
        return answerInTimeOrder(n, prn, week, seconds, [&](int i) {
            return status[i] = xsat7(handle->orbits, prn[i], week[i], seconds[i], state + 7 * at(i));
        });
    });
}

int SARVANE_CDECL sarvane_xecf3_batch(SarvaneHandle* handle, int n, const int* prn, const int* week,
                                      const double* seconds, const double* pseudorange, const double* receiver,
                                      double* range, double* sinElevation, double* pos, int* status)
{
    if (n <= 0 ||
        !allGiven(handle, prn, week, seconds, pseudorange, receiver, range, sinElevation, pos, status))
        return 0;
    return guarded([&] {
        return answerInTimeOrder(n, prn, week, seconds, [&](int i) {
            return status[i] = xecf3(handle->orbits, prn[i], week[i], seconds[i], pseudorange[i],
                                     receiver + 3 * at(i), range + i, sinElevation + i, pos + 3 * at(i));
        });
    });
}

int SARVANE_CDECL sarvane_xecf7_batch(SarvaneHandle* handle, int n, const int* prn, const int* week,
                                      const double* seconds, const double* pseudorange, const double* receiver,
                                      double* range, double* sinElevation, double* state, int* status)
{
    if (n <= 0 ||
        !allGiven(handle, prn, week, seconds, pseudorange, receiver, range, sinElevation, state, status))
        return 0;
    return guarded([&] {
        return answerInTimeOrder(n, prn, week, seconds, [&](int i) {
            return status[i] = xecf7(handle->orbits, prn[i], week[i], seconds[i], pseudorange[i],
                                     receiver + 3 * at(i), range + i, sinElevation + i, state + 7 * at(i));
        });
    });
}

int SARVANE_CDECL sarvane_state_batch(SarvaneHandle* handle, int n, const int* prn, const int* week,
                                      const double* seconds, double* state, double* relativity, int* status)
{
    if (n <= 0 || !allGiven(handle, prn, week, seconds, state, status))
        return 0;
    constexpr int motion = SARVANE_STATE_POSITION | SARVANE_STATE_VELOCITY;
    return guarded([&] {
        return answerInTimeOrder(n, prn, week, seconds, [&](int i) {
            status[i] = stateBits(handle->orbits, prn[i], week[i], seconds[i], state + 7 * at(i),
                                relativity != nullptr ? relativity + i : nullptr);
            return (status[i] & motion) == motion ? 1 : 0;
        });
    });
}

} // extern "C"
