/*
 * Writes EF18 headers and samples to a temporary file, reads them back through the stream readers
 * and compares the fields. The bytes come from Ef18Fixture or the append helpers, are wrapped in
 * StreamOf, and go to the compact reader, the wide reader or the one that picks by encoding. Where
 * the end position matters, a byte of 0x42 follows the header and the next read shows where the
 * reader stopped. The cut tests shorten such bytes to find lengths at which a reader returns 0.
 */
#include "ef18_read.h"

#include <cstring>
#include <gtest/gtest.h>

#include "ef18_fixture.h"
#include "temp_dir.h"

namespace {

// Reads `bytes` through a real file, as the loader does.
class StreamOf {
public:
    explicit StreamOf(const Ef18Bytes& bytes) : file(openWritten(dir, bytes)), stream(file) {}
    ~StreamOf() { std::fclose(file); }
    Ef18Stream& get() { return stream; }
    // The next byte the readers would read, or -1 at the end.
    int nextByte()
    {
        unsigned char byte = 0;
        return stream.read(&byte, 1, 1) == 1 ? byte : -1;
    }

private:
    static std::FILE* openWritten(const TempDir& dir, const Ef18Bytes& bytes)
    {
        writeFile(dir.file("f"), bytes);
        return std::fopen(dir.file("f").c_str(), "rb");
    }

