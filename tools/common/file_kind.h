#ifndef SARVANE_FILE_KIND_H
#define SARVANE_FILE_KIND_H

#include <string>

// What a path names when it is there but is no regular file (symbolic
// links followed): "a directory", "a FIFO", "a character device", "a block
// device", "a socket" or "no regular file". Empty for a regular file and for
// a path that is not there (or cannot be looked at), which opening then
// reports. The tools read only regular files: a FIFO would block them until
// a writer came, a device would be read without end.
std::string nonRegularFileKind(const std::string& path);

#endif
