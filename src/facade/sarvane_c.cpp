// The flat C interface over the exported class.
#include "sarvane_c.h"

#include <cstddef>
#include <cstdint>
#include <new>

#include "sarvane.h"

struct SarvaneHandle {
    explicit SarvaneHandle(int orbitType) : orbits(orbitType) {}
    Sarvane orbits;
};

namespace {

// The time of a query; false for a week that the 16-bit field cannot hold,
// which would otherwise be taken modulo 65536 and answer for another week.
bool gpsTime(int week, double seconds, Gps_Time& t)
{
    if (week < 0 || week > 65535)
        return false;
    t.seconds = seconds;
    t.week = static_cast<std::uint16_t>(week);
    return true;
}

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

// Runs `call` and gives its result, or 0 for an exception, which must not
// cross into a C caller.
template <typename Call>
int guarded(Call call) noexcept
{
    try {
        return call();
    } catch (...) {
        return 0;
    }
}

// Index i of a batch as an array offset, where 3 i and 7 i cannot overflow.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

bool allGiven() { return true; }
template <typename P, typename... Rest>
bool allGiven(const P* p, const Rest*... rest)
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
        int answered = 0;
        for (int i = 0; i < n; ++i)
            answered += status[i] = xsat3(handle->orbits, prn[i], week[i], seconds[i], pos + 3 * at(i));
        return answered;
    });
}

int SARVANE_CDECL sarvane_xsat7_batch(SarvaneHandle* handle, int n, const int* prn, const int* week,
                                      const double* seconds, double* state, int* status)
{
    if (n <= 0 || !allGiven(handle, prn, week, seconds, state, status))
        return 0;
    return guarded([&] {
        int answered = 0;
        for (int i = 0; i < n; ++i)
            answered += status[i] = xsat7(handle->orbits, prn[i], week[i], seconds[i], state + 7 * at(i));
        return answered;
    });
}

int SARVANE_CDECL sarvane_xecf3_batch(SarvaneHandle* handle, int n, const int* prn, const int* week,
                                      const double* seconds, const double* pseudorange, const double* receiver,
                                      double* range, double* sinElevation, double* pos, int* status)
{
    if (n <= 0 || !allGiven(handle, prn, week, seconds, pseudorange, receiver, range, sinElevation, pos, status))
        return 0;
    return guarded([&] {
        int answered = 0;
        for (int i = 0; i < n; ++i)
            answered += status[i] = xecf3(handle->orbits, prn[i], week[i], seconds[i], pseudorange[i],
                                          receiver + 3 * at(i), range + i, sinElevation + i, pos + 3 * at(i));
        return answered;
    });
}

int SARVANE_CDECL sarvane_xecf7_batch(SarvaneHandle* handle, int n, const int* prn, const int* week,
                                      const double* seconds, const double* pseudorange, const double* receiver,
                                      double* range, double* sinElevation, double* state, int* status)
{
    if (n <= 0 || !allGiven(handle, prn, week, seconds, pseudorange, receiver, range, sinElevation, state, status))
        return 0;
    return guarded([&] {
        int answered = 0;
        for (int i = 0; i < n; ++i)
            answered += status[i] = xecf7(handle->orbits, prn[i], week[i], seconds[i], pseudorange[i],
                                          receiver + 3 * at(i), range + i, sinElevation + i, state + 7 * at(i));
        return answered;
    });
}

} // extern "C"
