#ifndef SARVANE_DIRECTORY_LIST_H
#define SARVANE_DIRECTORY_LIST_H

// Whether any entry of directory `dir` has a name that `match` accepts
// (called with the name and `context`; "." and ".." are never offered). With `backslashPaths` the path takes
// the backslash as separator, as openForReading's does (turned into '/'
// on POSIX); without, it is passed as the platform takes it. False when
// the directory cannot be read (missing, not a directory, no memory).
bool directoryHoldsName(const char* dir, bool backslashPaths, bool (*match)(const char* name, void* context),
                        void* context);

#endif
