#ifndef SARVANE_EF18_READ_H
#define SARVANE_EF18_READ_H

#include <cstdint>

#include "ef18_family.h"
#include "ef18_header.h"
#include "ef18_sample.h"
#include "ef18_stream.h"
#include "little_endian.h"

// Header of a compact file, stream at byte 0; leaves it at byte 792.
// Returns 0 as soon as a read delivers nothing.
int readHeader(Ef18Header& header, Ef18Stream& stream);

// Header records 1 to 9 of a wide file, stream at byte 0; then seeks to
// byte 1320. Returns 0 when a read delivers nothing or the seek fails.
int readWideHeader(Ef18Header& header, Ef18Stream& stream);

// The header of a file of the given encoding, stream at byte 0: readHeader
// or readWideHeader, as the encoding asks.
int readEf18Header(Ef18Header& header, Ef18Stream& stream, Ef18Encoding encoding);

// One sample record of the given encoding at the stream's position,
// decoded. Inline: a load calls it for every sample of a file.
inline int readSample(Ef18Sample& sample, Ef18Stream& stream, Ef18Encoding encoding);

namespace ef18_read_detail {

// The four fields of a sample record, each with one read of `read`, and the
// coordinates decoded.
template <class Read> bool readSampleFields(Ef18Sample& sample, bool wide, Read&& read)
{
    if (!read(&sample.posFlag, 1) || !read(&sample.clockFlag, 1))
        return false;
    if (wide) {
        if (!read(sample.pos, 3))
            return false;
    } else {
        std::int32_t units[3] = {0, 0, 0};
        if (!read(units, 3))
            return false;
        for (int i = 0; i < 3; ++i)
            sample.pos[i] = static_cast<double>(units[i]) * ef18CompactUnit;
    }
    return read(&sample.clockOffset, 1);
}

// Reads of fields from a record held whole in memory: each delivers all its
// elements.
class RecordReader {
public:
    explicit RecordReader(const unsigned char* record) : at(record) {}

    template <class T> bool operator()(T* out, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i, at += sizeof(T))
            out[i] = little_endian::decode<T>(at);
        return true;
    }

private:
    const unsigned char* at;
};

// The sample's fields, each read from the stream on its own.
bool readSampleByFields(Ef18Sample& sample, Ef18Stream& stream, bool wide);

} // namespace ef18_read_detail

inline int readSample(Ef18Sample& sample, Ef18Stream& stream, Ef18Encoding encoding)
{
    using namespace ef18_read_detail;
    const bool wide = encoding == Ef18Encoding::wide;
    // Nearly always the whole record is buffered, and its four reads are
    // taken straight from the buffer; at a block's end, and in a cut file,
    // each field is read on its own.
    if (const unsigned char* record = stream.take(ef18RecordBytes(encoding)))
        return readSampleFields(sample, wide, RecordReader(record)) ? 1 : 0;
    return readSampleByFields(sample, stream, wide) ? 1 : 0;
}

#endif
