#include "ef18_read.h"

#include <cstdint>

#include "ef18_header_fields.h"
#include "little_endian.h"

namespace {

constexpr std::size_t largestField = 288;
constexpr long wideHeaderRecordsRead = 9;

// One read of `count` elements; delivers when at least one element came.
template <class T> bool readValues(Ef18Stream& stream, T* out, std::size_t count)
{
    unsigned char bytes[largestField];
    const std::size_t got = stream.read(bytes, sizeof(T), count);
    for (std::size_t i = 0; i < got; ++i)
        out[i] = little_endian::decode<T>(bytes + i * sizeof(T));
    return got > 0;
}

// Each field straight from the stream, one read per field.
auto fieldsOf(Ef18Stream& stream)
{
    return [&stream](auto* out, std::size_t count) { return readValues(stream, out, count); };
}

// Reads the compact header layout from a wide file: each 18-byte record is
// followed by 12 discarded bytes, a run that crosses a record end is read in
// pieces, and nothing after record 9 is read.
class WideHeaderReader {
public:
    explicit WideHeaderReader(Ef18Stream& stream) : stream(stream) {}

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
        unsigned char scratch[ef18WideHeaderPadding];
        return readValues(stream, scratch, sizeof scratch);
    }

    Ef18Stream& stream;
    long offset = 0; // position in the compact layout
};

} // namespace

int readHeader(Ef18Header& header, Ef18Stream& stream)
{
    return visitHeaderFields(header, fieldsOf(stream)) ? 1 : 0;
}

int readWideHeader(Ef18Header& header, Ef18Stream& stream)
{
    if (!visitHeaderFields(header, WideHeaderReader(stream)))
        return 0;
    return stream.seek(ef18HeaderBytes(Ef18Encoding::wide)) == 0 ? 1 : 0;
}

int readEf18Header(Ef18Header& header, Ef18Stream& stream, Ef18Encoding encoding)
{
    return encoding == Ef18Encoding::wide ? readWideHeader(header, stream) : readHeader(header, stream);
}

bool ef18_read_detail::readSampleByFields(Ef18Sample& sample, Ef18Stream& stream, bool wide)
{
    return readSampleFields(sample, wide, fieldsOf(stream));
}
