#ifndef SARVANE_SYSTEMS_OPTION_H
#define SARVANE_SYSTEMS_OPTION_H

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "satellite_id.h"

// --systems, declared alike by sarvane-convert and sarvane-query: system
// letters split at commas (--systems G,E), the option given once or more
// (--systems G --systems E). Each occurrence takes exactly one word, so
// that the words after it stay the tool's inputs: CLI11 lets a list option
// take every word up to the next option, and "--systems G a.sp3" would
// read a.sp3 as a letter.
inline CLI::Option* addSystemsOption(CLI::App& app, std::vector<std::string>& letters,
                                     const std::string& description)
{
    return app.add_option("--systems", letters, description)
        ->allow_extra_args(false)
        ->delimiter(',')
        ->transform(CLI::Validator(checkSystemLetter, "LETTER", "system letter"));
}

#endif
