/*
 * Maps between request times, file keys and file names. A request becomes a key, by the half-day
 * rule or by folding its time into the week, and formatEf18FileName turns the key into a name.
 * Parsing goes the other way and ends by calling that same formatter, so a change of name format
 * has to be made in both.
 */
#include "ef18_family.h"

#include <cmath>

#include "ef18_time.h"

Ef18Key ef18HalfDayKey(const Gps_Time& t)
{
    // At 7200 s of week 2000 this is -3600, so both floors below give -1: week 1999, day 6. The
    // hour test sees floor(82800 / 43200) = 1, which is odd, hence 12.
    const double before = t.seconds - ef18HalfDayLead;
    Ef18Key key;
    key.week = static_cast<std::uint16_t>(t.week + low16(std::floor(before * perWeek)));
    key.day = mod7(std::floor(before * perDay));
    // fmod keeps the sign of its argument, so an odd negative count gives -1; comparing with 0
    // covers both signs.
    key.hour = std::fmod(std::floor((t.seconds + ef18HalfDayHourShift) * perHalfDay), 2.0) != 0.0 ? 12 : 0;
    return key;
}

bool ef18FileForRequest(int orbitType, const Gps_Time& t, Ef18FileChoice& choice)
{
    if (!std::isfinite(t.seconds))
        return false;
    const Ef18Family& family = ef18Family(orbitType);
    Ef18Key key;
    if (family.span == Ef18Span::halfDay) {
        // The span of a request is looked up with t as given.
        key = ef18HalfDayKey(t);
    } else {
        Gps_Time folded;
        int day = 0;
        normalizeWeekTime(t, folded, day);
        key.week = folded.week;
        key.day = family.span == Ef18Span::day ? day : 0;
    }
    choice.key = key;
    formatEf18FileName(choice.name, orbitType, key);
    return true;
}

namespace {

bool allDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == s.npos; }

} // namespace

bool parseEf18FileName(std::string_view name, int orbitType, Ef18Key& key)
{
    const Ef18Family& family = ef18Family(orbitType);
    const std::string_view extension = family.extension;
    // "ecf", at least four digits, the extension.
    if (name.size() < 3 + 4 + extension.size() || name.substr(0, 3) != "ecf" ||
        name.substr(name.size() - extension.size()) != extension)
        return false;
    std::string_view digits = name.substr(3, name.size() - 3 - extension.size());
    int hour = 0;
    if (family.span == Ef18Span::halfDay) {
        const std::size_t bar = digits.find('_');
        // For "19996_12" bar is 5 and the size 8: the difference of 3 is the '_' and exactly two
        // digits.
        if (bar == digits.npos || digits.size() - bar != 3 || !allDigits(digits.substr(bar + 1)))
            return false;
        hour = 10 * (digits[bar + 1] - '0') + (digits[bar + 2] - '0');
        digits = digits.substr(0, bar);
    }
    // Six digits hold a 5-digit week and a day; the limit also keeps the week sum below within
    // int.
    if (!allDigits(digits) || digits.size() > 6)
        return false;
    int day = 0;
    if (family.span != Ef18Span::week) {
        day = digits.back() - '0';
        digits.remove_suffix(1);
        if (digits.empty())
            return false;
    }
    int week = 0;
    for (const char c : digits)
        week = 10 * week + (c - '0');
    if (!isGpsWeek(week) || day > 6 || (hour != 0 && hour != 12))
        return false;
    const Ef18Key parsed{static_cast<std::uint16_t>(week), day, hour};
    // Only the name formed for that key: no other count of digits, no
    // leading zeros beyond four digits of week.
    char formed[ef18FileNameCapacity];
    // "ecf012345.orb" gives week 1234 and day 5, which form "ecf12345.orb", so it is refused.
    if (name != formatEf18FileName(formed, orbitType, parsed))
        return false;
    key = parsed;
    return true;
}

int ef18OrbitTypeOfName(std::string_view name)
{
    Ef18Key key;
    for (const Ef18Family& family : ef18Families)
        if (parseEf18FileName(name, family.orbitType, key))
            return family.orbitType;
    return -1;
}
