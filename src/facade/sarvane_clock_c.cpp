// The C interface of the precise clocks, over the exported class.
#include "sarvane_clock_c.h"

#include <new>

#include "c_call.h"
#include "path_buffer.h"
#include "sarvane_clock.h"

// Serves precise satellite clock offsets to C callers, one at a time or as a batch answered in the
// order given. Both forms go through offset, which checks the week, asks the class and stores the
// reason in the handle. That copy is needed because bad arguments are found before the class is
// asked, when its own reason still belongs to an earlier query.
struct SarvaneClockHandle {
    SarvaneClock clocks;
    int reason = sarvaneClockAnswered; // of the last query, bad arguments included
};

namespace {

// Indexed by reason code, so the texts must stand in the order of the codes; the assertion below
// checks only their number.
constexpr const char* reasonTexts[] = {
    "answered",
    "not a satellite the clocks serve (system letter, number 1 to 99)",
    "time not finite",
    "no clock file for the day",
    "outside the span of the clock files",
    "clock file rejected",
    "satellite not in the clock file",
    "clock sample missing",
    "clock samples farther apart than the file's interval",
    "out of memory",
    "bad arguments (null pointer, or week outside 0 to 65535)",
    "the system's directory holds another system's files",
    "directory longer than the library takes",
};
static_assert(sizeof reasonTexts / sizeof reasonTexts[0] == sarvaneClockLongDirectory + 1,
              "one text per reason");

int offset(SarvaneClockHandle& h, char system, int number, int week, double seconds, double& out)
{
    Gps_Time t;
    if (!gpsTime(week, seconds, t)) {
        // The class is not asked, so out keeps its value.
        h.reason = sarvaneClockBadArguments;
        return 0;
    }
    const int answered = h.clocks.clock(system, number, t, out);
    h.reason = h.clocks.reason();
    return answered;
}

} // namespace

extern "C" {

const char* SARVANE_CDECL sarvane_clock_reason_text(int reason)
{
    // Codes outside the table, negative ones included, get a text too, never a null pointer.
    return reason >= 0 && reason <= sarvaneClockLongDirectory ? reasonTexts[reason] : "unknown reason";
}

SarvaneClockHandle* SARVANE_CDECL sarvane_clock_new(void) { return new (std::nothrow) SarvaneClockHandle(); }

void SARVANE_CDECL sarvane_clock_free(SarvaneClockHandle* handle) { delete handle; }

int SARVANE_CDECL sarvane_clock_set_orbit_path(SarvaneClockHandle* handle, const char* directory)
{
    if (handle == nullptr)
        return 0;
    handle->clocks.setOrbitPath(directory);
    // A directory that is too long gives 0 although it has already been handed on.
    return directory == nullptr || !directoryTooLong(directory);
}

int SARVANE_CDECL sarvane_clock_offset(SarvaneClockHandle* handle, char system, int number, int week,
                                       double seconds, double* out)
{
    if (handle == nullptr)
        return 0;
    // Unlike a null handle, this leaves somewhere to record the reason.
    if (out == nullptr) {
        handle->reason = sarvaneClockBadArguments;
        return 0;
    }
    return guarded([&] { return offset(*handle, system, number, week, seconds, *out); });
}

int SARVANE_CDECL sarvane_clock_reason(const SarvaneClockHandle* handle)
{
    return handle != nullptr ? handle->reason : sarvaneClockBadArguments;
}

int SARVANE_CDECL sarvane_clock_offset_batch(SarvaneClockHandle* handle, int n, const char* system,
                                             const int* number, const int* week, const double* seconds,
                                             double* out, int* status, int* reason)
{
    // Refused as a whole: the handle's reason and the output arrays stay as they were. The reason
    // array is optional.
    if (handle == nullptr || n <= 0 || system == nullptr || number == nullptr || week == nullptr ||
        seconds == nullptr || out == nullptr || status == nullptr)
        return 0;
    return guarded([&] {
        int answered = 0;
        for (int i = 0; i < n; ++i) {
            status[i] = offset(*handle, system[i], number[i], week[i], seconds[i], out[i]);
            answered += status[i];
            // The class's reason counts only if it was asked: for week 70000 after an answered
            // query it would still say answered.
            if (reason != nullptr)
                reason[i] =
                    status[i] == 1 || isGpsWeek(week[i]) ? handle->clocks.reason() : sarvaneClockBadArguments;
        }
        return answered;
    });
}

} // extern "C"
