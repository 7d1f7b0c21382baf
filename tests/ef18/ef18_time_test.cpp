/*
 * Compares nearestEpoch with a plain reference that divides, adds one half and takes the floor.
 * Both must agree on whether the index lies in range and, when it does, on its exact value. One
 * test crosses extreme intervals, offsets and counts; the other draws random epochs and half-way
 * points and moves a few ulps off them, where rounding is most delicate.
 */
#include "ef18_time.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

// The epoch index as plainly defined: the rounded quotient, in range.
bool dividedEpoch(double offset, double interval, std::uint32_t count, double& k)
{
    k = std::floor(offset / interval + 0.5);
    // A NaN quotient fails both comparisons and so counts as out of range, as does any k when
    // count is 0.
    return k >= 0.0 && k < static_cast<double>(count);
}

void expectSameEpoch(double offset, double interval, std::uint32_t count)
{
    double expected = -1.0;
    double got = -1.0;
    const bool inRange = dividedEpoch(offset, interval, count, expected);
    ASSERT_EQ(nearestEpoch(offset, interval, count, got), inRange)
        << std::hexfloat << "offset " << offset << " interval " << interval << " count " << count;
    // Out of range, the value left in got is not checked.
    if (inRange) {
        ASSERT_EQ(got, expected) << std::hexfloat << "offset " << offset << " interval " << interval;
    }
}

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint32_t most = 0xFFFFFFFFu;

} // namespace

TEST(NearestEpoch, ChosenAsTheRoundedQuotientForAnyHeaderAndTime)
{
    // The reciprocal of 5e-324 overflows and that of 1.7e308 is subnormal, so multiplying by a
    // reciprocal can differ from dividing here.
    const double intervals[] = {900.0, 300.0,    30.0,       1.0,     0.1, 1e-6,   3e-7, 1e-300, 5e-324,
                                1e300, 0x1p1022, 0x1.8p1022, 1.7e308, 0.0, -900.0, inf,  -inf,   notANumber};
    // The reference rounds in double arithmetic: 449.99999999999994 / 900 + 0.5 comes to exactly
    // 1.0, so epoch 1 is expected although the offset is just below half-way. With -450 the sum is
    // 0, which is still epoch 0.
    const double offsets[] = {0.0,
                              -0.0,
                              450.0,
                              449.99999999999994,
                              450.00000000000006,
                              899.9999999999999,
                              604800.0,
                              -450.0,
                              -1e-300,
                              1e-300,
                              3.9e10,
                              -3.9e10,
                              1e19,
                              1e300,
                              -1e300,
                              4294967295.5 * 900.0,
                              4294967294.5 * 900.0,
                              inf,
                              -inf,
                              notANumber};
    for (double interval : intervals)
        for (double offset : offsets)
            for (std::uint32_t count : {0u, 1u, 2u, 672u, most})
                expectSameEpoch(offset, interval, count);
}

TEST(NearestEpoch, AgreesAroundEveryHalfWayPointAndEpoch)
{
    // Offsets a few ulps either side of epochs and of the points half-way
    // between them, where the two quotients can round to different sides.
    std::mt19937_64 random(18);
    std::uniform_real_distribution<double> exponent(-25.0, 40.0);
    std::uniform_int_distribution<std::uint32_t> epoch(0, most);
    for (int trial = 0; trial < 200000; ++trial) {
        const double interval = std::pow(2.0, exponent(random)) * (1 + trial % 7 / 10.0);
        // The shift spreads m over all magnitudes, from full 32-bit indices down to 0 or 1.
        const double m = epoch(random) >> (trial % 32);
        double offset = (m + (trial % 2 == 0 ? 0.5 : 0.0)) * interval;
        for (int step = 0; step < trial % 5; ++step)
            offset = std::nextafter(offset, trial % 3 == 0 ? -inf : inf);
        // When trial % 3 is 0 the count is m + 1, making m the last epoch: an offset at m + 0.5
        // rounds to m + 1 and is refused, while one below it can still give m. For the largest m
        // the count wraps, which is harmless because both sides get the same count.
        expectSameEpoch(offset, interval, static_cast<std::uint32_t>(m) + 1 + trial % 3);
        expectSameEpoch(-offset, interval, most);
    }
}
