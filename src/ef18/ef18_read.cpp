#include "ef18_read.h"

#include <cstdint>

#include "ef18_header_fields.h"
#include "little_endian.h"

namespace {

constexpr std::size_t largestField = 288;
constexpr long wideHeaderRecordsRead = 9;
constexpr int wideDiscardedBytes = ef18WideRecordSize - ef18CompactRecordSize;

// One read of `count` elements; delivers when at least one element came.
template <class T> bool readValues(std::FILE* stream, T* out, std::size_t count)
{
    unsigned char bytes[largestField];
    const std::size_t got = readStream(bytes, sizeof(T), count, stream);
    for (std::size_t i = 0; i < got; ++i)
        out[i] = little_endian::decode<T>(bytes + i * sizeof(T));
    return got > 0;
}

// Reads the compact header layout from a wide file: each 18-byte record is
// followed by 12 discarded bytes, a run that crosses a record end is read in
// pieces, and nothing after record 9 is read.
class WideHeaderReader {
public:
    explicit WideHeaderReader(std::FILE* stream) : stream(stream) {}

    template <class T> bool operator()(T* out, std::size_t count)
    {
        while (count > 0 && offset < wideHeaderRecordsRead * ef18CompactRecordSize) {
            const std::size_t room = ef18CompactRecordSize - offset % ef18CompactRecordSize;
            const std::size_t piece = count * sizeof(T) <= room ? count : room / sizeof(T);
            if (!readValues(stream, out, piece))
                return false;
            out += piece;
            count -= piece;
            offset += static_cast<long>(piece * sizeof(T));
            if (offset % ef18CompactRecordSize == 0 && !discardRecordTail())
                return false;
        }
        return true;
    }

private:
    bool discardRecordTail()
    {
        unsigned char scratch[wideDiscardedBytes];
        return readValues(stream, scratch, sizeof scratch);
    }

    std::FILE* stream;
    long offset = 0; // position in the compact layout
};

} // namespace

std::size_t readStream(void* bytes, std::size_t size, std::size_t count, std::FILE* stream)
{
#if defined(__GLIBC__)
    return fread_unlocked(bytes, size, count, stream);
#else
    return std::fread(bytes, size, count, stream);
#endif
}

int readHeader(Ef18Header& header, std::FILE* stream)
{
    return visitHeaderFields(header, [stream](auto* out, std::size_t count) {
        return readValues(stream, out, count);
    }) ? 1 : 0;
}

int readWideHeader(Ef18Header& header, std::FILE* stream)
{
    if (!visitHeaderFields(header, WideHeaderReader(stream)))
        return 0;
    return std::fseek(stream, ef18WideHeaderSize, SEEK_SET) == 0 ? 1 : 0;
}

int readSample(Ef18Sample& sample, std::FILE* stream, int orbitType)
{
    if (!readValues(stream, &sample.posFlag, 1) || !readValues(stream, &sample.clockFlag, 1))
        return 0;
    if (orbitType == ef18WideOrbitType) {
        if (!readValues(stream, sample.pos, 3))
            return 0;
    } else {
        std::int32_t units[3] = {0, 0, 0};
        if (!readValues(stream, units, 3))
            return 0;
        for (int i = 0; i < 3; ++i)
            sample.pos[i] = static_cast<double>(units[i]) * ef18CompactUnit;
    }
    return readValues(stream, &sample.clockOffset, 1) ? 1 : 0;
}
