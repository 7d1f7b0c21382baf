#ifndef SARVANE_SP3_DECIMATE_H
#define SARVANE_SP3_DECIMATE_H

#include <string>
#include <vector>

// The lines of an SP3 file with every other epoch dropped (the first one is
// kept) and the header's epoch count and interval set to match; the
// interval is twice `interval` seconds. The EOF line stays.
std::vector<std::string> decimateSp3Lines(const std::vector<std::string>& lines, double interval);

#endif
