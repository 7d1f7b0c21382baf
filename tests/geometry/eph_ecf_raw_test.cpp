/*
 * Checks the reception geometry of EphEcfRaw over a fake satellite that returns one fixed state,
 * so expected values follow from arithmetic and are mostly compared exactly. The fake logs the PRN
 * and time of its position, velocity and clock calls, which lets the tests check both the outputs
 * and which instants were asked for, and in what order. Outputs start at marker values, so a write
 * on a failing path shows. The first tests take fixed geometries, the next ones transmission time,
 * PRN rules and failures, and the parameterized ones feed values that overflow or are not numbers.
 */
#include "eph_ecf_raw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

#include "case_name.h"
#include "earth_rotation.h"

namespace {

// The geometry over a satellite that sits still at a given state, with the
// times of every call recorded and each operation able to fail.
class StillSatellite : public EphEcfRaw {
public:
    int position(int prn, const Gps_Time& t, double* xyz) override
    {
        // Recorded before the failure check, so a call that fails still counts in times and prns.
        record(prn, t);
        if (!positionOk)
            return 0;
        std::memcpy(xyz, state, 3 * sizeof(double));
        return 1;
    }
    int posVelClock(int prn, const Gps_Time& t, double* out) override
    {
        record(prn, t);
        if (!positionOk)
            return 0;
        std::memcpy(out, state, 7 * sizeof(double));
        return 1;
    }
    int velocity(int prn, const Gps_Time& t, double* v) override
    {
        record(prn, t);
        if (!velocityOk)
            return 0;
        std::memcpy(v, state + 3, 3 * sizeof(double));
        return 1;
    }
    int clock(int prn, const Gps_Time& t, double* offset) override
    {
        record(prn, t);
        if (!clockOk)
            return 0;
        *offset = clockAtReception;
        return 1;
    }
    // These three answer 0 and are not recorded: a call to one of them would not show in times.
    int clockDrift(int, const Gps_Time&, double*) override { return 0; }
    int relativity(int, const Gps_Time&, double*) override { return 0; }
    int available(int, const Gps_Time&) override { return 0; }

    // Position in metres, velocity, then the clock at transmission. The clock differs from
    // clockAtReception on purpose, so a test can tell which of the two was used or reported.
    double state[7] = {26560000.0, 0.0, 0.0, 10.0, 3000.0, -20.0, 2.5e-4};
    double clockAtReception = 1e-4;
    bool positionOk = true, velocityOk = true, clockOk = true;
    std::vector<Gps_Time> times;
    std::vector<int> prns;

private:
    void record(int prn, const Gps_Time& t)
    {
        prns.push_back(prn);
        times.push_back(t);
    }
};

// On the X axis the vertical is +X, so a satellite on the same axis gives a distance that is a
// whole number of metres: 26560000 - 6378137 = 20181863.
const double equator[3] = {6378137.0, 0.0, 0.0};
const Gps_Time reception{345600.0, 2048};

// Markers for "not written". The sine -2 lies outside [-1, 1] and also differs from the -0.5 that
// a failed position leaves. All members are doubles, so there is no padding and the struct can be
// compared with memcmp.
struct Outputs {
    double range = -1, sine = -2, rate = -3;
    double sat[7] = {-9, -9, -9, -9, -9, -9, -9};
};

} // namespace

TEST(EarthRotation, SatelliteOverheadOnTheEquator)
{
    StillSatellite s;
    for (int prn : {38, 64, 5, 37}) {
        Outputs o;
        // ecfGeometry3 takes the sine before the range, while xecf3 takes the range first. Both
        // are double references, so the compiler does not notice a swap.
        ASSERT_EQ(s.ecfGeometry3(prn, reception, equator, o.sine, o.range, o.sat), 1);
        EXPECT_EQ(o.sat[0], 26560000.0);
        // The light time is 20181863 / 299792458 = 0.0673 s, in which the Earth turns 4.909e-6
        // rad; times 26560000 m this moves the satellite by 130.38 m towards -Y.
        EXPECT_EQ(o.sat[1], -130.38335117862604);
        EXPECT_EQ(o.sat[2], 0.0);
        EXPECT_EQ(o.sine, 1.0);
        // The range is the first-order one. Taking the distance anew from the turned position
        // would add about 0.4 mm (130.38² / (2 · 20181863)) and break this exact comparison, and
        // that of the sine above. PRNs below 38 then lose 0.886 m.
        EXPECT_EQ(o.range, prn >= 38 ? 20181863.0 : 20181863.0 - 0.886) << prn;
        if (prn < 38) {
            EXPECT_EQ(o.range, 20181862.114);
        }
    }
}

