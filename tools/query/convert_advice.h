#ifndef SARVANE_CONVERT_ADVICE_H
#define SARVANE_CONVERT_ADVICE_H

#include <string>
#include <utility>
#include <vector>

#include "sarvane_gps_time.h"

// What a note advises to convert, worded once for every note of the query
// tool and of the Python package: the sarvane-convert command that writes
// the missing data where the library looks for them, and no other system.

// The GPS days ("2019-04-17", as daily products are cut) that hold the
// times of each pair (GPS seconds since the GPS epoch, from and to), in
// the order met, each once, at most four; empty when a time lies before
// the GPS epoch or after 2999, where no product has a date the tools read.
std::vector<std::string> productDays(const std::vector<std::pair<double, double>>& spans);
// The day of one time, as productDays gives it.
std::vector<std::string> productDaysAt(const Gps_Time& t);

// The inputs of a command: the placeholder of each day's product file,
// "<product of 2019-04-10> <product of 2019-04-11>"; `product` names the
// kind of file ("product", "RINEX clock file").
std::string productPlaceholders(const std::vector<std::string>& days, const std::string& product = "product");

// "sarvane-convert --out ROOT --systems E --type 4 INPUTS": the command that
// writes the data of `system` from the inputs into its directory under the
// orbit directory `root` (the one the query tool is given; placeOfSystem
// places the system below it for the converter and the query tool alike)
// and leaves every other system of the inputs alone. orbitType -1 leaves
// --type out (RINEX clock inputs, which have none). ROOT is quoted for the
// shell where it holds anything but letters, digits and "/._+-,:=@%".
std::string convertCommand(const std::string& root, char system, int orbitType, const std::string& inputs);

// "; convert with sarvane-convert ... <product of 2019-04-17>": the advice
// that ends a note, for the product files of `days`; empty without days.
std::string convertAdvice(const std::string& root, char system, int orbitType,
                          const std::vector<std::string>& days, const std::string& product = "product");

#endif
