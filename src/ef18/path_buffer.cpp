/*
 * Builds paths in one buffer: the directory part stays, and each relative name overwrites the
 * last, changing what earlier returned pointers show.
 */
#include "path_buffer.h"

#include "bounded_copy.h"

namespace {
constexpr std::size_t maxDirectoryCopy = PathBuffer::capacity - 2; // 254
constexpr std::size_t maxPathLength = PathBuffer::capacity - 1;    // 255
} // namespace

bool directoryTooLong(const char* dir)
{
    // Returning at the terminator keeps a short string from being read past its end.
    for (std::size_t n = 0; n <= SARVANE_MAX_DIRECTORY_BYTES; ++n)
        if (dir[n] == '\0')
            return false;
    return true;
}

void PathBuffer::setDirectory(const char* dir)
{
    nameStart = boundedMultibyteCopy(text, dir, maxDirectoryCopy);
    text[maxDirectoryCopy] = '\0';
    if (nameStart > 0 && text[nameStart - 1] != '\\') {
        // After a full 254-byte copy the separator takes index 254 and the terminator 255, the
        // last.
        text[nameStart++] = '\\';
        text[nameStart] = '\0';
    }
}

const char* PathBuffer::compose(const char* name)
{
    if (name[0] == '\\' || (name[0] != '\0' && name[1] == ':'))
        return name;
    boundedMultibyteCopy(text + nameStart, name, maxPathLength - nameStart);
    text[maxPathLength] = '\0';
    return text;
}
