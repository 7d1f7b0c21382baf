#ifndef SARVANE_OUTPUT_FILES_H
#define SARVANE_OUTPUT_FILES_H

#include <string>
#include <vector>

#include "ef18_encode.h"

struct NamedBytes {
    std::string name;
    const Ef18Bytes* bytes;
};

// Writes each file into `dir` (created when missing) under its name. Every
// file is first written in full to a temporary name in `dir`; only when all
// of them are, they are renamed to their names. A failure removes the
// temporary files and throws a ToolError: no file is ever left partly
// written, and an existing file of the same name stays as it was until it
// is replaced whole.
void writeFilesAtomically(const std::string& dir, const std::vector<NamedBytes>& files);

#endif
