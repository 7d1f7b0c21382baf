#ifndef SARVANE_BOUNDED_COPY_H
#define SARVANE_BOUNDED_COPY_H

#include <cstddef>

// Copies at most maxBytes bytes of the NUL-terminated text src to dest,
// never splitting a multibyte character (UTF-8 on POSIX, the active code
// page on Windows), and terminates dest after the bytes copied. dest must
// have room for maxBytes + 1 bytes. Returns the number of bytes copied.
std::size_t boundedMultibyteCopy(char* dest, const char* src, std::size_t maxBytes);

#endif
