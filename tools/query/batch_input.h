#ifndef SARVANE_BATCH_INPUT_H
#define SARVANE_BATCH_INPUT_H

#include <istream>
#include <string>
#include <vector>

#include "orbit_query.h"

// Queries from CSV lines "prn,week,sow" or, for the receiver geometry,
// "prn,week,sow,x,y,z,pseudorange". Empty lines, lines starting with '#'
// and a header line starting with "prn" are skipped; all other lines have
// the same form. A malformed line is an error naming the source and line.
std::vector<OrbitQuery> readBatch(std::istream& in, const std::string& sourceName);

// A number that fills the whole text; false otherwise.
bool parseNumber(const std::string& text, double& value);
bool parseInteger(const std::string& text, long& value);

#endif
