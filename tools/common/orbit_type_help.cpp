/*
 * Builds the help text from the ef18Families table, so it follows changes to that table.
 */
#include "orbit_type_help.h"

#include "ef18_family.h"

std::string orbitTypeHelp()
{
    std::string text;
    for (const Ef18Family& family : ef18Families) {
        if (!text.empty())
            text += '\n';
        text += std::to_string(family.orbitType) + ' ' + family.description;
    }
    return text;
}
