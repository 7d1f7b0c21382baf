#ifndef SARVANE_EF18_READ_H
#define SARVANE_EF18_READ_H

#include <cstdio>

#include "ef18_header.h"
#include "ef18_sample.h"

// The readers take no lock on the stream (where the C library offers
// unlocked reads): no other thread may use it during a call.

// fread, without the C library's per-call stream lock where it has one:
// the streams read here belong to one reader at a time.
std::size_t readStream(void* bytes, std::size_t size, std::size_t count, std::FILE* stream);

// Header of a compact file, stream at byte 0; leaves it at byte 792.
// Returns 0 as soon as a read delivers nothing.
int readHeader(Ef18Header& header, std::FILE* stream);

// Header records 1 to 9 of a wide file, stream at byte 0; then seeks to
// byte 1320. Returns 0 when a read delivers nothing or the seek fails.
int readWideHeader(Ef18Header& header, std::FILE* stream);

// One sample record at the stream's position, decoded; orbit type 4 reads
// the wide record, any other the compact one.
int readSample(Ef18Sample& sample, std::FILE* stream, int orbitType);

#endif
