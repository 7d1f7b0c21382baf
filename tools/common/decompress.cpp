#include "decompress.h"

#include <algorithm>
#if SARVANE_HAVE_LIBARCHIVE
#  include <archive.h>
#endif
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>
#include <zlib.h>

#include "tool_error.h"

namespace {

constexpr std::size_t signatureBytes = 6;
constexpr std::size_t blockSize = 1 << 17;
// Text is held whole, so a few bytes that decompress to gigabytes must
// stop early: ten times the largest daily multi-GNSS SP3 file at 30 s.
constexpr std::size_t largestText = std::size_t{256} << 20; // 256 MiB

// Appends a block of text, or throws when the text grows beyond its bound.
void append(std::string& text, const char* block, std::size_t n, const std::string& path)
{
    if (n > largestText - text.size())
        throw errorIn(path, "more than 256 MiB of text: too large for an SP3 file");
    text.append(block, n);
}

bool startsWith(const unsigned char* bytes, std::size_t size, std::initializer_list<unsigned char> magic)
{
    return size >= magic.size() && std::equal(magic.begin(), magic.end(), bytes);
}

// The line that decompressed text has reached: one after its last newline.
long lineReached(const std::string& text)
{
    return static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
}

ToolError corrupt(const std::string& path, Compression c, const std::string& why)
{
    return errorIn(path, std::string("corrupt ") + compressionName(c) + " data (" + why + ")");
}

ToolError truncated(const std::string& path, const std::string& text)
{
    return errorAt(path, lineReached(text), "compressed data end unexpectedly (truncated file)");
}

class GzipReader {
public:
    explicit GzipReader(const std::string& path) : file(gzopen(path.c_str(), "rb")) {}
    ~GzipReader()
    {
        if (file != nullptr)
            gzclose(file);
    }
    GzipReader(const GzipReader&) = delete;
    GzipReader& operator=(const GzipReader&) = delete;
    gzFile file;
};

// Plain files and gzip, through zlib (which passes plain bytes through).
std::string readWithZlib(const std::string& path, Compression c)
{
    const GzipReader reader(path);
    gzFile file = reader.file;
    if (file == nullptr)
        throw errorIn(path, std::string("cannot open: ") + std::strerror(errno));
    gzbuffer(file, blockSize);
    std::string text;
    std::vector<char> buffer(blockSize);
    int n = 0;
    while ((n = gzread(file, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
        append(text, buffer.data(), static_cast<std::size_t>(n), path);
    int code = Z_OK;
    std::string message = gzerror(file, &code);
    if (message.compare(0, path.size() + 2, path + ": ") == 0) // zlib names the file itself
        message.erase(0, path.size() + 2);
    const int savedErrno = errno;
    if (n < 0 || (code != Z_OK && code != Z_STREAM_END)) {
        if (code == Z_BUF_ERROR)
            throw truncated(path, text);
        if (code == Z_DATA_ERROR)
            throw corrupt(path, c, message);
        throw errorAt(path, lineReached(text),
                      "read error: " + (code == Z_ERRNO ? std::string(std::strerror(savedErrno)) : message));
    }
    return text;
}

#if SARVANE_HAVE_LIBARCHIVE

class ArchiveReader {
public:
    ArchiveReader() : a(archive_read_new()) {}
    ~ArchiveReader() { archive_read_free(a); }
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
    archive* a;
};

// compress, bzip2, xz and zstd, through libarchive's raw format: the file
// is one stream of data. Only the one filter is enabled; ARCHIVE_WARNING
// from enabling it means that libarchive would run an external program.
std::string readWithLibarchive(const std::string& path, Compression c)
{
    ArchiveReader reader;
    archive* a = reader.a;
    if (a == nullptr)
        throw errorIn(path, "cannot decompress: out of memory");
    int enabled = ARCHIVE_FATAL;
    switch (c) {
    case Compression::compress:
        enabled = archive_read_support_filter_compress(a);
        break;
    case Compression::bzip2:
        enabled = archive_read_support_filter_bzip2(a);
        break;
    case Compression::xz:
        enabled = archive_read_support_filter_xz(a);
        break;
    case Compression::zstd:
        enabled = archive_read_support_filter_zstd(a);
        break;
    default:
        break;
    }
    if (enabled != ARCHIVE_OK)
        throw errorIn(path, std::string(compressionName(c)) + " data cannot be read: this build has no " +
                                compressionName(c) + " decompression library");
    // The empty format for compressed nothing, which raw does not take.
    if (archive_read_support_format_raw(a) != ARCHIVE_OK || archive_read_support_format_empty(a) != ARCHIVE_OK)
        throw errorIn(path, "cannot decompress: " + std::string(archive_error_string(a)));

    std::string text;
    const auto failure = [&]() {
        const char* why = archive_error_string(a);
        const std::string reason = why != nullptr ? why : "unknown error";
        if (archive_errno(a) == ENOENT || archive_errno(a) == EACCES)
            return errorIn(path, "cannot open: " + reason);
        // libarchive tells data that end early only by its messages.
        if (reason.find("runcated") != std::string::npos || reason.find("remature end") != std::string::npos ||
            reason.find("No progress is possible") != std::string::npos)
            return truncated(path, text);
        return corrupt(path, c, reason);
    };
    if (archive_read_open_filename(a, path.c_str(), blockSize) != ARCHIVE_OK)
        throw failure();
    archive_entry* entry = nullptr;
    const int header = archive_read_next_header(a, &entry);
    if (header == ARCHIVE_EOF)
        return text;
    if (header != ARCHIVE_OK)
        throw failure();
    std::vector<char> buffer(blockSize);
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0)
            throw failure();
        append(text, buffer.data(), static_cast<std::size_t>(n), path);
    }
    return text;
}

#else

// Builds without libarchive (the Windows cross build) read plain and gzip
// inputs only.
std::string readWithLibarchive(const std::string& path, Compression c)
{
    throw errorIn(path, std::string(compressionName(c)) + " data cannot be read: this build has no libarchive");
}

#endif

} // namespace

Compression detectCompression(const unsigned char* bytes, std::size_t size)
{
    if (startsWith(bytes, size, {0x1f, 0x8b}))
        return Compression::gzip;
    if (startsWith(bytes, size, {0x1f, 0x9d}))
        return Compression::compress;
    if (startsWith(bytes, size, {'B', 'Z', 'h'}))
        return Compression::bzip2;
    if (startsWith(bytes, size, {0xfd, '7', 'z', 'X', 'Z', 0x00}))
        return Compression::xz;
    if (startsWith(bytes, size, {0x28, 0xb5, 0x2f, 0xfd}))
        return Compression::zstd;
    return Compression::none;
}

const char* compressionName(Compression c)
{
    switch (c) {
    case Compression::gzip:
        return "gzip";
    case Compression::compress:
        return "compress (.Z)";
    case Compression::bzip2:
        return "bzip2";
    case Compression::xz:
        return "xz";
    case Compression::zstd:
        return "zstd";
    default:
        return "uncompressed";
    }
}

std::string readDecompressed(const std::string& path)
{
    unsigned char signature[signatureBytes] = {};
    std::size_t got = 0;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        got = std::fread(signature, 1, sizeof signature, f);
        std::fclose(f);
    } else {
        throw errorIn(path, std::string("cannot open: ") + std::strerror(errno));
    }
    const Compression c = detectCompression(signature, got);
    if (c == Compression::none || c == Compression::gzip)
        return readWithZlib(path, c);
    return readWithLibarchive(path, c);
}
