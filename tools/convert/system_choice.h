#ifndef SARVANE_SYSTEM_CHOICE_H
#define SARVANE_SYSTEM_CHOICE_H

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>

// The systems a conversion writes (ConvertRequest::systems, letters such as
// "GE"; empty for every system the inputs hold): one rule for the SP3 and
// the RINEX clock inputs. Records of the other systems are skipped.

// Throws a ToolError for a letter that names no system.
void checkSystemLetters(const std::string& systems);

// Throws a ToolError naming, in gnssSystems' order, the chosen systems that
// the inputs do not hold (`held`: the letters of those they hold):
// "the inputs hold no Galileo satellites (--systems E)".
void checkChosenSystemsHeld(const std::string& systems, const std::string& held);

// The summary's line of the systems left out: "skipped systems: none", or
// by letter their satellites and records, "skipped systems: E 24, R 21
// satellites (9680 records)".
void printSkippedSystems(std::ostream& out, const std::map<char, std::size_t>& satellites, long records);

#endif
