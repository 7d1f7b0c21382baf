#ifndef SARVANE_EF18_ENCODE_H
#define SARVANE_EF18_ENCODE_H

#include <cstdint>
#include <vector>

#include "ef18_header.h"

// Encoding of EF18 files, the inverse of the readers. Not part of the
// library itself (which only reads); the converter and the tests use it.
using Ef18Bytes = std::vector<unsigned char>;

// The 792-byte compact header, or the 1320-byte wide header in which each
// compact record is followed by 12 bytes of `filler`.
void appendHeader(Ef18Bytes& out, const Ef18Header& header, bool wide, unsigned char filler = 0);

// One 18-byte compact sample: coordinates in units of 0.05 m.
void appendCompactSample(Ef18Bytes& out, std::uint8_t posFlag, std::uint8_t clockFlag,
                         const std::int32_t units[3], std::int32_t clockOffset);

// One 30-byte wide sample: coordinates in metres.
void appendWideSample(Ef18Bytes& out, std::uint8_t posFlag, std::uint8_t clockFlag, const double metres[3],
                      std::int32_t clockOffset);

#endif
