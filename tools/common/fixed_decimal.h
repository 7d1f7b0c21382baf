#ifndef SARVANE_FIXED_DECIMAL_H
#define SARVANE_FIXED_DECIMAL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gps_time.h"

// A number as written in a fixed-format text field: mantissa / 10^decimals.
// Kept exact, so that unit conversions round once, from the digits.
struct FixedDecimal {
    std::int64_t mantissa = 0;
    int decimals = 0;
};

// Parses "[spaces][sign]digits[.digits][spaces]" (digits on at least one
// side of the point, at most 18 in all). False for anything else, also for
// an empty or blank field.
bool parseFixedDecimal(std::string_view field, FixedDecimal& out);

// The field without its leading and trailing spaces.
std::string_view trimField(std::string_view field);
// Whether the field holds nothing but spaces.
bool isBlank(std::string_view field);

// Columns first to last (from 1, inclusive) of a line; shorter or empty
// where the line ends early.
std::string_view columns(const std::string& line, std::size_t first, std::size_t last);
// A whole number of at most 1e9 in magnitude, as parseFixedDecimal reads it
// without decimals.
bool parseInteger(std::string_view field, long& out);
// The field in single quotes, for messages.
std::string quoted(std::string_view field);

// An epoch written as year, month, day, hour and minute in whole-number
// fields and the second with up to eight decimals, at the columns
// at[0..5] (first and last, from 1) of a line; false, with c unchanged
// or partly set, where a field is no number or they form no date that
// isValidCalendar accepts.
bool parseEpochFields(const std::string& line, const std::size_t (&at)[6][2], CalendarTime& c);

// round(x * factor * 10^power) to the nearest integer, halves away from
// zero, computed exactly. False when the result does not fit 64 bits.
// factor is 1 to 9, power 0 to 18.
bool scaleAndRound(const FixedDecimal& x, int factor, int power, std::int64_t& out);

// The double nearest to x * 10^power (one rounding, from the digits).
double nearestDouble(std::string_view field, int power);

// `value` with `decimals` decimals, as printf's "%.*f" writes it, whole
// however many digits it has.
std::string formatFixed(double value, int decimals);

#endif
