/*
 * Serialises EF18 headers and samples onto the end of a byte vector, one value at a time through a
 * little-endian helper, so struct padding never reaches the output. Headers take their field order
 * from visitHeaderFields, which the readers share. The sample functions spell out their own order,
 * which must stay that of readSampleFields.
 */
#include "ef18_encode.h"

#include "ef18_header_fields.h"
#include "little_endian.h"

namespace {

template <class T> void appendValues(Ef18Bytes& out, const T* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char bytes[sizeof(T)];
        little_endian::encode(values[i], bytes);
        out.insert(out.end(), bytes, bytes + sizeof(T));
    }
}

} // namespace

void appendHeader(Ef18Bytes& out, const Ef18Header& header, bool wide, unsigned char filler)
{
    Ef18Bytes compact;
    compact.reserve(ef18HeaderBytes(Ef18Encoding::compact));
    // The visitor returns true each time, because a false would end the walk and leave the header
    // short.
    visitHeaderFields(header, [&compact](const auto* values, std::size_t count) {
        appendValues(compact, values, count);
        return true;
    });
    if (!wide) {
        out.insert(out.end(), compact.begin(), compact.end());
        return;
    }
    // The record at index 2 starts at compact byte 36 and lands at byte 60 of the wide header, 12
    // filler bytes having followed each record before it.
    for (int record = 0; record < ef18HeaderRecords; ++record) {
        const auto start = compact.begin() + record * ef18CompactRecordSize;
        out.insert(out.end(), start, start + ef18CompactRecordSize);
        out.insert(out.end(), ef18WideHeaderPadding, filler);
    }
}

void appendCompactSample(Ef18Bytes& out, std::uint8_t posFlag, std::uint8_t clockFlag,
                         const std::int32_t units[3], std::int32_t clockOffset)
{
    appendValues(out, &posFlag, 1);
    appendValues(out, &clockFlag, 1);
    appendValues(out, units, 3);
    appendValues(out, &clockOffset, 1);
}

// 1 + 1 + 3 x 8 + 4 bytes make the 30 of a wide record.
void appendWideSample(Ef18Bytes& out, std::uint8_t posFlag, std::uint8_t clockFlag, const double metres[3],
                      std::int32_t clockOffset)
{
    appendValues(out, &posFlag, 1);
    appendValues(out, &clockFlag, 1);
    appendValues(out, metres, 3);
    appendValues(out, &clockOffset, 1);
}
