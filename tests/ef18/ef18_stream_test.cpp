/*
 * Checks Ef18Stream reads and seeks against files whose every byte can be computed from its
 * offset. The fixture writes such a file and opens it, the test wraps the handle in a stream, and
 * each byte read is compared with the pattern at the offset where it should lie. The cases cover
 * reads cut by the end of the file, seeks in both directions and, outside Windows, a pipe. The
 * FILE has to outlive the stream, so it is closed only after the stream is gone.
 */
#include "ef18_stream.h"

#include <gtest/gtest.h>
#include <vector>
#ifndef _WIN32
#  include <unistd.h>
#endif

#include "ef18_fixture.h"
#include "temp_dir.h"

namespace {

// Byte i of the test files: a pattern that shows a byte out of place.
unsigned char patternByte(std::size_t i) { return static_cast<unsigned char>(i * 7 + i / 251); }

Ef18Bytes patternBytes(std::size_t n)
{
    Ef18Bytes bytes(n);
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256
    // is 1, so data shifted by a whole 256 shows up.
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = patternByte(i);
    return bytes;
}

class PatternFile : public ::testing::Test {
protected:
    // Call it once per test, since the fixture keeps a single handle to close.
    std::FILE* open(std::size_t size)
    {
        writeFile(dir.file("f"), patternBytes(size));
        file = std::fopen(dir.file("f").c_str(), "rb");
        return file;
    }
    // The destructor body runs before the members are destroyed, so the file is closed before dir
    // goes.
    ~PatternFile() override
    {
        if (file != nullptr)
            std::fclose(file);
    }

    TempDir dir;
    std::FILE* file = nullptr;
};

} // namespace

TEST_F(PatternFile, FieldsAcrossManyBlocksComeInFileOrder)
{
    constexpr std::size_t size = 300000; // several blocks, the last one partly filled
    Ef18Stream stream(open(size));
    const std::size_t fieldSizes[] = {1, 1, 12, 4, 24, 288, 3, 8};
    std::size_t at = 0;
    for (int i = 0; at < size; ++i) {
        const std::size_t n = fieldSizes[i % 8];
        unsigned char field[288];
        // The eight sizes add up to 341, so 879 rounds end at 299739. The last 261 bytes take
        // fields of 1, 1, 12, 4 and 24, and then 219 of the 288 asked for.
        const std::size_t whole = std::min(n, size - at);
        ASSERT_EQ(stream.read(field, 1, n), whole) << "at " << at;
        for (std::size_t k = 0; k < whole; ++k)
            ASSERT_EQ(field[k], patternByte(at + k)) << "at " << at + k;
        at += whole;
    }
    unsigned char byte = 0;
    EXPECT_EQ(stream.read(&byte, 1, 1), 0u);
}

TEST_F(PatternFile, ACutElementCountsAsMissingAndIsConsumed)
{
    Ef18Stream stream(open(10));
    std::uint32_t values[3] = {0, 0, 0};
    EXPECT_EQ(stream.read(values, 4, 3), 2u); // 8 bytes whole, 2 of the third
    EXPECT_EQ(stream.read(values, 1, 1), 0u); // nothing is left after the cut element
}

TEST_F(PatternFile, SeekMovesTheReadsInEitherDirection)
{
    Ef18Stream stream(open(200000));
    unsigned char field[4];
    ASSERT_EQ(stream.read(field, 4, 1), 1u);
    for (long offset : {1320L, 70000L, 5L, 199998L}) {
        ASSERT_EQ(stream.seek(offset), 0) << offset;
        // At 199998 only 2 of the 4 bytes exist. Reading elements of size 1 makes the count show
        // them.
        const std::size_t left = std::min<std::size_t>(4, 200000 - offset);
        ASSERT_EQ(stream.read(field, 1, 4), left) << offset;
        for (std::size_t k = 0; k < left; ++k)
            EXPECT_EQ(field[k], patternByte(offset + k)) << offset;
    }
    EXPECT_EQ(stream.seek(250000), 0); // past the end, as fseek allows
    EXPECT_EQ(stream.read(field, 1, 1), 0u);
}

// Both reads before the loop run into the end of the file, so a seek must also undo that state,
// not just move the position.
TEST_F(PatternFile, SeekAfterTheEndOfTheFileReadsAgain)
{
    Ef18Stream stream(open(2000));
    std::vector<unsigned char> all(3000);
    ASSERT_EQ(stream.read(all.data(), 1, all.size()), 2000u);
    ASSERT_EQ(stream.read(all.data(), 1, 1), 0u);
    for (long offset : {100L, 1999L, 0L}) {
        ASSERT_EQ(stream.seek(offset), 0);
        unsigned char byte = 0;
        ASSERT_EQ(stream.read(&byte, 1, 1), 1u) << offset;
        EXPECT_EQ(byte, patternByte(offset)) << offset;
    }
}

#ifndef _WIN32
TEST(Ef18Stream, APipeGivesItsBytesInPiecesAndCannotSeek)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const Ef18Bytes bytes = patternBytes(5000);
    // Nothing reads yet, so all 5000 bytes must fit in the pipe's own buffer or write would block.
    for (std::size_t at = 0; at < bytes.size(); at += 700) // written in pieces, before any read
        ASSERT_GT(write(ends[1], bytes.data() + at, std::min<std::size_t>(700, bytes.size() - at)), 0);
    // Without this close the reader would never see the end of the data, and the second read,
    // which asks for 10 bytes too many, would wait forever.
    close(ends[1]);
    std::FILE* file = fdopen(ends[0], "rb");
    ASSERT_NE(file, nullptr);
    {
        Ef18Stream stream(file);
        std::vector<unsigned char> got(bytes.size() + 10);
        EXPECT_EQ(stream.read(got.data(), 1, 18), 18u);
        EXPECT_EQ(stream.read(got.data() + 18, 1, got.size() - 18), bytes.size() - 18);
        got.resize(bytes.size());
        EXPECT_EQ(got, bytes);
        EXPECT_NE(stream.seek(1320), 0);
    }
    // This also closes ends[0], which fdopen handed over to the FILE.
    std::fclose(file);
}
#endif
