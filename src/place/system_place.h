#ifndef SARVANE_SYSTEM_PLACE_H
#define SARVANE_SYSTEM_PLACE_H

// Where the files of each GNSS system lie under an orbit directory, for
// every kind of file (EF18 orbits and precise clocks alike): the one rule
// of the library's clock store, the converters, the query tool and the
// Python package.
//
// A directory may record the system whose files it holds, in a small text
// file beside them, so that the numbers of one system are never read as
// those of another (the files themselves hold only numbers). Its one line
// is the system's letter, optionally followed by a blank and the name:
// "E Galileo". A directory without the record holds GPS, as every
// directory written before other systems were served.

#include <cstddef>

extern const char systemRecordName[]; // ".sarvane-system"

// How a path is written: as the library takes it (the backslash as
// separator, turned into '/' on POSIX, as openForReading) or as the
// platform takes it (the tools' paths).
enum class PathStyle { backslash, native };

// What a directory records. `readable` is false for a record that is
// there but cannot be read or names no system of gnss_systems.h, and when
// the record's path could not be formed (noMemory); system is then GPS.
struct DirectoryRecord {
    bool recorded = false;
    bool readable = true;
    bool noMemory = false;
    char system = 'G';
};
DirectoryRecord readDirectoryRecord(const char* dir, PathStyle style);

// Whether the directory holds GPS files as a directory without a record
// holds them: an EF18 orbit file of any family (EF18 files hold only
// numbers, which are GPS numbers without a record), or a precise clock file
// whose header names GPS (clock files name their system). False for a
// directory that cannot be read.
bool holdsGpsFiles(const char* dir, PathStyle style);

// Why a directory cannot serve a system.
enum class PlaceRefusal {
    none,
    otherSystem,      // it holds another system's files: its record says so, or it holds
                      // GPS files without a record (holdsGpsFiles)
    unreadableRecord, // its record cannot be read or names no system
    noMemory,         // the path of the subdirectory could not be formed
};

// The place of `system`'s files under `root`: GPS in root, any other in
// root/<letter> (systemHasSubdirectory), unless root records another
// system than GPS: then root is that system's own directory and holds no
// other. The subdirectory of another system is refused when it records
// yet another one, or holds GPS files without a record. A
// directory that does not exist yet refuses nothing.
struct SystemPlaceRule {
    // The subdirectory below root that holds the files: 0 for root itself,
    // else the system's letter.
    char subdirectory = 0;
    PlaceRefusal refusal = PlaceRefusal::none;
    // For a refusal: whether the subdirectory (else root) refuses, and
    // what it records (a directory of unrecorded files: recorded false,
    // system GPS).
    bool refusedBySubdirectory = false;
    DirectoryRecord refusing;
};
SystemPlaceRule placeSystem(const char* root, char system, PathStyle style);

#endif
