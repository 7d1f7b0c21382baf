#ifndef SARVANE_OUTPUT_FILES_H
#define SARVANE_OUTPUT_FILES_H

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ef18_encode.h"

struct NamedBytes {
    std::string name;
    const Ef18Bytes* bytes;
    std::string dir; // where it goes
};

// The lock file that serialises converters writing into one directory.
extern const char outputLockName[]; // ".sarvane-convert.lock"
// What every temporary file's name holds: ".NAME.sarvane-tmp-PID-N".
extern const char temporaryMarker[]; // ".sarvane-tmp-"

// An advisory lock (flock; LockFileEx on Windows) on the lock file of a
// directory, created with the directory when missing; held until destroyed. When another converter
// holds it, `onWait` is called once and the lock is waited for, or, without
// `wait`, a ToolError is thrown at once. Locks of one process conflict too:
// each lock opens the file anew.
class DirectoryLock {
public:
    DirectoryLock(const std::string& dir, bool wait, const std::function<void()>& onWait);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    bool waited() const { return hadToWait; }

private:
#if defined(_WIN32)
    void* handle = nullptr;
#else
    int fd = -1;
#endif
    bool hadToWait = false;
};

// Removes the temporary files in `dir` that a converter left behind (killed,
// or the power lost); call it holding the directory's lock, when no other
// converter can be writing any. Returns how many it removed.
std::size_t removeStaleTemporaries(const std::string& dir);

// A conversion's lock of one directory it writes into (DirectoryLock; its
// wait told to onWait, when set, with a message naming the directory), and
// the temporaries an interrupted converter left there removed. `waited`
// becomes true when the lock was waited for; `removed` counts up the files
// removed.
std::unique_ptr<DirectoryLock> lockForWriting(const std::string& dir, bool wait,
                                              const std::function<void(const std::string&)>& onWait,
                                              bool& waited, std::size_t& removed);

// Writes each file into its directory under its name. Every file is first
// written in full to a temporary name in its directory and flushed to the
// disk; only when all of them are, they are renamed to their names, each
// rename replacing one file whole, and then each directory is flushed. A
// failure removes the temporary files and throws a ToolError naming the
// file that could not be written: every file is left either as it was or
// complete, also after a power cut once its data and rename are flushed.
void writeFilesAtomically(const std::vector<NamedBytes>& files);

// Removes the temporary files that this process is writing now. Safe to
// call from a signal handler (it only calls unlink); the converter's own
// library installs no handler.
void removeTemporariesOnSignal() noexcept;

#endif
