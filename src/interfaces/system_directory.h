#ifndef SARVANE_SYSTEM_DIRECTORY_H
#define SARVANE_SYSTEM_DIRECTORY_H

// Where a GNSS system's files lie under an orbit directory: GPS in the
// directory itself (as every directory written before other systems were
// served), every other system in the subdirectory named by its letter.
constexpr char gpsLetter = 'G';
constexpr bool systemHasSubdirectory(char system) { return system != gpsLetter; }

#endif
