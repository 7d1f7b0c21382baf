/*
 * Builds against the installed C++ headers and exits with 1 unless position and clock lookups in a
 * missing directory return 0 and leave their outputs as they were.
 */
#include <sarvane.h>
#include <sarvane_clock.h>

#include <cstdio>

int main()
{
    Sarvane orbits;
    orbits.SetOrbitType(0);
    orbits.setOrbitPath("no-such-directory");
    const Gps_Time t{45000.0, 2048};
    double pos[3] = {1.0, 2.0, 3.0};
    if (orbits.xsat3(5, t, pos) != 0 || pos[0] != 1.0)
        return 1;
    Sarvane copy(orbits);
    copy = orbits;
    SarvaneClock clocks;
    clocks.setOrbitPath("no-such-directory");
    double offset = 1.0;
    if (clocks.clock('G', 5, t, offset) != 0 || offset != 1.0 || clocks.reason() != sarvaneClockNoFile)
        return 1;
    std::puts("consumer ok");
    return 0;
}
