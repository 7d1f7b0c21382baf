#include "ef18_family.h"

#include <cmath>

#include "ef18_time.h"

Ef18Key ef18HalfDayKey(const Gps_Time& t)
{
    const double before = t.seconds - ef18HalfDayLead;
    Ef18Key key;
    key.week = static_cast<std::uint16_t>(t.week + low16(std::floor(before * perWeek)));
    key.day = mod7(std::floor(before * perDay));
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
    formatEf18FileName(choice.name, orbitType, key.week, key.day, key.hour);
    return true;
}
