#include "ef18_file_name.h"

#include <cstdint>
#include <cstdio>

#include "ef18_family.h"

const char* formatEf18FileName(char (&name)[ef18FileNameCapacity], int orbitType, int week, int day, int hour)
{
    const Ef18Family& family = ef18Family(orbitType);
    const unsigned week16 = static_cast<std::uint16_t>(week);
    switch (family.span) {
    case Ef18Span::week:
        std::snprintf(name, sizeof name, "ecf%4.4u%s", week16, family.extension);
        break;
    case Ef18Span::day:
        std::snprintf(name, sizeof name, "ecf%4.4u%d%s", week16, day, family.extension);
        break;
    case Ef18Span::halfDay:
        std::snprintf(name, sizeof name, "ecf%4.4u%d_%02d%s", week16, day, hour, family.extension);
        break;
    }
    return name;
}
