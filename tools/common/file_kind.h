#ifndef SARVANE_FILE_KIND_H
#define SARVANE_FILE_KIND_H

#include <cstddef>
#include <string>

#include "decompress.h"

// What a path names when it is there but is no regular file (symbolic
// links followed): "a directory", "a FIFO", "a character device", "a block
// device", "a socket" or "no regular file". Empty for a regular file and for
// a path that is not there (or cannot be looked at), which opening then
// reports. The tools read only regular files: a FIFO would block them until
// a writer came, a device would be read without end.
std::string nonRegularFileKind(const std::string& path);

// What is at a path where a regular file (wantDirectory false) or a
// directory (true) is wanted, as a message says it: "PATH is a FIFO, not a
// regular file", "PATH is a regular file, not a directory", "PATH is a
// symbolic link that loops". Empty where the path names what is wanted, is
// not there, or cannot be looked at.
std::string wrongKindText(const std::string& path, bool wantDirectory = false);

// The kinds of file a user may hand a tool. EF18 files carry no signature:
// a file that is none of the others is `other`, which the EF18 readers then
// check as EF18.
enum class FileKind {
    sp3,                     // SP3 orbits, versions a to d
    rinexClock,              // RINEX clock (type C)
    rinexObservation,        // RINEX observation (type O)
    compactRinexObservation, // compact (Hatanaka) RINEX observation
    rinexNavigation,         // RINEX navigation (types N, G, H, L)
    rinexMeteorological,     // RINEX meteorological (type M)
    antex,                   // ANTEX antenna phase centres
    clockFile,               // a clock file of this library (ecfWWWWD.clk)
    other,                   // none of these: an EF18 file, or nothing known
};

// A file's kind, and the compression its bytes were read through.
struct DetectedKind {
    FileKind kind = FileKind::other;
    Compression compression = Compression::none;
};

// The kind that content (decompressed) begins as: its first bytes, or its
// first line that is not blank (an SP3 file may start with an empty line).
FileKind fileKindOfContent(const char* bytes, std::size_t size);

// The kind of a file, told from its content and never from its name:
// compressed data are decompressed first (readDecompressed), and "-" is
// standard input. A file that cannot be read, or whose compressed data do
// not decompress, is `other` (with its compression): the reader that
// follows reports why, with the same message.
DetectedKind detectFileKind(const std::string& path);

// "an SP3 file", "a RINEX clock file", ..., "a clock file of this library";
// for other, "no file of a known kind".
const char* fileKindName(FileKind kind);

#endif