TEST(EarthRotation, SatelliteAtTheHorizonSide)
{
    StillSatellite s;
    s.state[0] = 0.0;
    s.state[1] = 26560000.0;
    Outputs o;
    ASSERT_EQ(s.ecfGeometry3(40, reception, equator, o.sine, o.range, o.sat), 1);
    // Here the satellite is on +Y, so the same turn shifts it towards +X, the receiver's side. The
    // range shrinks by the part of that shift along the line of sight: 176.47 · 6378137 / 27315091
    // = 41.2 m.
    EXPECT_EQ(o.sat[0], 176.46675205153898);
    EXPECT_EQ(o.sat[1], 26560000.0);
    EXPECT_EQ(o.sat[2], 0.0);
    EXPECT_EQ(o.range, 27315050.439898986);
    EXPECT_NEAR(27315091.645293247 - o.range, 41.2, 0.01); // shorter than the straight distance
    // Formed with the turned satellite: (176.47 - 6378137) / 27315050.44. The unturned one would
    // give about -0.23350.
    EXPECT_EQ(o.sine, -0.23349620193018888);
}

TEST(EarthRotation, ReceiverAtTheCentreHasNoHorizon)
{
    StillSatellite s;
    // The vertical is the direction of the receiver's own vector, which has no length here; the
    // sine is then set to 1.0 instead of dividing by zero.
    const double centre[3] = {0, 0, 0};
    Outputs o;
    ASSERT_EQ(s.ecfGeometry3(40, reception, centre, o.sine, o.range, o.sat), 1);
    EXPECT_EQ(o.sine, 1.0);
    ASSERT_EQ(s.ecfGeometry7(40, reception, centre, o.sine, o.range, o.rate, o.sat), 1);
    EXPECT_EQ(o.sine, 1.0);
}

TEST(Xecf, TransmissionTimeUsesTheClockAtReception)
{
    StillSatellite s;
    const double pseudorange = 21000000.0;
    Outputs o;
    ASSERT_EQ(s.xecf3(pseudorange, equator, 7, reception, o.range, o.sine, o.sat), 1);
    // Two calls in a fixed order: the clock at reception time, then the position at the
    // transmission time formed with it.
    ASSERT_EQ(s.times.size(), 2u);
    EXPECT_TRUE(s.times[0].seconds == reception.seconds && s.times[0].week == reception.week);
    // 345600 - 0.0700485 - 0.0001 s, about 345599.92985. The brackets repeat the order of the
    // subtractions, because the comparison is exact and another order may round differently.
    EXPECT_EQ(s.times[1].seconds, (reception.seconds - pseudorange * 3.3356409519815204e-09) - 1e-4);
    EXPECT_EQ(s.times[1].week, reception.week);

    // xecf7 reports the clock at transmission time, formed with the one at t.
    Outputs o7;
    ASSERT_EQ(s.xecf7(pseudorange, equator, 7, reception, o7.range, o7.rate, o7.sine, o7.sat), 1);
    EXPECT_EQ(o7.sat[6], 2.5e-4);
    // Turning it too would add about 4.9e-6 · 3000 = 0.015 to this component.
    EXPECT_EQ(o7.sat[3], 10.0); // the velocity is not rotated
    EXPECT_EQ(o7.sat[0], o.sat[0]);
    EXPECT_EQ(o7.sat[1], o.sat[1]);
    EXPECT_EQ(o7.range, o.range);
    EXPECT_EQ(o7.sine, o.sine);
}

TEST(Xecf, RangeRateAlongTheLineOfSight)
{
    StillSatellite s;
    Outputs o;
    ASSERT_EQ(s.xecf7(2e7, equator, 40, reception, o.range, o.rate, o.sine, o.sat), 1);
    double l[3];
    // A copy, because earthRotation turns the satellite position in place.
    double sat[3] = {26560000.0, 0.0, 0.0};
    double range;
    earthRotation(sat, equator, range, l);
    // PRN 40 has no 0.886 m reduction, so the reported range is also the divisor. The terms are
    // summed from Z to X to round alike.
    EXPECT_EQ(o.rate, ((l[2] * -20.0 + l[1] * 3000.0) + l[0] * 10.0) / range);
}

