/*
 * Checks the interpolated position, velocity, clock and relativity answers against a circular
 * orbit known in closed form. The fixture hands that orbit to a table source, which also logs the
 * raw requests it receives. Tests read the log to tell a reused window from a rebuilt one: a
 * further entry in spans means that another window was fetched. The rest covers PRNs passed
 * through to the raw source, and failed calls, which must write nothing.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

#include "table_source.h"

namespace {

constexpr std::uint16_t W = 1300;
constexpr double radius = 26560000.0;
constexpr double omega = 2 * M_PI / 43082.0; // rad/s

// Seconds are not wrapped at 604800, so a test can name one instant in two ways.
Gps_Time at(double seconds, std::uint16_t week = W) { return Gps_Time{seconds, week}; }

// A circular orbit about the Earth's centre, inclined 55 degrees.
double circular(double s, int axis)
{
    const double a = omega * s;
    const double inc = 55.0 * M_PI / 180.0;
    const double xy[3] = {radius * std::cos(a), radius * std::sin(a) * std::cos(inc),
                          radius * std::sin(a) * std::sin(inc)};
    return xy[axis];
}

// Time derivative of circular, axis by axis; a change to the orbit has to be made in both
// functions. The speed is radius * omega, about 3874 m/s.
double circularVelocity(double s, int axis)
{
    const double a = omega * s;
    const double inc = 55.0 * M_PI / 180.0;
    const double v[3] = {-radius * omega * std::sin(a), radius * omega * std::cos(a) * std::cos(inc),
                         radius * omega * std::cos(a) * std::sin(inc)};
    return v[axis];
}

class InterpolatedState : public ::testing::Test {
protected:
    InterpolatedState() { source.trajectory = circular; }
    TableSource source;
};

} // namespace

TEST_F(InterpolatedState, CentreRequestReturnsTheRawSamplesExactly)
{
    // 45000 s is 50 steps of 900 s, so it is an epoch and the window's centre. There the
    // polynomial reduces to its constant term, which is why exact equality can be asked for.
    double xyz[3], offset;
    ASSERT_EQ(source.position(5, at(45000.0), xyz), 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(xyz[k], circular(45000.0, k));
    ASSERT_EQ(source.clock(5, at(45000.0), &offset), 1);
    EXPECT_EQ(offset, source.clockOf(45000.0));
}

TEST_F(InterpolatedState, PositionAndVelocityBetweenEpochsFollowTheOrbit)
{
    double worstPos = 0, worstVel = 0;
    // A window needs eight steps of 900 s on each side of its centre, hence the start at 7200 s
    // and the end 7200 s before the week's last epoch, 603900 s. The stride is no multiple of 900,
    // so requests fall at varying places within a step.
    for (double s = 7200.0; s < 596700.0; s += 1234.5) {
        double state[7];
        ASSERT_EQ(source.posVelClock(5, at(s), state), 1) << s;
        for (int k = 0; k < 3; ++k) {
            worstPos = std::max(worstPos, std::fabs(state[k] - circular(s, k)));
            worstVel = std::max(worstVel, std::fabs(state[3 + k] - circularVelocity(s, k)));
        }
        EXPECT_NEAR(state[6], source.clockOf(s), 1e-18);
    }
    EXPECT_LT(worstPos, 1e-4); // metres
    EXPECT_LT(worstVel, 1e-7); // metres per second
}

TEST_F(InterpolatedState, OperationsAgreeWithEachOther)
{
    const Gps_Time t = at(100123.75);
    double state[7], xyz[3], v[3], offset, drift;
    ASSERT_EQ(source.posVelClock(5, t, state), 1);
    ASSERT_EQ(source.position(5, t, xyz), 1);
    ASSERT_EQ(source.velocity(5, t, v), 1);
    ASSERT_EQ(source.clock(5, t, &offset), 1);
    ASSERT_EQ(source.clockDrift(5, t, &drift), 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(state[k], xyz[k]);
        EXPECT_EQ(state[3 + k], v[k]);
    }
    EXPECT_NEAR(state[6], offset, 1e-19); // x - 8 and u differ by rounding only
    // The term of the state's position and velocity is relativity's, bit for bit.
    double correction = 0.0;
    ASSERT_EQ(source.relativity(5, t, &correction), 1);
    EXPECT_EQ(EphRawInterpol::relativityTerm(state, state + 3), correction);
    // The window centre is 99900 s, its step 900 s.
    EXPECT_EQ(drift, (source.clockOf(100800.0) - source.clockOf(99900.0)) * (1 / 900.0));
}

TEST_F(InterpolatedState, RelativityIsMinusTwoRDotVOverCSquared)
{
    // Starts at 1 so that a call which succeeds without writing fails the check against zero.
    double correction = 1;
    ASSERT_EQ(source.relativity(5, at(50000.0), &correction), 1);
    EXPECT_NEAR(correction, 0.0, 1e-16); // r . v = 0 on a circle

    // A circle gives zero whatever the sign or scale, so a purely radial path tests both: r is
    // 1.7e8 m at 3000 m/s, which makes the term about -1.13e-5 s.
    TableSource receding;
    receding.trajectory = [](double s, int axis) { return axis == 0 ? 2.0e7 + 3000.0 * s : 0.0; };
    ASSERT_EQ(receding.relativity(5, at(50000.0), &correction), 1);
    const double r = 2.0e7 + 3000.0 * 50000.0;
    EXPECT_NEAR(correction, -2.0 * r * 3000.0 / (299792458.0 * 299792458.0), 1e-15);
    EXPECT_LT(correction, 0.0);
}

TEST_F(InterpolatedState, OneStepAfterTheCentreBuildsTheNextWindow)
{
    double xyz[3];
    ASSERT_EQ(source.position(5, at(45000.0), xyz), 1);
    // A window serves from its centre up to, but not including, the next epoch, so 45900 s needs a
    // second span and again returns a raw sample exactly.
    ASSERT_EQ(source.position(5, at(45900.0), xyz), 1);
    EXPECT_EQ(source.spans.size(), 2u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(xyz[k], circular(45900.0, k));
}

TEST_F(InterpolatedState, HighBitsOfThePrnAreIgnoredButPassedOn)
{
    double a[3], b[3];
    ASSERT_EQ(source.position(259, at(45000.0), a), 1); // low 8 bits: 3
    for (const auto& call : source.positions)
        EXPECT_EQ(call.prn, 259);
    EXPECT_EQ(source.spans[0].prn, 259);
    // 45300 s lies in the step that starts at 45000 s; a window kept under the full number 259
    // would not be found here and a second span would appear.
    ASSERT_EQ(source.position(3, at(45300.0), b), 1);
    EXPECT_EQ(source.spans.size(), 1u); // the window of PRN 3 serves both
}

TEST_F(InterpolatedState, OtherPrnsAreHandedToTheRawSource)
{
    // 256 has low 8 bits of 0, so it is treated like PRN 0.
    for (int prn : {0, 65, 120, 256}) {
        source.clearLog();
        const Gps_Time t = at(45000.0);
        double out[7] = {};
        EXPECT_EQ(source.position(prn, t, out), 1); // an on-grid raw sample
        ASSERT_EQ(source.positions.size(), 1u);
        EXPECT_EQ(source.positions[0].prn, prn);
        EXPECT_TRUE(sameTime(source.positions[0].windowStart, t));
        EXPECT_TRUE(sameTime(source.positions[0].windowEnd, t));
        EXPECT_EQ(source.posVelClock(prn, t, out), 7);
        EXPECT_EQ(source.velocity(prn, t, out), 7);
        EXPECT_EQ(source.clockDrift(prn, t, out), 7);
        EXPECT_EQ(source.relativity(prn, t, out), 7);
        EXPECT_EQ(source.clock(prn, t, out), 1);
        // The four calls that returned 7; position is logged in its own list and clock is not
        // counted here.
        EXPECT_EQ(source.others.size(), 4u);
        EXPECT_EQ(source.available(prn, t), 0);
        EXPECT_TRUE(source.spans.empty());
    }
}

TEST_F(InterpolatedState, RequestsAreKeyedByTheirOwnWeek)
{
    // Two weeks of epochs let a window reach across the week boundary. Both requests below name
    // the same instant, 604800 + 100 = 604900 s, yet neither reuses the other's window: three
    // rounds of two make six spans.
    source.setGrid(W, 0.0, 2 * 604800.0 - 900.0, 900.0);
    double a[3], b[3];
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(source.position(5, at(100.0, W + 1), a), 1);
        ASSERT_EQ(source.position(5, at(604900.0, W), b), 1);
    }
    EXPECT_EQ(source.spans.size(), 6u);
}

TEST_F(InterpolatedState, FailureLeavesEveryOutputUntouched)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In order: too close to the grid's start for eight earlier epochs, a week beyond the grid,
    // and seconds that no integer step index can hold.
    for (const Gps_Time& t : {at(100.0), at(45000.0, W + 3), at(nan), at(1e300), at(-1e300)}) {
        double out[7];
        // One patterned buffer serves all the calls, and the bytes are compared at the end, so a
        // write by any of them shows.
        std::memset(out, 0x5A, sizeof out);
        double before[7];
        std::memcpy(before, out, sizeof out);
        EXPECT_EQ(source.position(5, t, out), 0);
        EXPECT_EQ(source.finitePosition(5, t, out), 0);
        EXPECT_EQ(source.posVelClock(5, t, out), 0);
        EXPECT_EQ(source.velocity(5, t, out), 0);
        EXPECT_EQ(source.clock(5, t, out), 0);
        EXPECT_EQ(source.clockDrift(5, t, out), 0);
        EXPECT_EQ(source.relativity(5, t, out), 0);
        EXPECT_EQ(source.available(5, t), 0);
        EXPECT_EQ(std::memcmp(out, before, sizeof out), 0);
    }
}

// finitePosition answers as position does, bit for bit, wherever that
// answer is finite, through bounded windows, windows beyond the bound and
// the raw source alike; it refuses the others and writes nothing then.
TEST_F(InterpolatedState, FinitePositionIsPositionWhereThatIsFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<double(double, int)> trajectory;
        bool finite;
    };
    const Case cases[] = {
        {"orbit", circular, true},
        // Coefficient 0 beyond 2^1000, all others 0: no proof, a finite answer.
        {"constant 1.5e301", [](double, int axis) { return 1.5e301 * (axis + 1) / 3; }, true},
        // Samples alternating in sign: the fit overflows.
        {"alternating 1e308", [](double s, int) { return std::fmod(s / 900.0, 2.0) == 0.0 ? 1e308 : -1e308; },
         false},
        {"NaN", [nan](double, int axis) { return axis == 1 ? nan : 1.0; }, false},
    };
    for (const Case& c : cases) {
        source.trajectory = c.trajectory;
        for (int prn : {5, 261, 65}) {
            // The trajectory has just changed, and 261 shares its low 8 bits with 5; without the
            // reset a window from an earlier pass could answer.
            source.reset(prn);
            // Runs past the epochs 45900 and 46800, so three windows are used in turn.
            for (double s = 45000.0; s < 47000.0; s += 97.25) {
                const Gps_Time t = at(prn == 65 ? 45900.0 : s); // the raw source serves epochs only
                double expected[3];
                ASSERT_EQ(source.position(prn, t, expected), 1) << c.name;
                const bool finite =
                    std::isfinite(expected[0]) && std::isfinite(expected[1]) && std::isfinite(expected[2]);
                // For PRN 65 the alternating case is read at step 51, an odd one, and gives
                // -1e308: finite, although the fit through such samples is not.
                if (prn != 65) { // a raw sample is the trajectory's own value
                    EXPECT_EQ(finite, c.finite) << c.name << " " << prn << " " << s;
                }
                // The marker also catches partial writes: in the NaN case axis 0 is a finite 1.0,
                // yet it must not be stored.
                double got[3] = {-7.0, -7.0, -7.0};
                EXPECT_EQ(source.finitePosition(prn, t, got), finite ? 1 : 0) << c.name << " " << s;
                for (int k = 0; k < 3; ++k) {
                    if (finite) {
                        // Comparing bytes also tells 0.0 from -0.0, which == would accept as
                        // equal.
                        EXPECT_EQ(std::memcmp(&got[k], &expected[k], sizeof(double)), 0) << c.name << " " << s;
                    } else {
                        EXPECT_EQ(got[k], -7.0) << c.name << " " << s;
                    }
                }
            }
        }
    }
}

TEST_F(InterpolatedState, AvailableBuildsTheWindowAndWritesNothing)
{
    EXPECT_EQ(source.available(5, at(45000.0)), 1);
    EXPECT_EQ(source.spans.size(), 1u);
    // The span count stays at 1 below because position reuses the window that available built.
    double xyz[3];
    EXPECT_EQ(source.position(5, at(45000.0), xyz), 1);
    EXPECT_EQ(source.spans.size(), 1u);
}
