/*
 * Builds a file name from a key in the layout that the family's span selects. parseEf18FileName
 * compares names with this output, so a change here also changes which names are recognised.
 */
#include "ef18_file_name.h"

#include <cstdint>
#include <cstdio>

#include "ef18_family.h"

const char* formatEf18FileName(char (&name)[ef18FileNameCapacity], int orbitType, const Ef18Key& key)
{
    const Ef18Family& family = ef18Family(orbitType);
    const unsigned week16 = key.week;
    switch (family.span) {
    case Ef18Span::week:
        // %4.4u pads week 7 to 0007 and prints a 5-digit week in full.
        std::snprintf(name, sizeof name, "ecf%4.4u%s", week16, family.extension);
        break;
    case Ef18Span::day:
        std::snprintf(name, sizeof name, "ecf%4.4u%d%s", week16, key.day, family.extension);
        break;
    case Ef18Span::halfDay:
        std::snprintf(name, sizeof name, "ecf%4.4u%d_%02d%s", week16, key.day, key.hour, family.extension);
        break;
    }
    return name;
}
