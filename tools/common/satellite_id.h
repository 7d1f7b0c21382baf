#ifndef SARVANE_SATELLITE_ID_H
#define SARVANE_SATELLITE_ID_H

#include <optional>
#include <string>
#include <string_view>

#include "gnss_systems.h"

constexpr char gpsSystemLetter = gpsLetter;

// The systems the SP3 and RINEX formats define, GPS first; null for a
// letter that names none.
const GnssSystem* gnssSystemOf(char letter);

// That table (gnss_systems.h) in its order: gnssSystemCount entries from
// gnssSystems().
const GnssSystem* gnssSystems();

// A system given by its letter on a command line (--systems G,E): the
// letter, in either case, of a system gnssSystemOf knows, made upper case;
// else the message that says what is wrong.
std::string checkSystemLetter(std::string& letter);

// Whether a choice of systems by letter ("GE", as --systems makes it; empty
// for every system) takes `system`.
bool systemChosen(const std::string& systems, char system);

// "Galileo" for 'E'; the letter itself for one that names no system.
std::string gnssSystemName(char letter);

// A satellite: its system's letter and its number within the system, as
// SP3 numbers it (E11 is Galileo satellite 11).
struct SatelliteId {
    char system = gpsSystemLetter;
    int number = 0;

    // "G05", "E11": the letter and the number in two digits.
    std::string text() const;
    friend bool operator==(const SatelliteId& a, const SatelliteId& b)
    {
        return a.system == b.system && a.number == b.number;
    }
};

// A satellite as users type it: a system letter with one or two digits
// ("G05", "G5", "e11"; the letter of a system gnssSystemOf knows, any case),
// or a bare number, which is GPS ("5"). Leading and trailing blanks are
// ignored. The number's range is the caller's to check (the engine serves
// 1 to 64); a bare number may have up to nine digits so that such a check
// can name it. Empty for anything else.
std::optional<SatelliteId> parseSatelliteId(std::string_view text);

// The directory that holds a system's files under an orbit directory: the
// directory itself for GPS (as every directory written before other systems
// were served), DIR/E, DIR/R, ... for the others.
std::string systemDirectory(const std::string& root, char system);

// Empty for a directory the library takes; for one longer than that
// (SARVANE_MAX_DIRECTORY_BYTES), what the tools and Python say of it:
// "DIR: a directory of 285 bytes, longer than the 238 the library takes".
std::string directoryLengthFault(const std::string& dir);

#endif
