#ifndef SARVANE_LINE_READER_H
#define SARVANE_LINE_READER_H

#include <cstddef>
#include <string>

// Reads a text file line by line, plain or compressed in any of the formats
// of readDecompressed (told from the content). The whole file is
// decompressed first, so that corrupt compressed data are reported as such
// before any of their text is parsed. Line ends (LF or CR LF) are removed.
class LineReader {
public:
    explicit LineReader(const std::string& path);

    // The next line into `line`; false at the end of the file.
    bool next(std::string& line);
    // Number of the line last returned, from 1.
    long lineNumber() const { return number; }
    const std::string& path() const { return name; }

private:
    std::string name;
    std::string text;
    std::size_t at = 0;
    long number = 0;
};

#endif
