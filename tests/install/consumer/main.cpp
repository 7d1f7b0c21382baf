#include <sarvane.h>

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
    std::puts("consumer ok");
    return 0;
}
