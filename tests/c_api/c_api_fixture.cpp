/*
 * Lets C tests reach the C++ class and orbit files written for them through plain C functions. The
 * fixture directory is kept in a static that later calls share, while each ClassOrbits holds a
 * Sarvane of its own. The query functions build the time, put the arguments in the class's order
 * and return its result unchanged.
 */
#include "c_api_fixture.h"

#include <cstdint>
#include <memory>
#include <string>

#include "orbit_files.h"
#include "sarvane.h"
#include "temp_dir.h"

namespace {

constexpr std::uint16_t fixtureWeek = 2048;

// The cast keeps the low 16 bits, so week 67584 would become 2048 and be answered as that week.
Gps_Time timeOf(int week, double seconds) { return Gps_Time{seconds, static_cast<std::uint16_t>(week)}; }

} // namespace

struct ClassOrbits {
    explicit ClassOrbits(int orbitType) : orbits(orbitType) {}
    Sarvane orbits;
};

extern "C" {

int write_fixture_files(const char* dir)
{
    // Exceptions become a 0 here, since they must not unwind into C callers.
    try {
        writeOrbitDays(dir, 4, fixtureWeek, 2, 4, {5, 7, 12}, 0.0);
        return 1;
    } catch (...) {
        return 0;
    }
}

const char* fixture_directory(void)
{
    static std::unique_ptr<TempDir> dir;
    if (dir == nullptr) {
        try {
            dir = std::make_unique<TempDir>();
        } catch (...) {
            return nullptr;
        }
        if (write_fixture_files(dir->path().c_str()) == 0)
            return nullptr;
    }
    return dir->path().c_str();
}

// The caller owns the result and releases it with class_free.
ClassOrbits* class_new(int orbitType, const char* dir)
{
    auto* c = new ClassOrbits(orbitType);
    c->orbits.setOrbitPath(dir);
    return c;
}

void class_free(ClassOrbits* orbits) { delete orbits; }

int class_xsat3(ClassOrbits* c, int prn, int week, double seconds, double pos[3])
{
    return c->orbits.xsat3(prn, timeOf(week, seconds), pos);
}

int class_xsat7(ClassOrbits* c, int prn, int week, double seconds, double state[7])
{
    return c->orbits.xsat7(prn, timeOf(week, seconds), state);
}

int class_xecf3(ClassOrbits* c, int prn, int week, double seconds, double pseudorange, const double receiver[3],
                double* range, double* sinElevation, double pos[3])
{
    // Both output pointers are dereferenced before the class is entered, so they must be non-null
    // even for a query it refuses.
    return c->orbits.xecf3(pseudorange, receiver, prn, timeOf(week, seconds), *range, *sinElevation, pos);
}

int class_xecf7(ClassOrbits* c, int prn, int week, double seconds, double pseudorange, const double receiver[3],
                double* range, double* sinElevation, double state[7])
{
    return c->orbits.xecf7(pseudorange, receiver, prn, timeOf(week, seconds), *range, *sinElevation, state);
}

} // extern "C"
