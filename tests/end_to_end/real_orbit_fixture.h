#ifndef SARVANE_TEST_REAL_ORBIT_FIXTURE_H
#define SARVANE_TEST_REAL_ORBIT_FIXTURE_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "convert.h"
#include "sarvane.h"
#include "sp3_file.h"
#include "temp_dir.h"

// Four bundled days around a week boundary, 2019-04-12 to 2019-04-15 (GPS
// week 2048 days 5 and 6, week 2049 days 0 and 1), converted once per test
// program into EF18 files of every orbit type; and the same days with every
// other epoch dropped (30-minute spacing), to check interpolation between
// epochs against the dropped SP3 values.
class RealOrbits {
public:
    static RealOrbits& get();

    // The directory of the files of an orbit type, full or decimated.
    const std::string& directory(int orbitType, bool decimated = false) const;
    // The SP3 epochs of the four days, merged in time order.
    const std::vector<Sp3Epoch>& epochs() const { return sp3; }

    // The time of an SP3 epoch as the library takes it.
    static Gps_Time timeOf(const Sp3Epoch& epoch);

private:
    RealOrbits();
    std::unique_ptr<TempDir> root;
    std::map<std::pair<int, bool>, std::string> dirs;
    std::vector<Sp3Epoch> sp3;
};

// SP3 days converted into the EF18 files of an orbit type, once per test
// program for each list of days and orbit type, into a directory of their
// own that lasts as long as the program; the summary's outDir names it.
const ConvertSummary& convertedOnce(const std::vector<std::string>& inputs, int orbitType);
// The directory of the ten bundled days (tenDays()) in an orbit type.
const std::string& tenDaysOf(int orbitType);

// A facade on the files of an orbit type.
std::unique_ptr<Sarvane> facadeOn(int orbitType, bool decimated = false);

#endif
