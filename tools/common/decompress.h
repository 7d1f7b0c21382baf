#ifndef SARVANE_DECOMPRESS_H
#define SARVANE_DECOMPRESS_H

#include <cstddef>
#include <string>

// How a file's bytes are compressed, told from their first bytes (never
// from the name).
enum class Compression { none, gzip, compress, bzip2, xz, zstd };

// The compression whose signature starts `bytes` (`size` of them); none
// for anything else, an empty file included.
Compression detectCompression(const unsigned char* bytes, std::size_t size);

// "gzip", "compress (.Z)", ...
const char* compressionName(Compression c);

// The path that names standard input, as Unix tools take it. A process
// reads standard input once: the first read keeps its text (or its error)
// for the reads that follow, so that a tool may look at it before it reads
// it. Its bytes are bounded as a file's text is.
constexpr char standardInputPath[] = "-";
bool isStandardInput(const std::string& path);
// How messages name an input: "standard input" for "-", else its path.
std::string inputName(const std::string& path);
// The compression standard input was read through (none before it is read).
Compression standardInputCompression();

// The whole content of a file ("-": standard input), decompressed. gzip goes through zlib, which
// checks the CRC and length of every member; compress, bzip2, xz and zstd
// through libarchive's raw reader with only that one filter enabled, and
// never one that would run an external program. Data that end early throw
// "file:line: compressed data end unexpectedly (truncated file)", line being
// the one the decompressed text had reached; data that fail a check (gzip,
// bzip2, xz, zstd; compress has none) or cannot be decoded throw
// "file: corrupt <format> data (...)"; a file that cannot be opened throws
// "file: cannot open: ..."; text beyond 256 MiB (a decompression bomb, or
// no SP3 file) throws "file: more than 256 MiB of text: ...".
std::string readDecompressed(const std::string& path);

#endif
