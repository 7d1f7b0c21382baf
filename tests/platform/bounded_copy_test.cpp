#include "bounded_copy.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

struct CopyCase {
    const char* source;
    std::size_t maxBytes;
    const char* expected;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.maxBytes << " bytes of " << c.source; }

class BoundedCopy : public ::testing::TestWithParam<CopyCase> {};

} // namespace

TEST_P(BoundedCopy, CopiesWholeCharactersWithinTheLimit)
{
    const CopyCase& c = GetParam();
    char dest[64];
    std::memset(dest, '#', sizeof dest);
    const std::size_t n = boundedMultibyteCopy(dest, c.source, c.maxBytes);
    EXPECT_STREQ(dest, c.expected);
    EXPECT_EQ(n, std::strlen(c.expected));
}

// "\xC3\xA9" is a two-byte e-acute, "\xE2\x82\xAC" the three-byte euro sign,
// "\xF0\x9F\x9B\xB0" a four-byte character.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedCopy,
    ::testing::Values(CopyCase{"orbits", 10, "orbits"}, CopyCase{"orbits", 3, "orb"},
                      CopyCase{"orbits", 0, ""}, CopyCase{"", 5, ""},
                      CopyCase{"ab\xC3\xA9", 3, "ab"}, CopyCase{"ab\xC3\xA9", 4, "ab\xC3\xA9"},
                      CopyCase{"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
                      CopyCase{"x\xF0\x9F\x9B\xB0", 4, "x"},
                      // Bytes that start no complete sequence are copied one by one.
                      CopyCase{"a\x80\xC3z", 3, "a\x80\xC3"}, CopyCase{"\xC3", 4, "\xC3"}));
