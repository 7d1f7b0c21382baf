#ifndef SARVANE_FILE_OPEN_H
#define SARVANE_FILE_OPEN_H

#include <cstdint>
#include <cstdio>

// Opens a file for binary reading. Paths use the backslash as separator;
// on POSIX each backslash is turned into '/' for the open itself. Only a
// regular file (a disk file on Windows) is opened, after following symbolic
// links: a directory, FIFO or device gives null, without blocking and
// without being read.
std::FILE* openForReading(const char* path);

// The size in bytes of the open stream's file; false when it cannot be
// told. The stream's position is kept.
bool streamSize(std::FILE* file, std::uint64_t& size);

// Opens a file for binary reading under the same rule, with the path as
// the platform takes it (no backslash translation): only a regular file,
// never blocking on or reading anything else. Null otherwise, with errno
// set when the file system refused (ENOENT, EACCES, ...); for a file that
// is there but no regular file errno is EINVAL.
std::FILE* openRegularFile(const char* path);

// How many times openForReading has been called in this process, so that
// tests can tell whether a request touched the file system.
std::uint64_t fileOpenCount();

#endif
