#include "output_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <system_error>
#if defined(_WIN32)
#  include <io.h>
#  include <process.h>
#  include <windows.h>
#else
#  include <sys/file.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

#include "file_kind.h"
#include "tool_error.h"

namespace fs = std::filesystem;

const char outputLockName[] = ".sarvane-convert.lock";
const char temporaryMarker[] = ".sarvane-tmp-";

namespace {

#if defined(_WIN32)
int processId() { return _getpid(); }
int createNew(const char* path) { return _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, 0666); }
// Flushes the file's data to the disk before it is renamed.
bool syncToDisk(int fd) { return _commit(fd) == 0; }
#else
int processId() { return static_cast<int>(getpid()); }
int createNew(const char* path) { return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }
bool syncToDisk(int fd)
{
    int done;
    while ((done = fsync(fd)) != 0 && errno == EINTR) {
    }
    return done == 0;
}
#endif

std::atomic<WriteFault> writeFault{nullptr};

// The errno that a test makes `step` fail with, or 0.
int injectedFault(WriteStep step, const std::string& target)
{
    const WriteFault fault = writeFault.load();
    return fault != nullptr ? fault(step, target) : 0;
}

// The paths of the temporary files being written, for a signal handler to
// remove: a fixed table of pointers, claimed and released atomically, so
// that the handler needs no lock. A path that finds no free entry is left
// to the next converter's removal of stale files.
constexpr std::size_t registrySize = 4096;
std::atomic<char*> registry[registrySize];

std::size_t registerTemporary(const std::string& path)
{
    char* copy = new char[path.size() + 1];
    std::memcpy(copy, path.c_str(), path.size() + 1);
    for (std::size_t i = 0; i < registrySize; ++i) {
        char* none = nullptr;
        if (registry[i].compare_exchange_strong(none, copy))
            return i;
    }
    delete[] copy;
    return registrySize;
}

void unregisterTemporary(std::size_t entry)
{
    if (entry < registrySize)
        delete[] registry[entry].exchange(nullptr);
}

// Temporary files written so far; removed unless released.
class StagedFiles {
public:
    ~StagedFiles()
    {
        std::error_code ignored;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (!released)
                fs::remove(paths[i], ignored);
            unregisterTemporary(entries[i]);
        }
    }
    void add(const fs::path& p)
    {
        paths.push_back(p);
        entries.push_back(registerTemporary(p.string()));
    }
    // Forgets the last path without removing it: another file had its name.
    void dropLast()
    {
        unregisterTemporary(entries.back());
        paths.pop_back();
        entries.pop_back();
    }
    const std::vector<fs::path>& list() const { return paths; }
    void release() { released = true; }

private:
    std::vector<fs::path> paths;
    std::vector<std::size_t> entries;
    bool released = false;
};

// Opens a new file under a temporary name that no file has, registered
// before it exists, so that a signal never leaves it behind.
std::FILE* createTemporary(const fs::path& dir, const std::string& name, StagedFiles& staged)
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path path = dir / ("." + name + temporaryMarker + std::to_string(processId()) + "-" +
                                     std::to_string(random() % 1000000000));
        staged.add(path);
        const int fd = createNew(path.string().c_str());
#if defined(_WIN32)
        if (fd >= 0)
            return _fdopen(fd, "wb");
#else
        if (fd >= 0)
            return fdopen(fd, "wb");
#endif
        const int error = errno;
        staged.dropLast();
        errno = error;
        if (error != EEXIST)
            return nullptr;
    }
    return nullptr;
}

// Writes one file under a temporary name and flushes it to the disk, so
// that the rename cannot put in place a name whose data a power cut would
// lose. A failure names the file that could not be written, not the
// temporary one, which is removed.
void writeWhole(const fs::path& dir, const NamedBytes& file, StagedFiles& staged)
{
    const std::string target = (dir / file.name).string();
    std::FILE* f = createTemporary(dir, file.name, staged);
    if (f == nullptr)
        throw errorIn(target, "cannot create its temporary file: " + std::string(std::strerror(errno)));
    const Ef18Bytes& bytes = *file.bytes;
    int error = injectedFault(WriteStep::write, target);
    bool written = error == 0 && (bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, f) == 1);
    if (!written && error == 0)
        error = errno;
    if (written && (std::fflush(f) != 0 || (error = injectedFault(WriteStep::sync, target)) != 0 ||
                    !syncToDisk(fileno(f)))) {
        written = false;
        if (error == 0)
            error = errno;
    }
    if (std::fclose(f) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written)
        throw errorIn(target, "cannot write: " + std::string(std::strerror(error)));
}

