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
// each lock opens the file anew. Each directory it creates is synced in its
// parent and, when `created` is given, appended to it (outermost first). A
// lock taken on a lock file that its holder removed (discard) is taken anew
// on the file at the path.
class DirectoryLock {
public:
    DirectoryLock(const std::string& dir, bool wait, const std::function<void()>& onWait,
                  std::vector<std::string>* created = nullptr);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    bool waited() const { return hadToWait; }
    // Removes the lock file, still held, when this lock created it (on
    // Windows it stays: an open file is not removed there).
    void discard();

private:
#if defined(_WIN32)
    void* handle = nullptr;
#else
    int fd = -1;
#endif
    std::string path;
    bool hadToWait = false;
    bool createdFile = false;
};

// Removes the temporary files in `dir` that a converter left behind (killed,
// or the power lost); call it holding the directory's lock, when no other
// converter can be writing any. Returns how many it removed.
std::size_t removeStaleTemporaries(const std::string& dir);

// The locks of the directories one conversion writes into, each taken as
// DirectoryLock (its wait told to onWait, when set, with a message naming
// the directory), and the temporaries an interrupted converter left there
// removed. A conversion that fails leaves nothing of its own: unless kept,
// the destruction removes the lock files these locks created, then the
// directories they created, deepest first and each only if empty.
class OutputLocks {
public:
    OutputLocks() = default;
    ~OutputLocks();
    OutputLocks(const OutputLocks&) = delete;
    OutputLocks& operator=(const OutputLocks&) = delete;
    // Locks `dir`; `waited` becomes true when the lock was waited for, and
    // `removed` counts up the stale temporaries removed.
    void lock(const std::string& dir, bool wait, const std::function<void(const std::string&)>& onWait,
              bool& waited, std::size_t& removed);
    // The files are written: the directories and lock files stay.
    void keep() { kept = true; }

private:
    std::vector<std::unique_ptr<DirectoryLock>> locks;
    std::vector<std::string> createdDirectories;
    bool kept = false;
};

// Writes each file into its directory (which must exist) under its name.
// Every file is first written in full to a temporary name in its directory
// and synced to the disk; only when all of them are, they are renamed to
// their names, each rename replacing one file whole, and then each directory
// is synced. A failure before the renames removes the temporary files and
// throws a ToolError naming the file that could not be written: every file
// is left as it was, also after a power cut once its data and rename are
// synced. A rename failing midway (a directory in the file's place, a file
// system gone wrong: the renames are of files already written and synced,
// each within its directory) throws a ToolError naming the files put in
// place and those left as they were.
void writeFilesAtomically(const std::vector<NamedBytes>& files);

// A step of writeFilesAtomically, for tests that make one fail.
enum class WriteStep { write, sync, rename };
// Called before each step with the file's final path; a nonzero return is
// the errno that the step then fails with. Null, the default: no step
// fails. Tests set it; the converter never does.
using WriteFault = int (*)(WriteStep step, const std::string& target);
void setWriteFault(WriteFault fault);

// Removes the temporary files that this process is writing now. Safe to
// call from a signal handler (it only calls unlink); the converter's own
// library installs no handler.
void removeTemporariesOnSignal() noexcept;

#endif
