#ifndef SARVANE_EF18_STREAM_H
#define SARVANE_EF18_STREAM_H

#include <cstddef>
#include <cstdio>
#include <cstring>

// A C stream being read field by field, through a buffer of its own: a
// field's read is a copy out of the buffer, and the C stream is asked for
// large blocks only, which it reads straight into that buffer. Without a
// buffer (none could be allocated) every read goes to the C stream.
//
// A read gives what fread gives: the number of whole elements delivered,
// with the bytes of a cut last element consumed. The C stream is not
// locked: no other thread may use it meanwhile. Closing it stays with the
// caller.
class Ef18Stream {
public:
    explicit Ef18Stream(std::FILE* file);
    ~Ef18Stream();
    Ef18Stream(const Ef18Stream&) = delete;
    Ef18Stream& operator=(const Ef18Stream&) = delete;

    std::size_t read(void* out, std::size_t size, std::size_t count)
    {
        const std::size_t bytes = size * count;
        if (bytes <= static_cast<std::size_t>(end - next)) {
            std::memcpy(out, next, bytes);
            next += bytes;
            return count;
        }
        return readAcrossBlocks(out, size, count);
    }

    // The next n bytes, consumed as by one read of them, when all of them
    // are in the buffer; otherwise null, with nothing consumed.
    const unsigned char* take(std::size_t n)
    {
        if (n > static_cast<std::size_t>(end - next))
            return nullptr;
        const unsigned char* bytes = next;
        next += n;
        return bytes;
    }

    // Moves to byte `offset` from the start, as fseek does; 0 on success.
    int seek(long offset);

private:
    std::size_t readAcrossBlocks(void* out, std::size_t size, std::size_t count);

    std::FILE* file;
    unsigned char* buffer;
    const unsigned char* next; // the unread bytes of the buffer: [next, end)
    const unsigned char* end;
};

#endif
