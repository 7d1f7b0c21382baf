// Compressed inputs, told from their content: a bundled day in each format,
// made at test time with the format's own program, and corrupt and
// truncated copies.
#include "decompress.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

#include "file_kind.h"
#include "sp3_file.h"
#include "temp_dir.h"
#include "tool_error.h"
#include "tool_test_support.h"

namespace {

struct Format {
    const char* name;    // as the messages give it
    const char* command; // compresses standard input to standard output
    Compression compression;
};

void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }

const Format formats[] = {
    {"gzip", "gzip -9 -n -c", Compression::gzip}, {"compress (.Z)", "compress -f -c", Compression::compress},
    {"bzip2", "bzip2 -9 -c", Compression::bzip2}, {"xz", "xz -c", Compression::xz},
    {"zstd", "zstd -q -c", Compression::zstd},
};

std::string textOf(const Lines& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return text;
}

// The message of the ToolError that reading `path` as SP3 throws.
std::string sp3Error(const std::string& path)
{
    try {
        readSp3File(path);
    } catch (const ToolError& e) {
        return e.what();
    }
    return "read";
}

class Compressed : public ::testing::TestWithParam<Format> {
protected:
    // The shell command that compresses `from` into `to`.
    static std::string compressing(const std::string& from, const std::string& to)
    {
        return "sh -c '" + std::string(GetParam().command) + " <" + from + " >" + to + "'";
    }

    // A bundled day, plain, and compressed in the format under a name that
    // says nothing of it.
    void SetUp() override
    {
        writeLines(plain, day);
        const CommandResult r = runCommand(compressing(plain, packed));
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    TempDir dir;
    const Lines day = readTextLines(tenDays()[1]);
    const std::string plain = dir.file("day.sp3"), packed = dir.file("day.bin");
};

} // namespace

TEST_P(Compressed, IsToldFromItsContentAndReadWhole)
{
    const std::vector<unsigned char> bytes = readFileBytes(packed);
    EXPECT_EQ(detectCompression(bytes.data(), bytes.size()), GetParam().compression);
    const DetectedKind kind = detectFileKind(packed);
    EXPECT_EQ(kind.kind, FileKind::sp3);
    EXPECT_EQ(kind.compression, GetParam().compression);
    EXPECT_TRUE(readDecompressed(packed) == textOf(day));
    const Sp3File f = readSp3File(packed);
    EXPECT_EQ(f.epochs.size(), 96u);
    EXPECT_EQ(f.epochs.back().records.back().line, readSp3File(plain).epochs.back().records.back().line);
}

TEST_P(Compressed, CorruptOrCutDataAreACompressionError)
{
    std::vector<unsigned char> bytes = readFileBytes(packed);
    const std::string cut = dir.file("cut.bin");
    writeFile(cut, std::vector<unsigned char>(bytes.begin(), bytes.end() - 20));
    bytes[bytes.size() / 2] ^= 0x55;
    const std::string bad = dir.file("bad.bin");
    writeFile(bad, bytes);

    const Format& f = GetParam();
    if (f.compression == Compression::compress) {
        // compress has no check: the damage shows in the text.
        EXPECT_EQ(sp3Error(bad).find("corrupt"), std::string::npos);
        return;
    }
    const std::string corrupt = sp3Error(bad);
    const std::string head = bad + ": corrupt " + f.name + " data (";
    EXPECT_EQ(corrupt.substr(0, head.size()), head) << corrupt;
    EXPECT_EQ(corrupt.back(), ')');

    const std::string truncated = sp3Error(cut);
    const std::string tail = ": compressed data end unexpectedly (truncated file)";
    EXPECT_EQ(truncated.substr(0, cut.size() + 1), cut + ":") << truncated;
    ASSERT_GT(truncated.size(), tail.size());
    EXPECT_EQ(truncated.substr(truncated.size() - tail.size()), tail) << truncated;
}

TEST_P(Compressed, EmptyContentIsAnEmptyFile)
{
    const std::string empty = dir.file("empty.bin");
    ASSERT_EQ(runCommand(compressing("/dev/null", empty)).exitCode, 0);
    EXPECT_EQ(sp3Error(empty), empty + ": empty file, not SP3");
}

INSTANTIATE_TEST_SUITE_P(Formats, Compressed, ::testing::ValuesIn(formats),
                         [](const ::testing::TestParamInfo<Format>& info) {
                             const std::string command = info.param.command;
                             return command.substr(0, command.find(' ')); // the program's name
                         });

// zlib checks what libarchive's gzip reader was seen to pass: a damaged
// stored (uncompressed) block, and a wrong length in the trailer.
TEST(GzipChecks, StoredBlocksAndTheLengthTrailerAreChecked)
{
    TempDir dir;
    const std::string stored = dir.file("stored.gz");
    const std::string text = textOf(readTextLines(tenDays()[1]));
    gzFile out = gzopen(stored.c_str(), "wb0");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gzwrite(out, text.data(), static_cast<unsigned>(text.size())), static_cast<int>(text.size()));
    gzclose(out);
    EXPECT_TRUE(readDecompressed(stored) == text);

    std::vector<unsigned char> bytes = readFileBytes(stored);
    std::vector<unsigned char> damaged = bytes;
    damaged[bytes.size() / 2] ^= 0x01;
    writeFile(dir.file("damaged.gz"), damaged);
    EXPECT_EQ(sp3Error(dir.file("damaged.gz")),
              dir.file("damaged.gz") + ": corrupt gzip data (incorrect data check)");

    std::vector<unsigned char> length = bytes;
    length[bytes.size() - 1] ^= 0x01; // the top byte of the length
    writeFile(dir.file("length.gz"), length);
    EXPECT_EQ(sp3Error(dir.file("length.gz")),
              dir.file("length.gz") + ": corrupt gzip data (incorrect length check)");
}

TEST(PlainInput, EmptyAndPlainFilesAreReadAsText)
{
    TempDir dir;
    writeFile(dir.file("empty.sp3.bz2"), {});
    EXPECT_EQ(sp3Error(dir.file("empty.sp3.bz2")), dir.file("empty.sp3.bz2") + ": empty file, not SP3");
    const Lines day = sp3Lines({});
    writeLines(dir.file("plain.sp3.gz"), day);
    EXPECT_TRUE(readDecompressed(dir.file("plain.sp3.gz")) == textOf(day));
}

TEST(DecompressionBomb, TextBeyond256MiBStopsEarly)
{
    TempDir dir;
    const std::string bomb = dir.file("bomb.sp3");
    ASSERT_EQ(runCommand("sh -c 'head -c 300M /dev/zero | zstd -q -c >" + bomb + "'").exitCode, 0);
    EXPECT_LT(std::filesystem::file_size(bomb), 100000u);
    EXPECT_EQ(sp3Error(bomb), bomb + ": more than 256 MiB of text: too large for an SP3 file");
}