// Syncs a directory's entries to the disk, so that a power cut can neither
// bring back the names that renames replaced nor lose a directory made in
// it. Windows offers no such sync of a directory: NTFS journals its
// renames and new directories itself. Returns 0 or the errno.
int syncEntries(const std::string& dir)
{
#if !defined(_WIN32)
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // EINVAL: a file system that cannot sync a directory; nothing more can
    // be done there.
    const int error = syncToDisk(fd) || errno == EINVAL ? 0 : errno;
    close(fd);
    return error;
#else
    (void)dir;
    return 0;
#endif
}

void syncDirectory(const std::string& dir)
{
    if (const int error = syncEntries(dir))
        throw errorIn(dir, "the files are in place, but the directory cannot be synced to disk: " +
                               std::string(std::strerror(error)));
}

// A stale temporary file: ".NAME.sarvane-tmp-...", or ".NAME.tmp-DIGITS" as
// converters before the lock named them.
bool isTemporaryName(const std::string& name)
{
    if (name.size() < 2 || name[0] != '.')
        return false;
    if (name.find(temporaryMarker) != std::string::npos)
        return true;
    const std::size_t at = name.rfind(".tmp-");
    return at != std::string::npos && name.compare(0, 4, ".ecf") == 0 && at + 5 < name.size() &&
           name.find_first_not_of("0123456789", at + 5) == std::string::npos;
}

} // namespace

namespace {

// Makes `dir` and the ancestors it lacks, one at a time, each synced in
// its parent before the next is made in it, appending each to `created`.
void prepareDirectory(const std::string& dir, std::vector<std::string>* created)
{
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = fs::path(dir); !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path() || !p.has_relative_path())
            break;
    }
    for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
        if (!fs::create_directory(*p, ec)) {
            if (ec) {
                const std::string wrong = wrongKindText(p->string(), true);
                throw wrong.empty() ? errorIn(p->string(), "cannot create the output directory: " + ec.message())
                                    : ToolError(wrong);
            }
            continue; // made meanwhile by another converter
        }
        if (created != nullptr)
            created->push_back(p->string());
        const fs::path parent = p->has_parent_path() ? p->parent_path() : fs::path(".");
        if (const int error = syncEntries(parent.string()))
            throw errorIn(p->string(), "created, but its parent directory cannot be synced to disk: " +
                                           std::string(std::strerror(error)));
    }
    if (!fs::is_directory(dir)) {
        const std::string wrong = wrongKindText(dir, true);
        throw wrong.empty() ? errorIn(dir, "not a directory") : ToolError(wrong);
    }
}

constexpr const char lockRemedy[] = "; the lock is a regular file: remove what is there";

ToolError noWait(const std::string& dir)
{
    return errorIn(dir, "another converter is writing into this directory (--no-wait)");
}

} // namespace

#if defined(_WIN32)

// LockFileEx on the lock file's first byte: held until the handle closes.
DirectoryLock::DirectoryLock(const std::string& dir, bool wait, const std::function<void()>& onWait,
                             std::vector<std::string>* created)
    : path((fs::path(dir) / outputLockName).string())
{
    prepareDirectory(dir, created);
    const HANDLE h = CreateFileW(fs::path(path).wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw errorIn(path, "cannot open the lock file");
    handle = h;
    OVERLAPPED at{};
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        return;
    const bool held = GetLastError() == ERROR_LOCK_VIOLATION;
    if (held && !wait) {
        CloseHandle(h);
        throw noWait(dir);
    }
    hadToWait = held;
    if (held && onWait)
        onWait();
    OVERLAPPED again{};
    if (!held || !LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &again)) {
        CloseHandle(h);
        throw errorIn(path, "cannot lock");
    }
}

DirectoryLock::~DirectoryLock() { CloseHandle(static_cast<HANDLE>(handle)); }

void DirectoryLock::discard() {}

#else

