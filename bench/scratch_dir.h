// A directory of its own under the system's temporary directory for the
// files a benchmark reads, removed with its contents when the object goes.
#ifndef SARVANE_BENCH_SCRATCH_DIR_H
#define SARVANE_BENCH_SCRATCH_DIR_H

#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <string>

class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sarvane-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;
    }
    ~ScratchDir() { std::filesystem::remove_all(dir); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return dir; }

private:
    std::string dir;
};

#endif
