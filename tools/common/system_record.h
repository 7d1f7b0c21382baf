#ifndef SARVANE_SYSTEM_RECORD_H
#define SARVANE_SYSTEM_RECORD_H

#include <string>

// Each orbit directory records the system whose satellites its EF18 files
// hold, in a small text file beside them, so that the numbers of one
// system are never read as those of another (the EF18 files themselves
// hold only numbers). Its one line is the system's letter and name,
// "E Galileo". A directory without the record holds GPS, as every directory
// written before other systems were served.
extern const char systemRecordName[]; // ".sarvane-system"

// "E Galileo\n": the record of a system.
std::string systemRecordText(char system);

// What a directory records.
struct DirectorySystem {
    bool recorded = false; // the directory has a record
    char system = 'G';     // the record's system; GPS without one
    std::string fault;     // the record cannot be read or names no system: what is wrong
};
DirectorySystem directorySystem(const std::string& dir);

// Where the files of a system are under an orbit directory `root`: GPS in
// root, any other in root/<letter> (systemDirectory), unless root records
// another system than GPS: then root is that system's own directory and
// holds no other. `refusal` says why the directory cannot serve the system
// (it records another one, or holds EF18 files without a record, which are
// GPS files, or its record is unreadable); empty when it can, including
// when it does not exist yet.
struct SystemPlace {
    std::string directory;
    std::string refusal;
};
SystemPlace placeOfSystem(const std::string& root, char system);

#endif
