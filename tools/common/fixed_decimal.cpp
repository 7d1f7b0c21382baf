/*
 * Reads numbers, dates and text columns from fixed-width lines and writes doubles back as
 * decimals. parseFixedDecimal is the base: it keeps the digits as an integer and a count of
 * decimals, which parseInteger limits to whole numbers and scaleAndRound turns into scaled
 * integers. parseEpochFields combines these with columns() and leaves the final range check to
 * isValidCalendar. nearestDouble goes another way, handing the digits to strtod.
 */
#include "fixed_decimal.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Any 18-digit number, and 10^18 itself, fits in a signed 64-bit integer; 10^19 does not.
constexpr int maxDigits = 18;
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

std::int64_t powerOfTen(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

std::string_view trimField(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

bool isBlank(std::string_view field) { return trimField(field).empty(); }

bool parseFixedDecimal(std::string_view field, FixedDecimal& out)
{
    std::string_view s = trimField(field);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::int64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (const char c : s) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        // A second point ends up here and is refused. Leading zeros count towards the 18 digits
        // too.
        if (c < '0' || c > '9' || ++digits > maxDigits)
            return false;
        mantissa = mantissa * 10 + (c - '0');
        if (point)
            ++decimals;
    }
    if (digits == 0)
        return false;
    out.mantissa = negative ? -mantissa : mantissa;
    out.decimals = decimals;
    return true;
}

bool scaleAndRound(const FixedDecimal& x, int factor, int power, std::int64_t& out)
{
    const std::int64_t magnitude = x.mantissa < 0 ? -x.mantissa : x.mantissa;
    // Dividing the limit tests the product before it is formed, as signed overflow would be
    // undefined.
    if (magnitude > int64Max / factor)
        return false;
    std::int64_t n = magnitude * factor;
    const int shift = power - x.decimals;
    if (shift >= 0) {
        if (n == 0) {
            out = 0;
            return true;
        }
        // The shift is tested first, so that powerOfTen never gets an exponent whose result
        // overflows.
        if (shift > maxDigits || n > int64Max / powerOfTen(shift))
            return false;
        n *= powerOfTen(shift);
    } else {
        const std::int64_t divisor = powerOfTen(-shift); // -shift <= 18
        const std::int64_t remainder = n % divisor;
        n /= divisor;
        // Comparing with divisor - remainder avoids doubling the remainder. For 1.25 with factor 1
        // and power 1, 125 / 10 gives 12 remainder 5, so n becomes 13; -1.25 gives -13.
        if (remainder >= divisor - remainder)
            ++n; // half or more: away from zero
    }
    out = x.mantissa < 0 ? -n : n;
    return true;
}

double nearestDouble(std::string_view field, int power)
{
    const std::string_view s = trimField(field);
    char text[64];
    // The power is appended as an exponent, so "12.5" with power 3 becomes "12.5e3". The precision
    // bounds the copy because a string_view need not end in a null.
    std::snprintf(text, sizeof text, "%.*se%d", static_cast<int>(s.size() < 40 ? s.size() : 40), s.data(),
                  power);
    return std::strtod(text, nullptr);
}

std::string_view columns(const std::string& line, std::size_t first, std::size_t last)
{
    if (line.size() < first)
        return {};
    return std::string_view(line).substr(first - 1, last - first + 1);
}

bool parseInteger(std::string_view field, long& out)
{
    FixedDecimal d;
    // "5." passes, since a point with nothing after it leaves decimals at 0.
    if (!parseFixedDecimal(field, d) || d.decimals != 0 || d.mantissa > 1000000000 || d.mantissa < -1000000000)
        return false;
    out = static_cast<long>(d.mantissa);
    return true;
}

std::string quoted(std::string_view field) { return "'" + std::string(field) + "'"; }

bool parseEpochFields(const std::string& line, const std::size_t (&at)[6][2], CalendarTime& c)
{
    long field[5] = {0, 0, 0, 0, 0};
    for (int k = 0; k < 5; ++k)
        if (!parseInteger(columns(line, at[k][0], at[k][1]), field[k]))
            return false;
    FixedDecimal second;
    // Power 8 turns seconds into ticks. Further decimals are rounded, so 59.999999999 becomes 60
    // s, which isValidCalendar then refuses.
    if (!parseFixedDecimal(columns(line, at[5][0], at[5][1]), second) ||
        !scaleAndRound(second, 1, 8, c.secondTicks))
        return false;
    c.year = static_cast<int>(field[0]);
    c.month = static_cast<int>(field[1]);
    c.day = static_cast<int>(field[2]);
    c.hour = static_cast<int>(field[3]);
    c.minute = static_cast<int>(field[4]);
    return isValidCalendar(c);
}

std::string formatFixed(double value, int decimals)
{
    // As long as the value needs: a double of 1e308 has 309 digits before
    // the point, which a fixed buffer would cut off.
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    if (length <= 0)
        return {};
    // The extra character holds the terminator that snprintf writes; the resize below drops it.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    text.resize(static_cast<std::size_t>(length));
    return text;
}
