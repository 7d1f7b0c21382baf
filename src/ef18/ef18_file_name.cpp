#include "ef18_file_name.h"

#include <cstdint>
#include <cstdio>

const char* formatEf18FileName(char (&name)[ef18FileNameCapacity], int orbitType, int week, int day,
                               int hour)
{
    const unsigned week16 = static_cast<std::uint16_t>(week);
    switch (orbitType) {
    case 1:
        std::snprintf(name, sizeof name, "ecf%4.4u.prc", week16);
        break;
    case 2:
        std::snprintf(name, sizeof name, "ecf%4.4u%d.orb", week16, day);
        break;
    case 3:
        std::snprintf(name, sizeof name, "ecf%4.4u%d_%02d.orb", week16, day, hour);
        break;
    case 4:
        std::snprintf(name, sizeof name, "ecf%4.4u%d.ore", week16, day);
        break;
    default:
        std::snprintf(name, sizeof name, "ecf%4.4u.eph", week16);
        break;
    }
    return name;
}
