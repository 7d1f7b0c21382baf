#include "file_open.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace {
std::atomic<std::uint64_t> opens{0};
}

std::FILE* openForReading(const char* path)
{
    opens.fetch_add(1, std::memory_order_relaxed);
#if defined(_WIN32)
    return std::fopen(path, "rb");
#else
    try {
        std::string native(path);
        std::replace(native.begin(), native.end(), '\\', '/');
        return std::fopen(native.c_str(), "rb");
    } catch (...) {
        return nullptr; // no memory for the converted path
    }
#endif
}

std::uint64_t fileOpenCount() { return opens.load(std::memory_order_relaxed); }