    // Members are built in this order: the directory must exist before the file is written into
    // it, and the file must be open before the stream takes it. The destructor body closes the
    // file before the directory is destroyed.
    TempDir dir;
    std::FILE* file;
    Ef18Stream stream;
};

Ef18Header fullHeader()
{
    // Week and day number agree: week 2048 starts 2048 x 7 = 14336 days after day 44244, and 86400
    // s adds one more day, which gives the startMjd of 58581 set below.
    Ef18Header h = makeHeader(2048, 86400.0, 900.0, 96, {1, 2, 3, 32});
    h.startYear = 2019;
    h.startMonth = 4;
    h.startDay = 8;
    h.startHour = 0;
    h.startMinute = 0;
    h.startSecond = 0.5;
    std::memcpy(h.dataUsed, "ORBIT", 5);
    std::memcpy(h.coordSystem, "IGS14", 5);
    std::memcpy(h.orbitLabel, "FIT", 3);
    std::memcpy(h.agency, "WHU ", 4);
    h.startMjd = 58581;
    h.startDayFraction = 0.25;
    // Replaces the four PRNs given to makeHeader with 1, 2, 3 and so on through the whole list,
    // while satCount stays 4. Distinct values in both arrays make a shift by one entry visible.
    for (int i = 0; i < ef18PrnListSize; ++i) {
        h.prnList[i] = static_cast<std::uint8_t>(i + 1);
        h.accuracy[i] = static_cast<std::int8_t>(-i);
    }
    h.floatGroups[2].values[1] = -1.5e300;
    h.integerGroups[1].first = -7;
    h.integerGroups[1].values[7] = 123456789;
    // Last byte of the header: 504 + 287 = 791 of 792 bytes, so a reader that stops early loses
    // it.
    h.reserved504[287] = 0xEE;
    return h;
}

bool sameBytes(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

} // namespace

TEST(Ef18ReadHeader, CompactRoundTripOfEveryField)
{
    Ef18Fixture file;
    file.header = fullHeader();
    Ef18Bytes bytes = file.headerBytes();
    ASSERT_EQ(bytes.size(), 792u);
    EXPECT_EQ(bytes[36] | bytes[37] << 8, 2048); // gpsWeek at offset 36, little-endian
    EXPECT_EQ(bytes[66], 4);                     // satCount
    EXPECT_EQ(bytes[72 + 3], 4);                 // prnList[3]

    bytes.push_back(0x42);
    StreamOf stream(bytes);
    Ef18Header read{};
    ASSERT_EQ(readHeader(read, stream.get()), 1);
    EXPECT_EQ(stream.nextByte(), 0x42); // at byte 792
    const Ef18Header& h = file.header;
    EXPECT_EQ(read.startYear, 2019);
    EXPECT_EQ(read.startSecond, 0.5);
    EXPECT_EQ(read.epochCount, 96u);
    EXPECT_TRUE(sameBytes(read.agency, "WHU ", 4));
    EXPECT_EQ(read.gpsWeek, 2048);
    EXPECT_EQ(read.weekSeconds, 86400.0);
    EXPECT_EQ(read.epochInterval, 900.0);
    EXPECT_EQ(read.startMjd, 58581);
    EXPECT_EQ(read.startDayFraction, 0.25);
    EXPECT_EQ(read.satCount, 4);
    EXPECT_TRUE(sameBytes(read.prnList, h.prnList, sizeof h.prnList));
    EXPECT_TRUE(sameBytes(read.accuracy, h.accuracy, sizeof h.accuracy));
    EXPECT_EQ(read.floatGroups[2].values[1], -1.5e300);
    EXPECT_EQ(read.integerGroups[1].first, -7);
    EXPECT_EQ(read.integerGroups[1].values[7], 123456789);
    EXPECT_EQ(read.reserved504[287], 0xEE);
}

TEST(Ef18ReadHeader, CompactCutInsideTheHeader)
{
    Ef18Fixture file;
    file.header = fullHeader();
    Ef18Bytes bytes = file.headerBytes();
    // The last run starts at byte 504, so 503 bytes leave it with nothing; the 600 bytes below
    // leave it 96 of its 288.
    for (std::size_t size : {0, 1, 17, 100, 503}) {
        Ef18Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        StreamOf stream(cut);
        Ef18Header read{};
        EXPECT_EQ(readHeader(read, stream.get()), 0) << size;
    }
    // Cut inside the last 288-byte run: that run still delivers something.
    Ef18Bytes cut(bytes.begin(), bytes.begin() + 600);
    StreamOf stream(cut);
    Ef18Header read{};
    EXPECT_EQ(readHeader(read, stream.get()), 1);
}

TEST(Ef18ReadHeader, WideReadsRecordsOneToNineOnly)
{
    Ef18Fixture file;
    file.header = fullHeader();
    file.wide = true;
    file.filler = 0xA5;
    Ef18Bytes bytes = file.headerBytes();
    // Both encodings hold 44 records: 44 x 18 = 792 bytes compact and 44 x 30 = 1320 wide. Compact
    // byte 18r + c therefore lies at wide byte 30r + c: satCount moves from 66 = 3 x 18 + 12 to
    // 102 = 3 x 30 + 12.
    ASSERT_EQ(bytes.size(), 1320u);
    // prnList entry i lies at 120 + 30 (i div 18) + i mod 18.
    for (int i = 0; i < ef18PrnListSize; ++i)
        EXPECT_EQ(bytes[120 + 30 * (i / 18) + i % 18], i + 1) << i;
    EXPECT_EQ(bytes[102], 4); // satCount
    // Records 1 to 9 end at 9 x 30 = 270. Overwriting the rest shows up in the fields if the
    // reader takes anything from there.
    for (std::size_t b = 270; b < 1320; ++b)
        bytes[b] = 0x77; // never read
    bytes.push_back(0x42);

    StreamOf stream(bytes);
    Ef18Header read{};
    std::memset(read.accuracy, 0x11, sizeof read.accuracy);
    ASSERT_EQ(readWideHeader(read, stream.get()), 1);
    EXPECT_EQ(stream.nextByte(), 0x42); // at byte 1320
    EXPECT_EQ(read.gpsWeek, 2048);
    EXPECT_EQ(read.weekSeconds, 86400.0);
    EXPECT_EQ(read.epochInterval, 900.0);
    EXPECT_EQ(read.epochCount, 96u);
    EXPECT_EQ(read.satCount, 4);
    EXPECT_EQ(read.startDayFraction, 0.25);
    EXPECT_TRUE(sameBytes(read.prnList, file.header.prnList, sizeof read.prnList));
    for (std::int8_t a : read.accuracy)
        EXPECT_EQ(a, 0x11); // fields of records 10 to 44 keep what they held
}

TEST(Ef18ReadHeader, WideNeedsTwoHundredFiftyNineBytes)
{
    Ef18Fixture file;
    file.header = fullHeader();
    file.wide = true;
    const Ef18Bytes bytes = file.headerBytes();
    // Record 9 starts at 240 and its 18 data bytes end at 258. A file of 258 bytes still fails,
    // and one more byte is enough.
    for (std::size_t size : {0, 29, 200, 258}) {
        StreamOf stream(Ef18Bytes(bytes.begin(), bytes.begin() + static_cast<long>(size)));
        Ef18Header read{};
        EXPECT_EQ(readWideHeader(read, stream.get()), 0) << size;
    }
    for (std::size_t size : {259, 700}) {
        StreamOf stream(Ef18Bytes(bytes.begin(), bytes.begin() + static_cast<long>(size)));
        Ef18Header read{};
        EXPECT_EQ(readWideHeader(read, stream.get()), 1) << size; // seeking past the end succeeds
    }
}

// Each encoding's header by its own reader: the fields land, the stream
// stops at the first sample, and only the compact reader reaches the
// accuracy codes of records 10 to 44.
TEST(Ef18ReadHeader, ByEncodingTakesThatEncodingsReader)
{
    for (const Ef18Encoding encoding : {Ef18Encoding::compact, Ef18Encoding::wide}) {
        const bool wide = encoding == Ef18Encoding::wide;
        Ef18Fixture file;
        file.header = fullHeader();
        file.wide = wide;
        file.filler = 0xA5;
        Ef18Bytes bytes = file.headerBytes();
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(ef18HeaderBytes(encoding)));
        bytes.push_back(0x42);
        StreamOf stream(bytes);
        Ef18Header read{};
        std::memset(read.accuracy, 0x11, sizeof read.accuracy);
        ASSERT_EQ(readEf18Header(read, stream.get(), encoding), 1) << wide;
        EXPECT_EQ(stream.nextByte(), 0x42) << wide;
        EXPECT_EQ(read.gpsWeek, 2048) << wide;
        EXPECT_EQ(read.epochInterval, 900.0) << wide;
        EXPECT_EQ(read.satCount, 4) << wide;
        EXPECT_TRUE(sameBytes(read.prnList, file.header.prnList, sizeof read.prnList)) << wide;
        // fullHeader stores -1 in accuracy[1]; the wide reader leaves the 0x11 put there
        // beforehand.
        EXPECT_EQ(read.accuracy[1], wide ? 0x11 : -1) << wide;
    }
}

