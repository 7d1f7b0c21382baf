/*
 * Tells what a path names from its file status, and what a file holds from its content.
 * detectFileKind reads a file's head, has compressed data decompressed, and hands the bytes to
 * fileKindOfContent. That checks for the clock file magic, then gives the first line that is not
 * blank to kindOfFirstLine. A ToolError on the way is swallowed, which leaves the kind as other.
 */
#include "file_kind.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include "clock_file.h"
#include "file_open.h"
#include "fixed_decimal.h"
#include "rinex_clock.h"
#include "sp3_file.h"
#include "tool_error.h"

namespace {

// Enough for the blank lines some SP3 files start with and a first line.
constexpr std::size_t headBytes = 4096;

// Columns count from 1 and the field is 20 wide: column 61 takes in 61 to 80, where RINEX headers
// hold their label.
bool labelIs(const std::string& line, std::size_t column, std::string_view label)
{
    return trimField(columns(line, column, column + 19)) == label;
}

// The kind that a RINEX header's first line names in column 21.
FileKind rinexKind(char type)
{
    switch (type) {
    case 'O':
        return FileKind::rinexObservation;
    case 'N':
    case 'G':
    case 'H':
    case 'L':
        return FileKind::rinexNavigation;
    case 'M':
        return FileKind::rinexMeteorological;
    // A header of type C gets here only when isRinexClockHeaderLine has refused its line.
    default:
        return FileKind::other;
    }
}

FileKind kindOfFirstLine(const std::string& line)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    if (looksLikeSp3Text(bytes, line.size()))
        return FileKind::sp3;
    // Must come before the general RINEX label test: rinexKind has no case for type C, so a clock
    // file would end as other there.
    if (isRinexClockHeaderLine(line))
        return FileKind::rinexClock;
    if (labelIs(line, 61, "RINEX VERSION / TYPE"))
        return rinexKind(line.size() > 20 ? line[20] : ' ');
    if (labelIs(line, 61, "CRINEX VERS   / TYPE"))
        return FileKind::compactRinexObservation;
    if (labelIs(line, 61, "ANTEX VERSION / SYST"))
        return FileKind::antex;
    return FileKind::other;
}

} // namespace

std::string nonRegularFileKind(const std::string& path)
{
    namespace fs = std::filesystem;
    // With an error_code, status reports a failed look-up instead of throwing it; a path that is
    // not there then gives an empty answer.
    std::error_code ec;
    const fs::file_status s = fs::status(path, ec);
    if (!fs::exists(s) || fs::is_regular_file(s))
        return {};
    switch (s.type()) {
    case fs::file_type::directory:
        return "a directory";
    case fs::file_type::fifo:
        return "a FIFO";
    case fs::file_type::character:
        return "a character device";
    case fs::file_type::block:
        return "a block device";
    case fs::file_type::socket:
        return "a socket";
    default:
        return "no regular file";
    }
}

std::string wrongKindText(const std::string& path, bool wantDirectory)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status s = fs::status(path, ec);
    // Tested before exists, which is false for a looping link too and would return the empty text.
    if (ec == std::errc::too_many_symbolic_link_levels)
        return path + " is a symbolic link that loops";
    if (!fs::exists(s) || (wantDirectory ? fs::is_directory(s) : fs::is_regular_file(s)))
        return {};
    // nonRegularFileKind is empty for a regular file, so that case, met only when a directory is
    // wanted, is named here.
    const std::string kind = fs::is_regular_file(s) ? "a regular file" : nonRegularFileKind(path);
    return path + " is " + kind + ", not " + (wantDirectory ? "a directory" : "a regular file");
}

FileKind fileKindOfContent(const char* bytes, std::size_t size)
{
    // The size test comes first so that memcmp never reads past a short buffer.
    if (size >= sizeof clockFileMagic && std::memcmp(bytes, clockFileMagic, sizeof clockFileMagic) == 0)
        return FileKind::clockFile;
    // Only the first 4096 bytes are searched: a file whose blank lines fill them is other, and a
    // longer first line is judged by its start.
    const std::string_view text(bytes, size < headBytes ? size : headBytes);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without a newline ends at the text's end; `at` then becomes size + 1, which
        // stops the loop.
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(at, end - at));
        // Drops the carriage return of a CRLF line end, so that the line tests see the same text
        // either way.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!isBlank(line))
            return kindOfFirstLine(line);
        at = end + 1;
    }
    return FileKind::other;
}

DetectedKind detectFileKind(const std::string& path)
{
    DetectedKind detected;
    char head[headBytes];
    std::size_t size = 0;
    // Standard input skips the look at the head, as bytes taken here would be lost to later
    // readers; readDecompressed keeps its text for them.
    if (!isStandardInput(path)) {
        // openRegularFile refuses anything but a regular file, unopened.
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(openRegularFile(path.c_str()), std::fclose);
        if (!file)
            return detected;
        size = std::fread(head, 1, sizeof head, file.get());
        detected.compression = detectCompression(reinterpret_cast<const unsigned char*>(head), size);
        // Uncompressed files are judged by the head alone, without reading the rest.
        if (detected.compression == Compression::none) {
            detected.kind = fileKindOfContent(head, size);
            return detected;
        }
    }
    try {
        const std::string text = readDecompressed(path);
        // Asked only after the read, since standard input's compression is none until then. A
        // file's was set from its head, so it stays known even when decompression throws.
        if (isStandardInput(path))
            detected.compression = standardInputCompression();
        detected.kind = fileKindOfContent(text.data(), text.size());
    } catch (const ToolError&) {
    }
    return detected;
}

const char* fileKindName(FileKind kind)
{
    switch (kind) {
    case FileKind::sp3:
        return "an SP3 file";
    case FileKind::rinexClock:
        return "a RINEX clock file";
    case FileKind::rinexObservation:
        return "a RINEX observation file";
    case FileKind::compactRinexObservation:
        return "a compact RINEX observation file";
    case FileKind::rinexNavigation:
        return "a RINEX navigation file";
    case FileKind::rinexMeteorological:
        return "a RINEX meteorological file";
    case FileKind::antex:
        return "an ANTEX file";
    case FileKind::clockFile:
        return "a clock file of this library";
    default:
        return "no file of a known kind";
    }
}
