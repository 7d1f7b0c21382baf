#ifndef SARVANE_PATH_BUFFER_H
#define SARVANE_PATH_BUFFER_H

#include <cstddef>

#include "sarvane_c.h"

// A path of at most 255 characters: a directory part (empty, or ending in a
// backslash) that stays from one file to the next, then a file name.
class PathBuffer {
public:
    static constexpr std::size_t capacity = 256;
    // The longest name composed after the directory part: a half-day
    // orbit file's "ecfWWWWWD_HH.orb"; a clock file's "E\ecfWWWWWD.clk"
    // is shorter.
    static constexpr std::size_t longestName = 16;
    static_assert(SARVANE_MAX_DIRECTORY_BYTES + 1 + longestName == capacity - 1,
                  "the longest directory, a separator and the longest name fill a path");

    // Makes dir (at most 254 bytes of it, whole characters only) the
    // directory part, adding a backslash separator when it lacks one.
    void setDirectory(const char* dir);
    // The full path of `name`: the directory part followed by as much of the
    // name as fits. A name that is already absolute (a leading backslash or
    // a drive colon) is returned itself.
    const char* compose(const char* name);

    const char* path() const { return text; }
    std::size_t directoryLength() const { return nameStart; }

private:
    char text[capacity] = {};
    std::size_t nameStart = 0;
};

// Whether `dir` is longer than the library takes
// (SARVANE_MAX_DIRECTORY_BYTES): its files' paths would not fit.
bool directoryTooLong(const char* dir);

#endif
