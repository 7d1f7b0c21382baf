#ifndef SARVANE_SP3_DECIMATE_H
#define SARVANE_SP3_DECIMATE_H

#include <string>
#include <vector>

// The lines of an SP3 file with only every `keepEvery`-th epoch kept (the
// first one is kept; 2 drops every other epoch) and the header's epoch count
// and interval set to match; the interval becomes `keepEvery` times
// `interval` seconds. The EOF line stays.
std::vector<std::string> decimateSp3Lines(const std::vector<std::string>& lines, double interval,
                                          int keepEvery = 2);

#endif
