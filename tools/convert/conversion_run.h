#ifndef SARVANE_CONVERSION_RUN_H
#define SARVANE_CONVERSION_RUN_H

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "convert.h"
#include "output_files.h"

// What locking the directories of a run found, for its summaries.
struct LockingFound {
    bool waited = false;
    std::size_t removed = 0; // stale temporary files
};

// The files without a second of one directory and name: the system record
// that the orbits and the clocks of a new directory both give.
inline std::vector<NamedBytes> distinctFiles(const std::vector<NamedBytes>& files)
{
    std::vector<NamedBytes> distinct;
    for (const NamedBytes& f : files)
        if (std::none_of(distinct.begin(), distinct.end(),
                         [&](const NamedBytes& d) { return d.dir == f.dir && d.name == f.name; }))
            distinct.push_back(f);
    return distinct;
}

// The conversions of one run (OrbitConversion, ClockConversion; a null one
// is passed over) as one all-or-nothing unit: the directories of all locked
// together, GPS first, every file encoded and written in one step, the
// locks and the directories made for them kept only once everything is in
// place.
template <class... Conversions> LockingFound runConversions(const ConvertRequest& request, Conversions*... c)
{
    std::map<char, std::string> dirs;
    ((c != nullptr ? dirs.insert(c->directories().begin(), c->directories().end()) : void()), ...);
    OutputLocks locks;
    LockingFound found;
    lockSystemDirectories(dirs, request, locks, found.waited, found.removed);
    std::vector<NamedBytes> files;
    ((c != nullptr ? (c->encode(), c->addFiles(files)) : void()), ...);
    writeFilesAtomically(distinctFiles(files));
    locks.keep();
    return found;
}

// One conversion of one kind alone.
template <class Conversion> auto runConversion(const ConvertRequest& request)
{
    Conversion c(request);
    const LockingFound found = runConversions(request, &c);
    return c.summary(found.waited, found.removed);
}

#endif
