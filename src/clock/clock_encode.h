#ifndef SARVANE_CLOCK_ENCODE_H
#define SARVANE_CLOCK_ENCODE_H

#include <vector>

#include "clock_file.h"

// Writing precise clock files, the inverse of the library's reader; for the
// converter and the tests, never linked into the library.
//
// The whole file: `header` (its satellites and numbers, first epoch,
// interval and epoch count) and `values`, satellite by satellite, each
// header.epochs offsets in seconds; a NaN is written as clockMissingBits.
std::vector<unsigned char> encodeClockFile(const ClockFileHeader& header, const std::vector<double>& values);

#endif