TEST(Xecf, PrnsOutsideTheAcceptedRangesAreRefusedByXecf3Only)
{
    // The values just outside the accepted ranges 1 to 64, 101 to 110 and 131 to 165. The low
    // eight bits decide: 256 counts as 0 and is refused, while 293 = 256 + 37 below counts as 37
    // and is accepted.
    for (int prn : {65, 100, 111, 130, 166, 0, 256}) {
        StillSatellite s;
        Outputs o;
        EXPECT_EQ(s.xecf3(2e7, equator, prn, reception, o.range, o.sine, o.sat), 0) << prn;
        // The PRN is checked after the clock call and before the position call. Unlike a failed
        // position, this refusal leaves the sine alone.
        EXPECT_EQ(s.times.size(), 1u); // only the clock was asked
        EXPECT_EQ(o.range, -1.0);
        EXPECT_EQ(o.sine, -2.0);
        EXPECT_EQ(o.sat[0], -9.0);
        EXPECT_EQ(s.xecf7(2e7, equator, prn, reception, o.range, o.rate, o.sine, o.sat), 1) << prn;
    }
    for (int prn : {1, 64, 101, 110, 131, 165, 293}) {
        StillSatellite s;
        Outputs o;
        EXPECT_EQ(s.xecf3(2e7, equator, prn, reception, o.range, o.sine, o.sat), 1) << prn;
        EXPECT_EQ(s.prns.back(), prn); // passed on whole
    }
}

TEST(Xecf, RangeReductionByTheLowBitsOfThePrn)
{
    StillSatellite s;
    Outputs a, b;
    ASSERT_EQ(s.xecf3(2e7, equator, 293, reception, a.range, a.sine, a.sat), 1); // low bits 37
    ASSERT_EQ(s.xecf3(2e7, equator, 38, reception, b.range, b.sine, b.sat), 1);
    EXPECT_EQ(a.range, 20181863.0 - 0.886);
    EXPECT_EQ(b.range, 20181863.0);
}

TEST(Xecf, FailuresWriteOnlyWhatTheyMust)
{
    StillSatellite noClock;
    noClock.clockOk = false;
    Outputs o;
    // The same outputs go through both calls without a reset, so a write by either would show
    // below.
    EXPECT_EQ(noClock.xecf3(2e7, equator, 5, reception, o.range, o.sine, o.sat), 0);
    EXPECT_EQ(noClock.xecf7(2e7, equator, 5, reception, o.range, o.rate, o.sine, o.sat), 0);
    EXPECT_EQ(o.sine, -2.0);
    EXPECT_EQ(o.range, -1.0);
    EXPECT_EQ(o.rate, -3.0);

    StillSatellite noPosition;
    noPosition.positionOk = false;
    EXPECT_EQ(noPosition.xecf3(2e7, equator, 5, reception, o.range, o.sine, o.sat), 0);
    // Once the clock has answered, a failing satellite position sets the sine to -0.5 and leaves
    // the other outputs alone. The marker is put back before xecf7, so that its own write is seen.
    EXPECT_EQ(o.sine, -0.5);
    o.sine = -2.0;
    EXPECT_EQ(noPosition.xecf7(2e7, equator, 5, reception, o.range, o.rate, o.sine, o.sat), 0);
    EXPECT_EQ(o.sine, -0.5);
    EXPECT_EQ(o.range, -1.0);
    EXPECT_EQ(o.rate, -3.0);
    EXPECT_EQ(o.sat[0], -9.0);
}

TEST(RangeRate, PlainDistanceAndRate)
{
    StillSatellite s;
    const double sat[3] = {26560000.0, 0.0, 0.0};
    double range = 0, rate = 0;
    ASSERT_EQ(s.rangeRate(5, reception, equator, sat, range, rate), 1);
    // The reduction for PRN 5 is applied last: the rate and the light time below still use the
    // full 20181863 m.
    EXPECT_EQ(range, 20181863.0 - 0.886);
    EXPECT_EQ(rate, (20181863.0 * 10.0) / 20181863.0);
    // The first call is already the velocity, at reception less the light time of 0.0673 s;
    // rangeRate asks for no clock.
    EXPECT_EQ(s.times[0].seconds, reception.seconds - 20181863.0 * 3.3356409519815204e-09);

    StillSatellite noVelocity;
    noVelocity.velocityOk = false;
    range = 0;
    rate = -3;
    EXPECT_EQ(noVelocity.rangeRate(5, reception, equator, sat, range, rate), 0);
    // The range is written before the velocity is asked for, so this failure leaves it changed.
    EXPECT_EQ(range, 20181863.0); // the plain distance, without the reduction
    EXPECT_EQ(rate, -3.0);
}

