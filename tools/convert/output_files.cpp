#include "output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "tool_error.h"

namespace fs = std::filesystem;

namespace {

// Temporary files written so far; removed unless released.
class StagedFiles {
public:
    ~StagedFiles()
    {
        std::error_code ignored;
        for (const fs::path& p : paths)
            fs::remove(p, ignored);
    }
    void add(const fs::path& p) { paths.push_back(p); }
    const std::vector<fs::path>& list() const { return paths; }
    void release() { paths.clear(); }

private:
    std::vector<fs::path> paths;
};

// Opens a new file under a name that no file has.
std::FILE* createTemporary(const fs::path& dir, const std::string& name, fs::path& path)
{
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = dir / ("." + name + ".tmp-" + std::to_string(random() % 1000000000));
#if defined(_WIN32)
        std::error_code ec;
        if (fs::exists(path, ec))
            continue;
        std::FILE* f = std::fopen(path.string().c_str(), "wb");
#else
        std::FILE* f = std::fopen(path.string().c_str(), "wbx"); // never an existing file
#endif
        if (f != nullptr || errno != EEXIST)
            return f;
    }
    return nullptr;
}

void writeWhole(const fs::path& dir, const NamedBytes& file, StagedFiles& staged)
{
    fs::path path;
    std::FILE* f = createTemporary(dir, file.name, path);
    if (f == nullptr)
        throw errorIn(dir.string(), "cannot create a file: " + std::string(std::strerror(errno)));
    staged.add(path);
    const Ef18Bytes& bytes = *file.bytes;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, f) == 1;
    const int error = errno;
    if (std::fclose(f) != 0 || !written)
        throw errorIn(path.string(), "cannot write: " + std::string(std::strerror(written ? errno : error)));
}

} // namespace

void writeFilesAtomically(const std::string& dir, const std::vector<NamedBytes>& files)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        throw errorIn(dir, "cannot create the output directory: " + ec.message());
    if (!fs::is_directory(dir))
        throw errorIn(dir, "not a directory");

    StagedFiles staged;
    for (const NamedBytes& f : files)
        writeWhole(dir, f, staged);
    for (std::size_t i = 0; i < files.size(); ++i) {
        fs::rename(staged.list()[i], fs::path(dir) / files[i].name, ec);
        if (ec)
            throw errorIn(
                (fs::path(dir) / files[i].name).string(), "cannot rename into place: " + ec.message());
    }
    staged.release();
}
