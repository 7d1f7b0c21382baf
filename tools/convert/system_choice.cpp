/*
 * Checks a choice of system letters first against the known systems, then against those the inputs
 * hold, throwing a ToolError on a mismatch, and prints the summary line of what was skipped. An
 * empty choice passes both checks, as no letter in it can fail.
 */
#include "system_choice.h"

#include <ostream>

#include "satellite_id.h"
#include "summary_text.h"
#include "tool_error.h"

void checkSystemLetters(const std::string& systems)
{
    for (const char letter : systems)
        if (gnssSystemOf(letter) == nullptr)
            throw ToolError("unknown system '" + std::string(1, letter) + "'");
}

// Walks the known systems rather than the letters, so an unknown letter goes unnoticed here and is
// left to checkSystemLetters.
void checkChosenSystemsHeld(const std::string& systems, const std::string& held)
{
    std::string absent;
    for (int k = 0; k < gnssSystemCount; ++k) {
        const GnssSystem& system = gnssSystems()[k];
        if (systems.find(system.letter) != std::string::npos && held.find(system.letter) == std::string::npos)
            absent += (absent.empty() ? "" : ", ") + std::string(system.name);
    }
    if (!absent.empty())
        throw ToolError("the inputs hold no " + absent + " satellites (--systems " + systems + ")");
}

void printSkippedSystems(std::ostream& out, const std::map<char, std::size_t>& satellites, long records)
{
    out << "skipped systems: ";
    if (satellites.empty())
        out << "none";
    const char* separator = "";
    // Sums satellites, not systems, to choose the plural ending.
    std::size_t skipped = 0;
    for (const auto& [system, count] : satellites) {
        out << separator << system << ' ' << count;
        separator = ", ";
        skipped += count;
    }
    if (skipped > 0)
        out << " satellite" << pluralEnding(skipped) << " (" << records << " records)";
    out << '\n';
}
