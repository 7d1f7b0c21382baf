/*
 * Runs the consumer checks through the C handles: the path setters must return 1 even for a
 * missing directory, lookups must then return 0 with the output unchanged, and the library must
 * match its headers.
 */
#include <sarvane_c.h>
#include <sarvane_clock_c.h>

#include <stdio.h>
#include <string.h>

int main(void)
{
    double pos[3] = {1.0, 2.0, 3.0};
    SarvaneHandle* orbits = sarvane_new(0);
    if (orbits == NULL || sarvane_set_orbit_path(orbits, "no-such-directory") != 1)
        return 1;
    /* Week comes before seconds here, the reverse of the Gps_Time initialiser in the C++ consumer. */
    if (sarvane_xsat3(orbits, 5, 2048, 45000.0, pos) != 0 || pos[0] != 1.0)
        return 1;
    sarvane_free(orbits);
    {
        double offset = 1.0;
        SarvaneClockHandle* clocks = sarvane_clock_new();
        if (clocks == NULL || sarvane_clock_set_orbit_path(clocks, "no-such-directory") != 1)
            return 1;
        if (sarvane_clock_offset(clocks, 'G', 5, 2048, 45000.0, &offset) != 0 || offset != 1.0 ||
            sarvane_clock_reason(clocks) != sarvaneClockNoFile)
            return 1;
        sarvane_clock_free(clocks);
    }
    /* The library loaded is of the release the headers come from. */
    if (strcmp(sarvane_version(), SARVANE_VERSION_STRING) != 0)
        return 1;
    printf("C consumer ok, library %s\n", sarvane_version());
    return 0;
}
