#include "file_open.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<std::uint64_t> opens{0};
}

std::FILE* openForReading(const char* path)
{
    opens.fetch_add(1, std::memory_order_relaxed);
#if defined(_WIN32)
    return std::fopen(path, "rb");
#else
    const std::size_t size = std::strlen(path) + 1;
    char* native = static_cast<char*>(std::malloc(size));
    if (native == nullptr)
        return nullptr;
    for (std::size_t i = 0; i < size; ++i)
        native[i] = path[i] == '\\' ? '/' : path[i];
    std::FILE* file = std::fopen(native, "rb");
    std::free(native);
    return file;
#endif
}

std::uint64_t fileOpenCount() { return opens.load(std::memory_order_relaxed); }
