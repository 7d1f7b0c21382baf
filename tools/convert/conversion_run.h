#ifndef SARVANE_CONVERSION_RUN_H
#define SARVANE_CONVERSION_RUN_H

#include <cstddef>
#include <vector>

#include "convert.h"
#include "output_files.h"

// One conversion of one kind alone (OrbitConversion, ClockConversion):
// its directories locked, GPS first, its files encoded and written in one
// all-or-nothing step, the locks and the directories made for them kept
// only once everything is in place.
template <class Conversion> auto runConversion(const ConvertRequest& request)
{
    Conversion c(request);
    OutputLocks locks;
    bool waited = false;
    std::size_t removed = 0;
    lockSystemDirectories(c.directories(), request, locks, waited, removed);
    c.encode();
    std::vector<NamedBytes> files;
    c.addFiles(files);
    writeFilesAtomically(files);
    locks.keep();
    return c.summary(waited, removed);
}

#endif
