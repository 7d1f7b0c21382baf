/*
 * Checks that formatStatusMessage turns an error record into the text of its code, filled in with
 * the arguments that setStatus captured. Each case holds a function that builds the record when
 * its test runs, and one parameterized test compares the text. The cases cover codes with and
 * without arguments, an over-long path and codes without a message of their own.
 */
#include "status_text.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "case_name.h"

namespace {

struct StatusCase {
    const char* what;
    std::function<ErrorStatus()> status;
    std::string expected;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.what; }

class StatusText : public ::testing::TestWithParam<StatusCase> {};

ErrorStatus make(int code) // setStatus needs a record of its own
{
    ErrorStatus s{};
    return setStatus(s, code);
}

// Longer than the 64 characters that a record keeps of a text, so that the cut shows.
const std::string longPath(100, 'p');

} // namespace

TEST_P(StatusText, FormatsTheMessageOfItsCodeWithTheCapturedArguments)
{
    EXPECT_EQ(formatStatusMessage(GetParam().status()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusText,
    ::testing::Values(StatusCase{"loaded", [] { return make(1); }, "OK"},
                      StatusCase{"cleared", [] { return ErrorStatus{}.clear(); }, "No error"},
                      StatusCase{"not found",
                                 [] {
                                     // The lambda's return type is deduced without a reference, so
                                     // the record is copied out before s goes away.
                                     ErrorStatus s{};
                                     return setStatus(s, 3, "EF18 ", "out/ecf20480.ore");
                                 },
                                 "EF18 File \"out/ecf20480.ore\" not found"},
                      StatusCase{"inconsistent, path cut at 64",
                                 [] {
                                     ErrorStatus s{};
                                     // Of the 100 characters 64 remain, and the closing quote and
                                     // the rest of the message must still follow.
                                     return setStatus(s, 4, "EF18 ", longPath.c_str());
                                 },
                                 "EF18 File \"" + std::string(64, 'p') + "\" inconsistent"},
                      StatusCase{"allocation, unsigned 32 bits",
                                 [] {
                                     ErrorStatus s{};
                                     // The largest unsigned 32-bit value; printed as signed it
                                     // would come out as -1.
                                     return setStatus(s, 5, 4294967295u);
                                 },
                                 "Can't allocate 4294967295 more bytes of memory"},
                      StatusCase{"integer, double and text",
                                 [] {
                                     ErrorStatus s{};
                                     // 45000.25 is exact in binary, so one decimal is a tie, and
                                     // rounding to even gives 45000.2, not 45000.3.
                                     return setStatus(s, 8, 2048, 45000.25, "f.orb");
                                 },
                                 "Epoch (week 2048 secs 45000.2) not available in \"f.orb\""},
                      StatusCase{"unknown code",
                                 [] {
                                     ErrorStatus s{};
                                     return setStatus(s, 99);
                                 },
                                 "Unknown error code nr 99"},
                      StatusCase{"code outside the table",
                                 [] {
                                     ErrorStatus s{};
                                     // The code is set directly, so no arguments were captured and
                                     // the number in the message has to come from the code itself.
                                     s.code = static_cast<StatusCode>(21);
                                     return s;
                                 },
                                 "Unknown error code nr 21"}),
    CaseNameFromWhat());
