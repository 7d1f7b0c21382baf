#include "ef18_stream.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Taken from the heap, not the caller's stack, whose size the host chooses.
constexpr std::size_t blockSize = 64 * 1024;

// fread, without the C library's per-call stream lock where it has one.
std::size_t readFromFile(void* bytes, std::size_t size, std::size_t count, std::FILE* file)
{
#if defined(__GLIBC__)
    return fread_unlocked(bytes, size, count, file);
#else
    return std::fread(bytes, size, count, file);
#endif
}

} // namespace

Ef18Stream::Ef18Stream(std::FILE* file)
    : file(file), buffer(static_cast<unsigned char*>(std::malloc(blockSize))), next(buffer), end(buffer)
{
    // With a buffer of ours, one in the C stream would only copy twice.
    if (buffer != nullptr)
        std::setvbuf(file, nullptr, _IONBF, 0);
}

Ef18Stream::~Ef18Stream() { std::free(buffer); }

std::size_t Ef18Stream::readAcrossBlocks(void* out, std::size_t size, std::size_t count)
{
    if (buffer == nullptr)
        return readFromFile(out, size, count, file);
    auto* to = static_cast<unsigned char*>(out);
    const std::size_t wanted = size * count;
    std::size_t got = 0;
    while (got < wanted) {
        if (next == end) {
            const std::size_t filled = readFromFile(buffer, 1, blockSize, file);
            if (filled == 0)
                break;
            next = buffer;
            end = buffer + filled;
        }
        const std::size_t piece = std::min(wanted - got, static_cast<std::size_t>(end - next));
        std::memcpy(to + got, next, piece);
        next += piece;
        got += piece;
    }
    return size == 0 ? 0 : got / size;
}

int Ef18Stream::seek(long offset)
{
    // To a byte already in the buffer only the position in the buffer
    // moves. ftell gives the file position at the buffer's end, and fails,
    // as fseek would, where the stream cannot seek; the end-of-file mark is
    // cleared as fseek clears it.
    if (buffer != nullptr && offset >= 0) {
        const long bufferEnd = std::ftell(file);
        const long bufferStart = bufferEnd - static_cast<long>(end - buffer);
        if (bufferEnd >= 0 && offset >= bufferStart && offset <= bufferEnd) {
            std::clearerr(file);
            next = buffer + (offset - bufferStart);
            return 0;
        }
    }
    next = end = buffer;
    return std::fseek(file, offset, SEEK_SET);
}
