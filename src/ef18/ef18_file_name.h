#ifndef SARVANE_EF18_FILE_NAME_H
#define SARVANE_EF18_FILE_NAME_H

#include <cstddef>

#include "ef18_key.h"

// Room for the longest name any orbit type can produce (a 5-digit week and
// day and hour of any int value), with its terminator.
constexpr std::size_t ef18FileNameCapacity = 48;

// Writes the EF18 file name of an orbit type for a key into `name` (the
// parts its family does not key by are not written; day and hour are
// printed as given, whatever they are):
//   1 ecfWWWW.prc   2 ecfWWWWD.orb   3 ecfWWWWD_HH.orb   4 ecfWWWWD.ore
//   0 and any other value ecfWWWW.eph
// Returns `name`.
const char* formatEf18FileName(char (&name)[ef18FileNameCapacity], int orbitType, const Ef18Key& key);

#endif
