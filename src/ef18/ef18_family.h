#ifndef SARVANE_EF18_FAMILY_H
#define SARVANE_EF18_FAMILY_H

#include <cstdint>
#include <string_view>

#include "ef18_file_name.h"
#include "ef18_key.h"
#include "week_seconds.h"

struct Gps_Time;

// The orbit types a host sets, one per family of EF18 files. Any value
// other than 1 to 4 is read as 0.
enum Ef18OrbitType : int {
    ef18WeeklyOrbitType = 0,    // ecfWWWW.eph
    ef18WeeklyPrcOrbitType = 1, // ecfWWWW.prc
    ef18DailyOrbitType = 2,     // ecfWWWWD.orb
    ef18HalfDayOrbitType = 3,   // ecfWWWWD_HH.orb
    ef18WideOrbitType = 4,      // ecfWWWWD.ore, the only wide encoding
};
constexpr int ef18OrbitTypeCount = 5;

// What one file of a family covers, which is also what its key holds: the
// GPS week; the week and the day (0 to 6); the week, day and hour (0 or 12).
enum class Ef18Span { week, day, halfDay };

// How samples are stored: compact (integer units of 0.05 m) or wide
// (float64 metres).
enum class Ef18Encoding { compact, wide };

// One family of EF18 files.
struct Ef18Family {
    int orbitType;
    Ef18Span span;
    Ef18Encoding encoding;
    const char* extension;   // ".eph"
    const char* namePattern; // "ecfWWWW.eph": W the week, D the day, HH the hour
    const char* description; // "weekly .eph files, compact encoding"
};

inline constexpr Ef18Family ef18Families[ef18OrbitTypeCount] = {
    {ef18WeeklyOrbitType, Ef18Span::week, Ef18Encoding::compact, ".eph", "ecfWWWW.eph",
     "weekly .eph files, compact encoding"},
    {ef18WeeklyPrcOrbitType, Ef18Span::week, Ef18Encoding::compact, ".prc", "ecfWWWW.prc",
     "weekly .prc files, compact encoding"},
    {ef18DailyOrbitType, Ef18Span::day, Ef18Encoding::compact, ".orb", "ecfWWWWD.orb",
     "daily .orb files, compact encoding"},
    {ef18HalfDayOrbitType, Ef18Span::halfDay, Ef18Encoding::compact, ".orb", "ecfWWWWD_HH.orb",
     "half-day .orb files, compact encoding"},
    {ef18WideOrbitType, Ef18Span::day, Ef18Encoding::wide, ".ore", "ecfWWWWD.ore",
     "daily .ore files, wide encoding"},
};

// The family of an orbit type; that of type 0 for any value outside 1 to 4.
constexpr const Ef18Family& ef18Family(int orbitType)
{
    return orbitType >= 0 && orbitType < ef18OrbitTypeCount ? ef18Families[orbitType] : ef18Families[0];
}

// ef18Family indexes the table by orbit type.
constexpr bool ef18FamiliesInTypeOrder()
{
    for (int i = 0; i < ef18OrbitTypeCount; ++i)
        if (ef18Families[i].orbitType != i)
            return false;
    return true;
}
static_assert(ef18FamiliesInTypeOrder(), "one family per orbit type, in order");

// The week for which a file is opened to load it without the week test
// (the inspector opens a file so when its name gives no week).
constexpr std::uint16_t ef18AnyWeek = maxGpsWeek;

// The loader's week test: whether a file of `family` whose header holds
// headerWeek may be loaded as the file of `week`. Half-day and wide files
// are not tested, nor any file opened for ef18AnyWeek.
constexpr bool ef18WeekAccepted(const Ef18Family& family, std::uint16_t headerWeek, std::uint16_t week)
{
    return family.span == Ef18Span::halfDay || family.encoding == Ef18Encoding::wide || week == ef18AnyWeek ||
           headerWeek == week;
}

// Whether two keys name the same file of a family: they agree in the
// parts it keys by.
constexpr bool ef18SameFile(const Ef18Family& family, const Ef18Key& a, const Ef18Key& b)
{
    return a.week == b.week && (family.span == Ef18Span::week || a.day == b.day) &&
           (family.span != Ef18Span::halfDay || a.hour == b.hour);
}

// Half-day files (orbit type 3). A request at t is answered from the file
// whose key is that of t - 3 h: the file of day d and hour h, nominally
// starting at d 00:00 + h, is the one asked for from 3 h after its start
// to 3 h after its end.
constexpr double ef18HalfDayLead = 3 * 3600.0;
static_assert(ef18HalfDayLead == 10800.0, "3 h");
// The hour of the key is 12 when floor((t + ef18HalfDayHourShift) / 43200)
// is odd, t in seconds of its week: t - 3 h plus one day, whose two
// half-days leave the parity as it is.
constexpr double ef18HalfDayHourShift = 24 * 3600.0 - ef18HalfDayLead;
static_assert(ef18HalfDayHourShift == 75600.0, "21 h");

// The key of the half-day file for a request at t, as the file choice forms
// it: week and day of t - 3 h, the hour as above. t's seconds need not lie
// within the week.
Ef18Key ef18HalfDayKey(const Gps_Time& t);

// The file that the library looks for first to answer a request at t: the
// key that the source derives from t (its seconds folded into the week, or
// the half-day rule), and that key's file name.
struct Ef18FileChoice {
    Ef18Key key;
    char name[ef18FileNameCapacity] = {};
};

// False, with nothing written, when t's seconds are not finite.
bool ef18FileForRequest(int orbitType, const Gps_Time& t, Ef18FileChoice& choice);

// The inverse of formatEf18FileName: true, with `key` set, when `name`
// (without directory) is the name formed for `orbitType` from some week
// (0 to maxGpsWeek), day (0 to 6) and hour (0 or 12); false, with nothing
// written, for any other name.
bool parseEf18FileName(std::string_view name, int orbitType, Ef18Key& key);

// The orbit type whose family forms `name` (without directory), or -1 for
// none. A name is that of one family at most: a half-day name holds the
// '_' that a daily ".orb" name lacks, and the other extensions differ.
int ef18OrbitTypeOfName(std::string_view name);

#endif