TEST(RangeRate, CoincidentPositionsHaveNoRate)
{
    StillSatellite s;
    double range = -1, rate = -3;
    // A range of 0 would make the rate 0 / 0, which is not a number; the rate is set to 0.0 and
    // the call still succeeds.
    ASSERT_EQ(s.rangeRate(40, reception, equator, equator, range, rate), 1);
    EXPECT_EQ(range, 0.0);
    EXPECT_EQ(rate, 0.0);
}

namespace {

const double notANumber = std::nan("");
const double infinity = INFINITY;

enum class Outcome {
    refusedAtOnce, // 0, no call made, nothing written
    refused,       // 0 after the calls, nothing written
    answered,      // 1, every output finite
};

struct AbsurdCase {
    const char* what;
    double pseudorange;
    double receiver[3];
    double satellite[7]; // the state the satellite sits at
    Outcome xecf3, xecf7;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AbsurdCase; without it a failing case is printed as raw bytes.
void PrintTo(const AbsurdCase& c, std::ostream* os) { *os << c.what; }

class AbsurdQuery : public ::testing::TestWithParam<AbsurdCase> {};

constexpr double gps[7] = {26560000.0, 0.0, 0.0, 10.0, 3000.0, -20.0, 2.5e-4};

AbsurdCase absurd(const char* what, double pseudorange, double x, double y, double z, Outcome xecf3,
                  Outcome xecf7, const double (&satellite)[7] = gps)
{
    // An array member cannot be initialized from another array, so the satellite starts as zeros
    // and is copied in afterwards.
    AbsurdCase c{what, pseudorange, {x, y, z}, {}, xecf3, xecf7};
    std::copy(std::begin(satellite), std::end(satellite), c.satellite);
    return c;
}

// The square of 1e300 exceeds the largest double, about 1.8e308, so the distance becomes infinite
// although each coordinate is finite.
constexpr double hugeSatellite[7] = {1e300, 1e300, 0.0, 10.0, 3000.0, -20.0, 2.5e-4};
// This state and the next spoil only values that xecf7 reports, the velocity and the clock at
// transmission. xecf3 asks for neither, so it still answers.
constexpr double runawaySatellite[7] = {26560000.0, 0.0, 0.0, INFINITY, 3000.0, -20.0, 2.5e-4};
constexpr double clockless[7] = {26560000.0, 0.0, 0.0, 10.0, 3000.0, -20.0, NAN};

} // namespace

// Receivers and pseudoranges that are no numbers are refused before any
// call; answers that would not be finite are refused with every output as
// it was.
TEST_P(AbsurdQuery, EveryAnswerIsFiniteAndEveryRefusalWritesNothing)
{
    const AbsurdCase& c = GetParam();
    for (const bool seven : {false, true}) {
        SCOPED_TRACE(seven ? "xecf7" : "xecf3");
        // A new satellite for each pass, so that times counts the calls of one query only.
        StillSatellite s;
        std::copy(std::begin(c.satellite), std::end(c.satellite), s.state);
        Outputs o;
        const int done = seven
                             ? s.xecf7(c.pseudorange, c.receiver, 40, reception, o.range, o.rate, o.sine, o.sat)
                             : s.xecf3(c.pseudorange, c.receiver, 40, reception, o.range, o.sine, o.sat);
        const Outcome expected = seven ? c.xecf7 : c.xecf3;
        EXPECT_EQ(done, expected == Outcome::answered ? 1 : 0);
        // A refusal for a result that is not finite comes after both calls, the clock and the
        // satellite state; bad input is refused before the first.
        EXPECT_EQ(s.times.size(), expected == Outcome::refusedAtOnce ? 0u : 2u);
        const Outputs before;
        if (done == 1) {
            EXPECT_TRUE(std::isfinite(o.range) && std::isfinite(o.sine));
            for (int k = 0; k < (seven ? 7 : 3); ++k)
                EXPECT_TRUE(std::isfinite(o.sat[k])) << k;
            if (seven) {
                EXPECT_TRUE(std::isfinite(o.rate));
            }
        } else {
            // A bytewise comparison also catches a changed sign of zero or a NaN, and covers the
            // -0.5 sine: this kind of refusal must not write it.
            EXPECT_EQ(std::memcmp(&o, &before, sizeof o), 0);
        }
    }
}

// A pseudorange of 1e300 is answered because the transmission time, about -3.3e291 s, is finite
// and the fake satellite ignores the time it is given.
INSTANTIATE_TEST_SUITE_P(
    Cases, AbsurdQuery,
    ::testing::Values(
        absurd("pseudorange NaN", notANumber, 6378137.0, 0, 0, Outcome::refusedAtOnce, Outcome::refusedAtOnce),
        absurd("pseudorange plus infinity", infinity, 6378137.0, 0, 0, Outcome::refusedAtOnce,
               Outcome::refusedAtOnce),
        absurd("pseudorange minus infinity", -infinity, 6378137.0, 0, 0, Outcome::refusedAtOnce,
               Outcome::refusedAtOnce),
        absurd("pseudorange 1e300", 1e300, 6378137.0, 0, 0, Outcome::answered, Outcome::answered),
        absurd("receiver X NaN", 2e7, notANumber, 0, 0, Outcome::refusedAtOnce, Outcome::refusedAtOnce),
        absurd("receiver Y plus infinity", 2e7, 6378137.0, infinity, 0, Outcome::refusedAtOnce,
               Outcome::refusedAtOnce),
        absurd("receiver Z minus infinity", 2e7, 6378137.0, 0, -infinity, Outcome::refusedAtOnce,
               Outcome::refusedAtOnce),
        absurd("receiver at 1e300", 2e7, 1e300, 1e300, 1e300, Outcome::refused, Outcome::refused),
        absurd("receiver at -1e300 on one axis", 2e7, 0, 0, -1e300, Outcome::refused, Outcome::refused),
        absurd("receiver at the satellite", 2e7, 26560000.0, 0, 0, Outcome::answered, Outcome::answered),
        absurd("satellite at 1e300", 2e7, 6378137.0, 0, 0, Outcome::refused, Outcome::refused, hugeSatellite),
        absurd("satellite velocity infinite", 2e7, 6378137.0, 0, 0, Outcome::answered, Outcome::refused,
               runawaySatellite),
        absurd("satellite clock NaN", 2e7, 6378137.0, 0, 0, Outcome::answered, Outcome::refused, clockless)),
    CaseNameFromWhat());

// At the satellite's own position there is no direction: the range is 0
// (before the 0.886 m of PRN 1 to 37), the sine 1.0 and the rate 0.0.
TEST(EarthRotation, SatelliteAtTheReceiver)
{
    double sat[3] = {26560000.0, -130.0, 7.0};
    const double receiver[3] = {26560000.0, -130.0, 7.0};
    double range = -1, l[3];
    earthRotation(sat, receiver, range, l);
    EXPECT_EQ(range, 0.0);
    // EXPECT_EQ takes -0.0 as equal to 0.0, so the sign is checked separately.
    EXPECT_FALSE(std::signbit(range));
    EXPECT_EQ(std::memcmp(sat, receiver, sizeof sat), 0);
    EXPECT_TRUE(l[0] == 0.0 && l[1] == 0.0 && l[2] == 0.0);

    for (int prn : {40, 5}) {
        StillSatellite s;
        // Only the position is replaced. The velocity stays nonzero, so the rate of 0.0 below
        // comes from the zero range and not from a satellite at rest.
        std::copy(receiver, receiver + 3, s.state);
        Outputs o3, o7;
        ASSERT_EQ(s.xecf3(2e7, receiver, prn, reception, o3.range, o3.sine, o3.sat), 1);
        ASSERT_EQ(s.xecf7(2e7, receiver, prn, reception, o7.range, o7.rate, o7.sine, o7.sat), 1);
        for (const Outputs* o : {&o3, &o7}) {
            EXPECT_EQ(o->range, prn == 5 ? -0.886 : 0.0);
            EXPECT_EQ(o->sine, 1.0);
            EXPECT_EQ(std::memcmp(o->sat, receiver, sizeof receiver), 0);
        }
        EXPECT_EQ(o7.rate, 0.0);
    }
}
