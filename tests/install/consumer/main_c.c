#include <sarvane_c.h>

#include <stdio.h>
#include <string.h>

int main(void)
{
    double pos[3] = {1.0, 2.0, 3.0};
    SarvaneHandle* orbits = sarvane_new(0);
    if (orbits == NULL || sarvane_set_orbit_path(orbits, "no-such-directory") != 1)
        return 1;
    if (sarvane_xsat3(orbits, 5, 2048, 45000.0, pos) != 0 || pos[0] != 1.0)
        return 1;
    sarvane_free(orbits);
    /* The library loaded is of the release the headers come from. */
    if (strcmp(sarvane_version(), SARVANE_VERSION_STRING) != 0)
        return 1;
    printf("C consumer ok, library %s\n", sarvane_version());
    return 0;
}
