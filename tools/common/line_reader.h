#ifndef SARVANE_LINE_READER_H
#define SARVANE_LINE_READER_H

#include <string>

// Reads a text file line by line, plain or gzip-compressed (zlib tells them
// apart by their first bytes). Line ends (LF or CR LF) are removed. Read
// errors, also compressed data that end too early, throw a ToolError that
// names the file and the line.
class LineReader {
public:
    explicit LineReader(const std::string& path);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line into `line`; false at the end of the file.
    bool next(std::string& line);
    // Number of the line last returned, from 1.
    long lineNumber() const { return number; }
    const std::string& path() const { return name; }

private:
    std::string name;
    void* file; // gzFile
    long number = 0;
};

#endif