namespace {

// Whether the file that `fd` locks is still the lock file at `path`, not
// one that its last holder removed before it let go.
bool isAtPath(int fd, const std::string& path)
{
    struct stat held = {}, named = {};
    return fstat(fd, &held) == 0 && held.st_nlink > 0 && stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

DirectoryLock::DirectoryLock(const std::string& dir, bool wait, const std::function<void()>& onWait,
                             std::vector<std::string>* created)
    : path((fs::path(dir) / outputLockName).string())
{
    for (;;) {
        prepareDirectory(dir, created);
        // O_NONBLOCK: a FIFO put in the lock's place is refused, never
        // waited on; the flag does not touch flock, and the lock file is
        // never read.
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0666);
        createdFile = fd >= 0;
        if (fd < 0 && errno == EEXIST)
            fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && errno == ENOENT)
            continue; // removed between the two opens, or with its directory
        if (fd < 0) {
            const std::string wrong = wrongKindText(path);
            throw wrong.empty() ? errorIn(path, "cannot open the lock file: " + std::string(std::strerror(errno)))
                                : ToolError(wrong + lockRemedy);
        }
        struct stat info;
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            close(fd);
            const std::string wrong = wrongKindText(path);
            throw ToolError((wrong.empty() ? path + " is not a regular file" : wrong) + lockRemedy);
        }
        int locked;
        while ((locked = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (locked != 0 && errno == EWOULDBLOCK) {
            if (!wait) {
                close(fd);
                throw noWait(dir);
            }
            if (!hadToWait && onWait)
                onWait();
            hadToWait = true;
            while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
        }
        if (locked != 0) {
            const int error = errno;
            close(fd);
            throw errorIn(path, "cannot lock: " + std::string(std::strerror(error)));
        }
        if (isAtPath(fd, path))
            return;
        close(fd);
    }
}

DirectoryLock::~DirectoryLock()
{
    close(fd); // releases the lock
}

void DirectoryLock::discard()
{
    if (createdFile)
        unlink(path.c_str());
}

#endif

std::size_t removeStaleTemporaries(const std::string& dir)
{
    std::size_t removed = 0;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec))
        if (isTemporaryName(entry.path().filename().string()) && entry.is_regular_file(ec) &&
            fs::remove(entry.path(), ec))
            ++removed;
    return removed;
}

void OutputLocks::lock(const std::string& dir, bool wait, const std::function<void(const std::string&)>& onWait,
                       bool& waited, std::size_t& removed)
{
    locks.push_back(std::make_unique<DirectoryLock>(
        dir, wait,
        [&] {
            if (onWait)
                onWait("waiting for another converter writing into " + dir);
        },
        &createdDirectories));
    waited = waited || locks.back()->waited();
    removed += removeStaleTemporaries(dir);
}

OutputLocks::~OutputLocks()
{
    if (!kept)
        for (const std::unique_ptr<DirectoryLock>& l : locks)
            l->discard();
    locks.clear();
    if (kept)
        return;
    std::error_code ec;
    for (auto d = createdDirectories.rbegin(); d != createdDirectories.rend(); ++d)
        if (fs::is_directory(fs::symlink_status(*d, ec)) && fs::is_empty(*d, ec))
            fs::remove(*d, ec);
}

namespace {

std::string listOf(const std::vector<NamedBytes>& files, std::size_t from, std::size_t to)
{
    std::string list;
    for (std::size_t i = from; i < to; ++i)
        list += (i > from ? ", " : "") + (fs::path(files[i].dir) / files[i].name).string();
    return list.empty() ? "none" : list;
}

} // namespace

void setWriteFault(WriteFault fault) { writeFault.store(fault); }

void writeFilesAtomically(const std::vector<NamedBytes>& files)
{
    StagedFiles staged;
    for (const NamedBytes& f : files)
        writeWhole(f.dir, f, staged);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path target = fs::path(files[i].dir) / files[i].name;
        std::error_code ec(injectedFault(WriteStep::rename, target.string()), std::generic_category());
        if (!ec)
            fs::rename(staged.list()[i], target, ec);
        if (ec)
            throw errorIn(target.string(), "cannot rename into place: " + ec.message() + "; put in place: " +
                                               listOf(files, 0, i) +
                                               "; left as they were: " + listOf(files, i, files.size()));
    }
    staged.release();
    std::vector<std::string> directories;
    for (const NamedBytes& f : files)
        if (std::find(directories.begin(), directories.end(), f.dir) == directories.end())
            directories.push_back(f.dir);
    for (const std::string& dir : directories)
        syncDirectory(dir);
}

void removeTemporariesOnSignal() noexcept
{
    for (std::atomic<char*>& entry : registry)
        if (const char* path = entry.load())
#if defined(_WIN32)
            _unlink(path);
#else
            unlink(path);
#endif
}
