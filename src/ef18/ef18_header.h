#ifndef SARVANE_EF18_HEADER_H
#define SARVANE_EF18_HEADER_H

#include <cstdint>

#include "ef18_family.h" // the orbit types, which choose the encoding

// Sizes of the EF18 encodings: fixed-length records, 44 of them in the
// header, samples from record 45 on.
constexpr int ef18HeaderRecords = 44;
constexpr int ef18CompactRecordSize = 18;
constexpr int ef18WideRecordSize = 30;
// A wide header's records each hold a compact one, then this many bytes
// that readers skip.
constexpr int ef18WideHeaderPadding = ef18WideRecordSize - ef18CompactRecordSize;
static_assert(ef18WideHeaderPadding == 12, "12 bytes");

// Bytes of one record of an encoding, header or sample.
constexpr int ef18RecordBytes(Ef18Encoding encoding)
{
    return encoding == Ef18Encoding::wide ? ef18WideRecordSize : ef18CompactRecordSize;
}

// Bytes of the header of an encoding; its samples start there.
constexpr long ef18HeaderBytes(Ef18Encoding encoding) { return ef18HeaderRecords * ef18RecordBytes(encoding); }
static_assert(ef18HeaderBytes(Ef18Encoding::compact) == 792, "44 x 18 bytes");
static_assert(ef18HeaderBytes(Ef18Encoding::wide) == 1320, "44 x 30 bytes");
constexpr int ef18PrnListSize = 85;

struct Ef18FloatGroup {
    double values[2];
    std::uint8_t tail[2];
};

struct Ef18IntegerGroup {
    std::int16_t first;
    std::int32_t values[8];
    std::uint8_t tail[2];
};

// An EF18 header, field by field in file order. The library uses
// epochCount, gpsWeek, weekSeconds, epochInterval, satCount and prnList; the
// other fields are read and carried along.
struct Ef18Header {
    std::int16_t startYear;
    std::int8_t startMonth;
    std::int8_t startDay;
    std::int8_t startHour;
    std::int8_t startMinute;
    double startSecond;
    std::uint32_t epochCount;
    char dataUsed[5];
    char coordSystem[5];
    char orbitLabel[3];
    char agency[4];
    std::uint8_t reserved35[1];
    std::uint16_t gpsWeek;
    double weekSeconds;
    double epochInterval;
    std::int32_t startMjd;
    double startDayFraction;
    std::uint8_t satCount;
    std::uint8_t reserved67[5];
    std::uint8_t prnList[ef18PrnListSize];
    std::uint8_t reserved157[5];
    std::int8_t accuracy[ef18PrnListSize];
    std::uint8_t reserved247[5];
    std::uint8_t reserved252[108];
    Ef18FloatGroup floatGroups[4];
    Ef18IntegerGroup integerGroups[2];
    std::uint8_t reserved504[288];
};

#endif
