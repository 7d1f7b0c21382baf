#ifndef SARVANE_SYSTEM_DIRECTORY_H
#define SARVANE_SYSTEM_DIRECTORY_H

#include "gnss_systems.h"

// Where a GNSS system's files lie under a plain orbit directory (one
// without a record of another system): GPS in the directory itself (as
// every directory written before other systems were served), every other
// system in the subdirectory named by its letter. placeSystem
// (src/place/system_place.h) applies it, and what a directory records.
constexpr bool systemHasSubdirectory(char system) { return system != gpsLetter; }

#endif
