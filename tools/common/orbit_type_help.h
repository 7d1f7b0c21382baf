#ifndef SARVANE_ORBIT_TYPE_HELP_H
#define SARVANE_ORBIT_TYPE_HELP_H

#include <string>

// The orbit types for a tool's --help, one family of ef18Families a line:
// "0 weekly .eph files, compact encoding", ... in type order, each line
// ended by '\n' but the last.
std::string orbitTypeHelp();

#endif
