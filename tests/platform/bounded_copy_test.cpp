#include "bounded_copy.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "multibyte.h"

namespace {

struct CopyCase {
    const char* source;
    std::size_t maxBytes;
    const char* expected;
};

// Bytes beyond ASCII as \xNN, so that case names are plain text whatever
// the encoding.
void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << c.maxBytes << " bytes of ";
    for (const char* p = c.source; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x80) {
            *os << *p;
        } else {
            const char* hex = "0123456789ABCDEF";
            *os << "\\x" << hex[byte >> 4] << hex[byte & 15];
        }
    }
}

class BoundedCopy : public ::testing::TestWithParam<CopyCase> {};

} // namespace

TEST_P(BoundedCopy, CopiesWholeCharactersWithinTheLimit)
{
    const CopyCase& c = GetParam();
    MultibyteEncoding encoding;
    char dest[64];
    std::memset(dest, '#', sizeof dest);
    const std::size_t n = boundedMultibyteCopy(dest, c.source, c.maxBytes);
    EXPECT_STREQ(dest, c.expected);
    EXPECT_EQ(n, std::strlen(c.expected));
}

#if defined(_WIN32)
// Code page 932: "\x82\xA0" and "\x82\xA2" are two-byte characters, lead
// byte first; "\xB1" is a one-byte character.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedCopy,
    ::testing::Values(CopyCase{"orbits", 10, "orbits"}, CopyCase{"orbits", 3, "orb"}, CopyCase{"orbits", 0, ""},
                      CopyCase{"", 5, ""}, CopyCase{"ab\x82\xA0", 3, "ab"},
                      CopyCase{"ab\x82\xA0", 4, "ab\x82\xA0"}, CopyCase{"\x82\xA0\x82\xA2", 3, "\x82\xA0"},
                      CopyCase{"\xB1\x82\xA0", 2, "\xB1"}, CopyCase{"\xB1\xB1\xB1", 2, "\xB1\xB1"}));
#else
// "\xC3\xA9" is a two-byte e-acute, "\xE2\x82\xAC" the three-byte euro sign,
// "\xF0\x9F\x9B\xB0" a four-byte character.
INSTANTIATE_TEST_SUITE_P(Cases, BoundedCopy,
                         ::testing::Values(CopyCase{"orbits", 10, "orbits"}, CopyCase{"orbits", 3, "orb"},
                                           CopyCase{"orbits", 0, ""}, CopyCase{"", 5, ""},
                                           CopyCase{"ab\xC3\xA9", 3, "ab"},
                                           CopyCase{"ab\xC3\xA9", 4, "ab\xC3\xA9"},
                                           CopyCase{"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
                                           CopyCase{"x\xF0\x9F\x9B\xB0", 4, "x"},
                                           // Bytes that start no complete sequence are copied one by one.
                                           CopyCase{"a\x80\xC3z", 3, "a\x80\xC3"},
                                           CopyCase{"\xC3", 4, "\xC3"}));
#endif
