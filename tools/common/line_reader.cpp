/*
 * Walks one fully loaded text by an offset; a final newline adds no empty line, because the offset
 * then equals the text's size.
 */
#include "line_reader.h"

#include "decompress.h"

LineReader::LineReader(const std::string& path) : name(path), text(readDecompressed(path)) {}

bool LineReader::next(std::string& line)
{
    if (at >= text.size()) {
        line.clear();
        return false;
    }
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos)
        end = text.size();
    line.assign(text, at, end - at);
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}
