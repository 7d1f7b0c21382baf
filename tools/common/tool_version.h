#ifndef SARVANE_TOOL_VERSION_H
#define SARVANE_TOOL_VERSION_H

#include <CLI/CLI.hpp>

#include "sarvane_version.h"

// --version, the same for every tool: the release version, as the
// library's headers give it.
inline void addVersionFlag(CLI::App& app) { app.set_version_flag("--version", SARVANE_VERSION_STRING); }

#endif