TEST(Ef18ReadSample, CompactCoordinatesDecodeToMetres)
{
    // One unit is 0.05 m: 20 gives 1.0 and -1 gives -0.05. The largest 32-bit value checks that
    // the product is formed in double, as a float could not hold its centimetres.
    const std::int32_t units[3] = {20, -1, 2147483647};
    Ef18Bytes bytes;
    appendCompactSample(bytes, 0, 3, units, -5);
    ASSERT_EQ(bytes.size(), 18u);

    StreamOf stream(bytes);
    Ef18Sample s{};
    ASSERT_EQ(readSample(s, stream.get(), Ef18Encoding::compact), 1);
    EXPECT_EQ(s.posFlag, 0);
    EXPECT_EQ(s.clockFlag, 3);
    EXPECT_EQ(s.pos[0], 1.0);
    EXPECT_EQ(s.pos[1], -0.05);
    EXPECT_EQ(s.pos[2], 107374182.35000001);
    EXPECT_EQ(s.clockOffset, -5);
}

TEST(Ef18ReadSample, WideCoordinatesAreTakenAsTheyAre)
{
    // Negative zero equals zero under ==, so the comparison below goes by bytes and catches a lost
    // sign.
    const double metres[3] = {26560000.123456789, -0.0, -1.0e-300};
    Ef18Bytes bytes;
    appendWideSample(bytes, 7, 0, metres, 12345);
    ASSERT_EQ(bytes.size(), 30u);

    StreamOf stream(bytes);
    Ef18Sample s{};
    ASSERT_EQ(readSample(s, stream.get(), Ef18Encoding::wide), 1);
    EXPECT_EQ(s.posFlag, 7);
    EXPECT_EQ(s.clockFlag, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(sameBytes(&s.pos[k], &metres[k], sizeof(double))) << k;
    EXPECT_EQ(s.clockOffset, 12345);
}

TEST(Ef18ReadSample, CutRecordFails)
{
    const std::int32_t units[3] = {1, 2, 3};
    Ef18Bytes bytes;
    appendCompactSample(bytes, 0, 0, units, 9);
    for (std::size_t size : {0, 1, 2, 13}) {
        StreamOf stream(Ef18Bytes(bytes.begin(), bytes.begin() + static_cast<long>(size)));
        Ef18Sample s{};
        EXPECT_EQ(readSample(s, stream.get(), Ef18Encoding::compact), 0) << size;
    }
}
