/*
 * Offers a directory's entry names to a callback one at a time and stops at the first it accepts.
 * The path is copied into the form the platform's listing call takes, and the copy is freed once
 * that call has returned. The callback runs while the listing is open, which is closed before the
 * result is returned.
 */
#include "directory_list.h"

#include <cstring>
#include <new>

#if defined(_WIN32)
#  include "windows_api.h"
#else
#  include <dirent.h>
#endif

namespace {

bool isDotEntry(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

bool directoryHoldsName(const char* dir, bool backslashPaths, bool (*match)(const char* name, void* context),
                        void* context)
{
    const std::size_t length = std::strlen(dir);
#if defined(_WIN32)
    // FindFirstFileA lists what matches a pattern: the directory's "\*".
    (void)backslashPaths; // both separators are the platform's own
    // Room for a separator, the '*' and the terminating NUL.
    char* pattern = new (std::nothrow) char[length + 3];
    if (pattern == nullptr)
        return false;
    std::memcpy(pattern, dir, length);
    std::size_t at = length;
    if (at > 0 && pattern[at - 1] != '\\' && pattern[at - 1] != '/')
        pattern[at++] = '\\';
    pattern[at++] = '*';
    pattern[at] = '\0';
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA(pattern, &entry);
    delete[] pattern;
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool found = false;
    // FindFirstFileA has already filled in the first entry, so it is tested before the next is
    // asked for.
    do
        found = !isDotEntry(entry.cFileName) && match(entry.cFileName, context);
    while (!found && FindNextFileA(find, &entry));
    FindClose(find);
    return found;
#else
    char* native = new (std::nothrow) char[length + 1];
    if (native == nullptr)
        return false;
    // Running to i == length copies the terminating NUL as well.
    for (std::size_t i = 0; i <= length; ++i)
        native[i] = backslashPaths && dir[i] == '\\' ? '/' : dir[i];
    DIR* listing = opendir(native);
    delete[] native;
    if (listing == nullptr)
        return false;
    bool found = false;
    while (!found) {
        const dirent* entry = readdir(listing);
        if (entry == nullptr)
            break;
        found = !isDotEntry(entry->d_name) && match(entry->d_name, context);
    }
    closedir(listing);
    return found;
#endif
}
