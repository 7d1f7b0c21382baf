#include "line_reader.h"

#include <cerrno>
#include <cstring>
#include <zlib.h>

#include "tool_error.h"

namespace {
gzFile handle(void* file)
{
    return static_cast<gzFile>(file);
}
} // namespace

LineReader::LineReader(const std::string& path) : name(path), file(gzopen(path.c_str(), "rb"))
{
    if (file == nullptr)
        throw errorIn(path, std::string("cannot open: ") + std::strerror(errno));
    gzbuffer(handle(file), 1 << 17);
}

LineReader::~LineReader()
{
    gzclose(handle(file));
}

bool LineReader::next(std::string& line)
{
    line.clear();
    char buffer[4096];
    bool any = false;
    while (gzgets(handle(file), buffer, sizeof buffer) != nullptr) {
        any = true;
        const std::size_t n = std::strlen(buffer);
        line.append(buffer, n);
        if (n > 0 && buffer[n - 1] == '\n')
            break;
    }
    int code = Z_OK;
    const char* message = gzerror(handle(file), &code);
    if (code != Z_OK && code != Z_STREAM_END) {
        const std::string what = code == Z_BUF_ERROR
            ? "compressed data end unexpectedly (truncated file)"
            : std::string("read error: ") + (code == Z_ERRNO ? std::strerror(errno) : message);
        throw errorAt(name, number + 1, what);
    }
    if (!any)
        return false;
    ++number;
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}
