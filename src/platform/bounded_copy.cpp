#include "bounded_copy.h"

#include <cstring>

#if defined(_WIN32)
#  include <mbstring.h>

std::size_t boundedMultibyteCopy(char* dest, const char* src, std::size_t maxBytes)
{
    // The runtime's copy leaves the destination unterminated when it stops
    // at the count, so start from a cleared destination.
    std::memset(dest, 0, maxBytes + 1);
    _mbsnbcpy(reinterpret_cast<unsigned char*>(dest), reinterpret_cast<const unsigned char*>(src), maxBytes);
    dest[maxBytes] = '\0';
    return std::strlen(dest);
}

#else

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

// Length of the UTF-8 sequence that starts at s, or 1 for a byte that does
// not start a complete sequence (such bytes are copied one by one).
std::size_t sequenceLength(const unsigned char* s)
{
    const unsigned char lead = s[0];
    std::size_t length = 1;
    if (lead >= 0xC2u && lead <= 0xDFu)
        length = 2;
    else if (lead >= 0xE0u && lead <= 0xEFu)
        length = 3;
    else if (lead >= 0xF0u && lead <= 0xF4u)
        length = 4;
    for (std::size_t i = 1; i < length; ++i)
        if (!isContinuation(s[i]))
            return 1;
    return length;
}

} // namespace

std::size_t boundedMultibyteCopy(char* dest, const char* src, std::size_t maxBytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    std::size_t n = 0;
    while (s[n] != 0) {
        const std::size_t length = sequenceLength(s + n);
        if (n + length > maxBytes)
            break;
        std::memcpy(dest + n, s + n, length);
        n += length;
    }
    dest[n] = '\0';
    return n;
}

#endif
