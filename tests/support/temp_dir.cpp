#include "temp_dir.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace {

// A name that no other test process picks: random bits mixed with the
// clock (std::random_device need not be random everywhere).
std::string candidateName()
{
    // Seeded once per process; later calls draw further names from the same sequence.
    static std::mt19937_64 bits(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    char name[32];
    std::snprintf(name, sizeof name, "sarvane-test-%012llx",
                  static_cast<unsigned long long>(bits() & 0xFFFFFFFFFFFFull));
    return name;
}

} // namespace

TempDir::TempDir()
{
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // A name already taken and a failed call both use up an attempt, so an unwritable base ends in
    // the exception below.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / candidateName();
        // create_directory is true only for the process that made it.
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            root = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory under " + base.string());
}

TempDir::~TempDir()
{
    // With an error_code, a failed removal does not throw out of the destructor, which would end
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        throw std::runtime_error("cannot write " + path);
    // The whole buffer is one item, so success is 1; an empty one would give 0.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, f) == 1;
    // fclose comes first so that the file is closed even after a failed write; it also reports a
    // failed last flush.
    if (std::fclose(f) != 0 || !ok)
        throw std::runtime_error("cannot write " + path);
}

std::string directoryOfLength(const std::string& dir, std::size_t length)
{
    if (length < dir.size())
        throw std::invalid_argument(dir + " is longer than " + std::to_string(length) + " bytes");
    std::string text = dir;
    if ((length - dir.size()) % 2 == 1)
        text += '/'; // "dir//./." ends in a name, as the directory given did
    while (text.size() < length)
        text += "/.";
    return text;
}
