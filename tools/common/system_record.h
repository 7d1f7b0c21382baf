#ifndef SARVANE_SYSTEM_RECORD_H
#define SARVANE_SYSTEM_RECORD_H

#include <string>

#include "system_place.h"

// The tools' words for the library's place rule (src/place/system_place.h):
// where a system's files lie under an orbit directory, and what each
// directory records in its systemRecordName file.

// "E Galileo\n": the record of a system.
std::string systemRecordText(char system);

// What a directory records.
struct DirectorySystem {
    bool recorded = false; // the directory has a record
    char system = 'G';     // the record's system; GPS without one
    std::string fault;     // the record cannot be read or names no system: what is wrong
};
DirectorySystem directorySystem(const std::string& dir);

// Where the files of a system, orbits and clocks alike, are under an orbit
// directory `root` (placeSystem): GPS in root, any other in root/<letter>
// (systemDirectory), unless root records another system than GPS: then
// root is that system's own directory and holds no other. `refusal` says
// why the directory cannot serve the system (it records another one, or
// holds orbit or clock files without a record, which are GPS files, or its
// record is unreadable); empty when it can, including when it does not
// exist yet.
struct SystemPlace {
    std::string directory;
    std::string refusal;
    char subdirectory = 0; // of directory below root: 0 for root itself, else the system's letter
};
SystemPlace placeOfSystem(const std::string& root, char system);

// The directory a converter writes a system's files of any kind into:
// placeOfSystem's, or a ToolError with its refusal ("...; Galileo files are
// not written there").
std::string placeForWriting(const std::string& root, char system);

// The record to write with a system's files into `dir`: systemRecordText
// for a system other than GPS in a directory that has no record yet; empty
// otherwise (GPS directories stay as they were written before other
// systems were served: without a record, which means GPS).
std::string newSystemRecordText(const std::string& dir, char system);

#endif
