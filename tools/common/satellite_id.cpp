/*
 * Converts satellite identifiers between text and a system letter with a number, and works out the
 * directory of a system's files. Letters are checked through gnssSystemOf, and no state is kept
 * between calls. The two functions that check input for a caller return an empty string when there
 * is nothing to report.
 */
#include "satellite_id.h"

#include <cctype>

#include "path_buffer.h"
#include "system_directory.h"

namespace {

bool allDigits(std::string_view s)
{
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    return !s.empty();
}

// Callers pass digits only, at most nine of them, so the sum fits a 32-bit int.
int numberOf(std::string_view digits)
{
    int n = 0;
    for (const char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

} // namespace

const GnssSystem* gnssSystemOf(char letter) { return findGnssSystem(letter); }

const GnssSystem* gnssSystems() { return gnssSystemTable; }

bool systemChosen(const std::string& systems, char system)
{
    return systems.empty() || systems.find(system) != std::string::npos;
}

std::string gnssSystemName(char letter)
{
    const GnssSystem* s = gnssSystemOf(letter);
    return s != nullptr ? s->name : std::string(1, letter);
}

std::string SatelliteId::text() const
{
    std::string s(1, system);
    if (number >= 0 && number < 10)
        s += '0';
    s += std::to_string(number);
    return s;
}

std::optional<SatelliteId> parseSatelliteId(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // Tested before the letter form, so "123" is GPS number 123 and never a letter with digits.
    if (allDigits(text)) {
        if (text.size() > 9)
            return std::nullopt;
        return SatelliteId{gpsSystemLetter, numberOf(text)};
    }
    if (text.size() < 2 || text.size() > 3)
        return std::nullopt;
    // The cast keeps std::toupper defined for characters with a negative char value.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    const std::string_view digits = text.substr(1);
    if (!gnssSystemOf(letter) || !allDigits(digits))
        return std::nullopt;
    return SatelliteId{letter, numberOf(digits)};
}

std::string systemDirectory(const std::string& root, char system)
{
    if (!systemHasSubdirectory(system))
        return root;
    // "orbits" and 'E' give "orbits/E"; an empty root gives the relative "E", not "/E".
    std::string dir = root;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    dir += system;
    return dir;
}

std::string directoryLengthFault(const std::string& dir)
{
    if (!directoryTooLong(dir.c_str()))
        return {};
    return dir + ": a directory of " + std::to_string(dir.size()) + " bytes, longer than the " +
           std::to_string(SARVANE_MAX_DIRECTORY_BYTES) + " the library takes";
}

std::string checkSystemLetter(std::string& letter)
{
    // `letter` is changed only on success, so the message quotes the text as given.
    const char upper =
        letter.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0]))) : 0;
    if (upper == 0 || gnssSystemOf(upper) == nullptr)
        return "not a system letter: '" + letter + "'";
    letter[0] = upper;
    return {};
}
