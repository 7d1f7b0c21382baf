// Prints the engine's size and the memory a loaded EF18 file holds: its row
// table and its sample block, for the counts of typical files.
#include <cstdio>

#include "eph_ef18_ecf.h"

namespace {

void file(const char* what, unsigned satellites, unsigned epochs)
{
    const unsigned long table = satellites * sizeof(Ef18Sample*);
    const unsigned long block = static_cast<unsigned long>(satellites) * epochs * sizeof(Ef18Sample);
    std::printf("%-40s %3u x %4u  %8lu + %9lu = %9lu bytes\n", what, satellites, epochs, table, block,
                table + block);
}

} // namespace

int main()
{
    std::printf("engine (EphEf18Ecf): %zu bytes, of which 4 file slots of %zu bytes\n", sizeof(EphEf18Ecf),
                sizeof(Ef18Slot));
    std::printf("one sample: %zu bytes\n", sizeof(Ef18Sample));
    std::printf("%-40s %10s  %8s   %9s   %9s\n", "held per loaded file", "sats x ep", "rows", "samples",
                "total");
    file("weekly file, 15 min (ecfWWWW.eph/.prc)", 32, 672);
    file("daily file, 15 min (.orb/.ore)", 32, 96);
    file("half-day file, 15 min (ecfWWWWD_HH.orb)", 32, 48);
    file("daily file, 5 min", 32, 288);
    file("weekly file, 5 min, 85 satellites", 85, 2016);
    return 0;
}
