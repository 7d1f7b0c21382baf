#ifndef SARVANE_FILE_OPEN_H
#define SARVANE_FILE_OPEN_H

#include <cstdint>
#include <cstdio>

// Opens a file for binary reading. Paths use the backslash as separator;
// on POSIX each backslash is turned into '/' for the open itself.
std::FILE* openForReading(const char* path);

// How many times openForReading has been called in this process, so that
// tests can tell whether a request touched the file system.
std::uint64_t fileOpenCount();

#endif
