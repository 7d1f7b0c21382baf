#include "gps_times.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "query_rules.h"

namespace {

__extension__ typedef __int128 Int128;

constexpr std::int64_t nanosecondsPerSecond = 1000000000;
constexpr std::int64_t secondsPerWeek = 7 * 86400;

// The integer nearest to value × 10^9 (ties to even), computed exactly:
// value is m × 2^e with an integer m of at most 53 bits, so m × 10^9 fits
// in 128 bits and only the final shift rounds. |value| < 2^40.
Int128 nearestNanoseconds(double value)
{
    if (value == 0.0)
        return 0;
    int e = 0;
    const double fraction = std::frexp(std::fabs(value), &e); // [0.5, 1)
    const auto mantissa = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - e; // value = mantissa × 2^-shift
    Int128 scaled = static_cast<Int128>(mantissa) * nanosecondsPerSecond;
    Int128 result;
    if (shift <= 0) {
        result = scaled << -shift;
    } else if (shift >= 100) {
        result = 0; // below 2^-46 ns
    } else {
        const Int128 whole = scaled >> shift;
        const Int128 rest = scaled - (whole << shift);
        const Int128 half = static_cast<Int128>(1) << (shift - 1);
        result = whole + ((rest > half || (rest == half && (whole & 1) != 0)) ? 1 : 0);
    }
    return value < 0.0 ? -result : result;
}

// Nanoseconds since the GPS epoch of week and seconds of the week, each the
// nearest to the exact instant; ValueError where the seconds are not finite
// or the instant is outside what int64 nanoseconds hold.
py::array_t<std::int64_t> gpsNanoseconds(const py::array_t<std::int64_t, py::array::c_style>& week,
                                         const py::array_t<double, py::array::c_style>& seconds)
{
    if (week.ndim() != 1 || seconds.ndim() != 1 || week.shape(0) != seconds.shape(0))
        throw py::value_error("week and seconds must be flat arrays of one length");
    const py::ssize_t n = week.shape(0);
    py::array_t<std::int64_t> out(n);
    const std::int64_t* w = week.data();
    const double* s = seconds.data();
    std::int64_t* ns = out.mutable_data();
    for (py::ssize_t i = 0; i < n; ++i) {
        if (!std::isfinite(s[i]))
            throw py::value_error("seconds of the week at index " + std::to_string(i) + " are not finite");
        const bool representable = std::fabs(s[i]) < 1e10 && w[i] > -(1LL << 40) && w[i] < (1LL << 40);
        const Int128 total = representable ? static_cast<Int128>(w[i]) * secondsPerWeek * nanosecondsPerSecond +
                                                 nearestNanoseconds(s[i])
                                           : 0;
        if (!representable || total > INT64_MAX || total <= INT64_MIN)
            throw py::value_error("the time at index " + std::to_string(i) +
                                  " is outside what 64-bit nanoseconds can hold");
        ns[i] = static_cast<std::int64_t>(total);
    }
    return out;
}

py::array_t<std::int64_t> leapSeconds(const py::array_t<std::int64_t, py::array::c_style>& utc)
{
    const py::ssize_t n = utc.size();
    py::array_t<std::int64_t> out(n);
    for (py::ssize_t i = 0; i < n; ++i) {
        int seconds = 0;
        if (!gpsMinusUtc(utc.data()[i], seconds))
            throw py::value_error("the UTC time at index " + std::to_string(i) + " is before 1980-01-06");
        out.mutable_data()[i] = seconds;
    }
    return out;
}

} // namespace

void defineGpsTimes(py::module_& m)
{
    m.def("gps_nanoseconds", &gpsNanoseconds, py::arg("week"), py::arg("seconds"));
    m.def("leap_seconds", &leapSeconds, py::arg("utc_nanoseconds"));
}
