#ifndef SARVANE_TOOL_ERROR_H
#define SARVANE_TOOL_ERROR_H

#include <stdexcept>
#include <string>

// A failure that a tool reports to its user and then exits with status 1.
// The message names the file, and the line where there is one.
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "file:line: what"
inline ToolError errorAt(const std::string& file, long line, const std::string& what)
{
    return ToolError(file + ":" + std::to_string(line) + ": " + what);
}

// "file: what"
inline ToolError errorIn(const std::string& file, const std::string& what)
{
    return ToolError(file + ": " + what);
}

#endif
