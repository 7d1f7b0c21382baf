#include "file_open.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#  include <io.h>
#  include "windows_api.h"
#else
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <sys/types.h>
#  include <unistd.h>
#endif

namespace {

std::atomic<std::uint64_t> opens{0};

} // namespace

std::FILE* openRegularFile(const char* path)
{
#if defined(_WIN32)
    std::FILE* file = std::fopen(path, "rb");
    // Consoles, pipes and other devices are no files to read: refused before
    // anything is read from them.
    if (file != nullptr &&
        GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != FILE_TYPE_DISK) {
        std::fclose(file);
        errno = EINVAL;
        return nullptr;
    }
    return file;
#else
    // stat refuses FIFOs, devices and directories without opening them,
    // since opening a FIFO waits for a writer; the open itself does not
    // block either, and the descriptor is checked once more in case the path
    // was replaced in between.
    struct stat info;
    if (stat(path, &info) != 0)
        return nullptr;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return nullptr;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
#endif
}

std::FILE* openForReading(const char* path)
{
    opens.fetch_add(1, std::memory_order_relaxed);
#if defined(_WIN32)
    return openRegularFile(path);
#else
    const std::size_t size = std::strlen(path) + 1;
    char* native = static_cast<char*>(std::malloc(size));
    if (native == nullptr)
        return nullptr;
    for (std::size_t i = 0; i < size; ++i)
        native[i] = path[i] == '\\' ? '/' : path[i];
    std::FILE* file = openRegularFile(native);
    const int error = errno;
    std::free(native);
    errno = error;
    return file;
#endif
}

bool streamSize(std::FILE* file, std::uint64_t& size)
{
#if defined(_WIN32)
    const int fd = _fileno(file);
    const __int64 length = fd >= 0 ? _filelengthi64(fd) : -1;
    if (length < 0)
        return false;
    size = static_cast<std::uint64_t>(length);
    return true;
#else
    struct stat info;
    const int fd = fileno(file);
    if (fd >= 0) {
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
            return false;
        size = static_cast<std::uint64_t>(info.st_size);
        return true;
    }
    // A stream without a descriptor (one over memory): measured by seeking
    // to its end and back.
    const off_t at = ftello(file);
    if (at < 0 || fseeko(file, 0, SEEK_END) != 0)
        return false;
    const off_t end = ftello(file);
    if (fseeko(file, at, SEEK_SET) != 0 || end < 0)
        return false;
    size = static_cast<std::uint64_t>(end);
    return true;
#endif
}

std::uint64_t fileOpenCount() { return opens.load(std::memory_order_relaxed); }
