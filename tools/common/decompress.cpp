#include "decompress.h"

#include <algorithm>
#if SARVANE_HAVE_LIBARCHIVE
#  include <archive.h>
#endif
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include <zlib.h>

#include "file_kind.h"
#include "file_open.h"
#include "tool_error.h"

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#else
#  include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
int duplicateDescriptor(int fd) { return _dup(fd); }
int closeDescriptor(int fd) { return _close(fd); }
long readDescriptor(int fd, void* into, unsigned n) { return _read(fd, into, n); }
bool rewindDescriptor(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }
#else
int duplicateDescriptor(int fd) { return dup(fd); }
int closeDescriptor(int fd) { return close(fd); }
long readDescriptor(int fd, void* into, unsigned n) { return static_cast<long>(read(fd, into, n)); }
bool rewindDescriptor(int fd) { return lseek(fd, 0, SEEK_SET) == 0; }
#endif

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
    // zlib closes the descriptor it is given: it gets a copy of the file's.
    explicit GzipReader(int fd)
    {
        const int copy = duplicateDescriptor(fd);
        file = copy < 0 ? nullptr : gzdopen(copy, "rb");
        if (copy >= 0 && file == nullptr)
            closeDescriptor(copy);
    }
    ~GzipReader()
    {
        if (file != nullptr)
            gzclose(file);
    }
    GzipReader(const GzipReader&) = delete;
    GzipReader& operator=(const GzipReader&) = delete;
    gzFile file = nullptr;
};

// Plain files and gzip, through zlib (which passes plain bytes through).
std::string readWithZlib(const std::string& path, int fd, Compression c)
{
    const GzipReader reader(fd);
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
    // zlib names the file itself, by its descriptor: "<fd:4>: ".
    if (const std::size_t end = message.find(">: ");
        message.compare(0, 4, "<fd:") == 0 && end != std::string::npos)
        message.erase(0, end + 3);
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
std::string readWithLibarchive(const std::string& path, int fd, Compression c)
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
    if (archive_read_open_fd(a, fd, blockSize) != ARCHIVE_OK)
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
std::string readWithLibarchive(const std::string& path, int, Compression c)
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

namespace {

// The text of an open file's descriptor, decompressed as its first bytes say.
std::string readOpenFile(const std::string& path, int fd, Compression& c)
{
    // The readers take the descriptor: the signature is read from it
    // directly, with no stream buffer ahead of the offset set back to 0.
    unsigned char signature[signatureBytes] = {};
    std::size_t got = 0;
    for (;;) {
        const long n = readDescriptor(fd, signature + got, static_cast<unsigned>(sizeof signature - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw errorIn(path, std::string("read error: ") + std::strerror(errno));
        if (n == 0 || (got += static_cast<std::size_t>(n)) == sizeof signature)
            break;
    }
    if (!rewindDescriptor(fd))
        throw errorIn(path, std::string("read error: ") + std::strerror(errno));
    c = detectCompression(signature, got);
    if (c == Compression::none || c == Compression::gzip)
        return readWithZlib(path, fd, c);
    return readWithLibarchive(path, fd, c);
}

// Standard input as it was read, once.
struct StandardInput {
    bool read = false;
    std::string text;
    std::string error; // the message of the first read's ToolError
    Compression compression = Compression::none;
};

StandardInput& standardInput()
{
    static StandardInput held;
    return held;
}

// Standard input, which may be a pipe, is copied into an unnamed temporary
// file (bounded as text is), which the readers can set back to its start.
std::string readStandardInput(Compression& c)
{
    const std::string name = inputName(standardInputPath);
#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> copy(std::tmpfile(), std::fclose);
    if (!copy)
        throw errorIn(name, std::string("cannot hold a copy: ") + std::strerror(errno));
    std::vector<char> buffer(blockSize);
    std::size_t total = 0;
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), stdin);
        if (n == 0)
            break;
        if (n > largestText - total)
            throw errorIn(name, "more than 256 MiB of input: too large for an SP3 file");
        total += n;
        if (std::fwrite(buffer.data(), 1, n, copy.get()) != n)
            throw errorIn(name, std::string("cannot hold a copy: ") + std::strerror(errno));
    }
    if (std::ferror(stdin))
        throw errorIn(name, std::string("read error: ") + std::strerror(errno));
    if (std::fflush(copy.get()) != 0 || !rewindDescriptor(fileno(copy.get())))
        throw errorIn(name, std::string("cannot hold a copy: ") + std::strerror(errno));
    return readOpenFile(name, fileno(copy.get()), c);
}

} // namespace

bool isStandardInput(const std::string& path) { return path == standardInputPath; }

std::string inputName(const std::string& path) { return isStandardInput(path) ? "standard input" : path; }

Compression standardInputCompression() { return standardInput().compression; }

std::string readDecompressed(const std::string& path)
{
    if (isStandardInput(path)) {
        StandardInput& in = standardInput();
        if (!in.read) {
            in.read = true;
            try {
                in.text = readStandardInput(in.compression);
            } catch (const ToolError& e) {
                in.error = e.what();
            }
        }
        if (!in.error.empty())
            throw ToolError(in.error);
        return in.text;
    }
    // Only a regular file is read, as the library reads its files: a FIFO
    // would wait for a writer and a device would be read up to the bound.
    const std::string kind = nonRegularFileKind(path);
    if (!kind.empty())
        throw errorIn(path, "not a regular file (" + kind + ")");
    std::FILE* opened = openRegularFile(path.c_str());
    if (opened == nullptr)
        throw errorIn(path, errno == EINVAL ? std::string("not a regular file")
                                            : std::string("cannot open: ") + std::strerror(errno));
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened, std::fclose);
    Compression c = Compression::none;
    return readOpenFile(path, fileno(opened), c);
}
