#ifndef SARVANE_SUMMARY_TEXT_H
#define SARVANE_SUMMARY_TEXT_H

#include <cstddef>
#include <string>

// The plural ending of a noun counted n times: "s" unless n is 1.
inline const char* pluralEnding(std::size_t n) { return n == 1 ? "" : "s"; }

// A count with its noun: "1 file", "2 files".
inline std::string counted(std::size_t n, const std::string& noun)
{
    return std::to_string(n) + ' ' + noun + pluralEnding(n);
}

#endif
