// What the seed writers share: one seed input written to a file.
#ifndef SARVANE_FUZZ_SEED_FILE_H
#define SARVANE_FUZZ_SEED_FILE_H

#include <cstdio>
#include <string>

// Writes the bytes of `bytes` (a std::string or a vector of bytes) into a
// new file at `path`; a file that cannot be opened is skipped.
template <typename Bytes> void writeSeedFile(const std::string& path, const Bytes& bytes)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

#endif
