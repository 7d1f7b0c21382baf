/*
 * Looks up a path's status without throwing and turns its file type into words that fit an error
 * message.
 */
#include "file_kind.h"

#include <filesystem>

std::string nonRegularFileKind(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status s = fs::status(path, ec);
    // exists() is also false when the status call failed, so ec needs no test here.
    if (!fs::exists(s) || fs::is_regular_file(s))
        return {};
    switch (s.type()) {
    case fs::file_type::directory:
        return "a directory";
    case fs::file_type::fifo:
        return "a FIFO";
    case fs::file_type::character:
        return "a character device";
    case fs::file_type::block:
        return "a block device";
    case fs::file_type::socket:
        return "a socket";
    default:
        return "no regular file";
    }
}
