// A facade whose engine cannot be allocated answers nothing and never
// fails otherwise. The test replaces the non-throwing operator new of the
// whole process, so it has an executable of its own.
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

#include "sarvane.h"

namespace {
bool failAllocations = false;
int refused = 0;
} // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (failAllocations) {
        ++refused;
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

TEST(SarvaneWithoutEngine, EveryQueryAnswersZeroAndNothingIsWritten)
{
    failAllocations = true;
    Sarvane orbits(2);
    Sarvane copy(orbits);
    failAllocations = false;
    ASSERT_EQ(refused, 2); // both engines were asked for, and refused

    orbits.SetOrbitType(0);
    orbits.setOrbitPath("anywhere");
    const Gps_Time t{45000.0, 2048};
    const double receiver[3] = {6378137.0, 0.0, 0.0};
    double out[7] = {1, 2, 3, 4, 5, 6, 7};
    double range = -1, sine = -2;
    for (Sarvane* s : {&orbits, &copy}) {
        EXPECT_EQ(s->xsat3(5, t, out), 0);
        EXPECT_EQ(s->xsat7(5, t, out), 0);
        EXPECT_EQ(s->xecf3(2e7, receiver, 5, t, range, sine, out), 0);
        EXPECT_EQ(s->xecf7(2e7, receiver, 5, t, range, sine, out), 0);
    }
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[6], 7.0);
    EXPECT_EQ(range, -1.0);
    EXPECT_EQ(sine, -2.0);

    // Assigning from a facade without an engine gives a working one.
    Sarvane working;
    working = orbits;
    EXPECT_EQ(working.xsat3(5, t, out), 0); // no directory, no files: but no crash either
}
