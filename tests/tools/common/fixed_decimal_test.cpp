/*
 * Checks decimal text held as an integer mantissa and a count of decimals, which lets scaling
 * round once from the digits instead of passing through a double. A table of cases drives parsing
 * followed by scaling; separate tests cover refused text, the nearest double of a scaled field and
 * fixed-point output.
 */
#include "fixed_decimal.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// The field is multiplied by factor * 10^power and rounded to an integer. Where fits is false the
// product exceeds 64 bits, as 1e19 does, and expected is not looked at.
struct ScaleCase {
    const char* field;
    int factor;
    int power;
    bool fits;
    std::int64_t expected;
};

void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << "'" << c.field << "' x " << c.factor << "e" << c.power;
}

class ScaleAndRound : public ::testing::TestWithParam<ScaleCase> {};

} // namespace

// For 18253.804139 the mantissa is 18253804139 with 6 decimals; times 2 it is 36507608278, and
// 10^(4-6) makes that 365076082.78, so 365076083 is expected.
TEST_P(ScaleAndRound, RoundsOnceFromTheDigitsHalvesAwayFromZero)
{
    const ScaleCase& c = GetParam();
    FixedDecimal d;
    ASSERT_TRUE(parseFixedDecimal(c.field, d));
    // A value that no case expects, so an output left unset cannot pass for a result.
    std::int64_t out = -12345;
    EXPECT_EQ(scaleAndRound(d, c.factor, c.power, out), c.fits);
    if (c.fits) {
        EXPECT_EQ(out, c.expected);
    }
}

// km to units of 0.05 m is x 2e4, us to units of 1e-10 s x 1e4.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleAndRound,
    ::testing::Values(ScaleCase{"  18253.804139", 2, 4, true, 365076083},  // .78 up
                      ScaleCase{" -14239.084265", 2, 4, true, -284781685}, // -.3 toward zero
                      ScaleCase{"      0.000025", 2, 4, true, 1},          // exactly half
                      ScaleCase{"     -0.000025", 2, 4, true, -1}, ScaleCase{"      0.000024", 2, 4, true, 0},
                      ScaleCase{"   -196.354993", 1, 4, true, -1963550},
                      ScaleCase{"      0.000050", 1, 4, true, 1},
                      ScaleCase{"107374.182350", 2, 4, true, 2147483647},
                      ScaleCase{"900.00000000", 1, 8, true, 90000000000}, ScaleCase{"5.", 1, 0, true, 5},
                      ScaleCase{".5", 1, 0, true, 1}, ScaleCase{"0", 9, 18, true, 0},
                      ScaleCase{"999999999999999999", 9, 0, true, 8999999999999999991},
                      ScaleCase{"999999999999999999", 1, 1, false, 0}, ScaleCase{"1", 1, 19, false, 0}));

TEST(FixedDecimal, RejectsWhatIsNoFixedPointNumber)
{
    FixedDecimal d;
    // The last text has 19 digits, one more than the longest number accepted in the cases above.
    for (const char* bad :
         {"", "    ", "1.2.3", "1e5", "--1", "+", ".", "12a", "1 2", "0x10", "1234567890123456789"})
        EXPECT_FALSE(parseFixedDecimal(bad, d)) << "'" << bad << "'";
    // Outer blanks and leading zeros go, but the trailing zero counts: -12340 with 3 decimals, not
    // -1234 with 2.
    ASSERT_TRUE(parseFixedDecimal("  -0012.340 ", d));
    EXPECT_EQ(d.mantissa, -12340);
    EXPECT_EQ(d.decimals, 3);
}

TEST(FixedDecimal, NearestDoubleIsTheCorrectlyRoundedScaledValue)
{
    // The second argument is a power of ten, here km to m. The comparison is exact, so the result
    // must be the very double that the literal gives.
    EXPECT_EQ(nearestDouble("  18253.804139", 3), 18253804.139);
    EXPECT_EQ(nearestDouble(" -0.000001", 3), -0.001);
    // Here km * 1000 in doubles rounds twice and lands one step off.
    EXPECT_EQ(nearestDouble("-18424.645692", 3), -18424645.692);
    // Keeps the case above meaningful: if the plain product were exact, that case would prove
    // nothing.
    EXPECT_NE(-18424.645692 * 1000.0, -18424645.692);
}

TEST(FixedDecimal, FormatFixedWritesEveryDigit)
{
    // 2.5 is an exact tie and goes to the even 2, unlike the halves in scaleAndRound. The double
    // nearest to 1.2345 lies just below it, hence .234.
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {{0.0, 3, "0.000"},
                 {-1.2345, 3, "-1.234"},
                 {2.5, 0, "2"},
                 {1e30, 3, "1000000000000000019884624838656.000"}};
    for (const Case& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value;
    // The largest double: 309 digits before the point, none lost.
    const std::string largest = formatFixed(std::numeric_limits<double>::max(), 3);
    // The 4 are the point and three decimals.
    EXPECT_EQ(largest.size(), 309u + 4u);
    EXPECT_EQ(largest.substr(0, 6), "179769");
    EXPECT_EQ(largest.substr(largest.size() - 4), ".000");
}
