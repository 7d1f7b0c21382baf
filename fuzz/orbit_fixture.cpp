/*
 * Builds, under the process's scratch directory, the orbit files and path cases that queries run
 * against, and serves them by index. makeOrbitFixture fills one shared list, types 0 to 4 first so
 * that an orbit type is also its index; both lookups read that list. It must run before
 * fixtureDirectoryOfType, which indexes the list unchecked.
 */
#include "orbit_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "convert.h"
#include "fuzz_input.h"

namespace {

std::vector<std::string>& directories()
{
    static std::vector<std::string> list;
    return list;
}

} // namespace

// Day 6 starts at 518400 and day 1 ends at 172800; the last entry is the NaN of fuzzSpecialValues.
const double fixtureSeconds[14] = {518400.0, 561600.0, 604799.0, 604800.0, 0.0,  900.0, 43200.0,
                                   86400.0,  129600.0, 172799.0, 172800.0, -1.0, 1e300, fuzzSpecialValues[15]};
// Earth-fixed coordinates (m): a station, the centre, a point far out;
// and the special values after them.
const double fixturePositions[8] = {4075580.0, 931854.0, 4801568.0, 0.0, 6378137.0, -6378137.0, 4.2e7, 1e-300};
const double fixturePseudoranges[6] = {2.2e7, 2.0e7, 2.6e7, 0.0, -2.2e7, 3e8};

void makeOrbitFixture()
{
    if (!directories().empty())
        return;
    const std::string top = fuzzScratchDirectory();
    const char* days[] = {"WUM0MGXFIN_20191030000_01D_15M_ORB.SP3.gz",
                          "WUM0MGXFIN_20191040000_01D_15M_ORB.SP3.gz",
                          "WUM0MGXFIN_20191050000_01D_15M_ORB.SP3.gz"};
    std::vector<std::string> list;
    for (int type = 0; type <= 4; ++type) {
        ConvertRequest request;
        request.orbitType = type;
        request.outDir = top + "/type" + std::to_string(type);
        std::filesystem::create_directories(request.outDir);
        for (const char* day : days)
            request.inputs.push_back(std::string(SARVANE_FUZZ_DATA_DIR) + "/" + day);
        try {
            convertSp3ToEf18(request);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannot make the orbit files: %s\n", e.what());
            std::abort();
        }
        list.push_back(request.outDir);
    }
    list.push_back(top + "/empty");
    std::filesystem::create_directories(list.back());
    list.push_back(top + "/missing");
    list.push_back(top + "/type4/"); // with a separator at the end
    list.push_back(top + "/a-file");
    if (std::FILE* f = std::fopen(list.back().c_str(), "wb"))
        std::fclose(f);
    // Stored last, so a list that is not empty means a finished fixture; it never changes
    // afterwards, which keeps the returned c_str() pointers valid.
    directories() = list;
}

const char* fixtureDirectory(unsigned k)
{
    const std::vector<std::string>& list = directories();
    // One slot more than the list stands for null: with nine entries, 23 gives entry 3 and 19
    // gives null.
    k %= list.size() + 1;
    return k == list.size() ? nullptr : list[k].c_str();
}

const char* fixtureDirectoryOfType(int orbitType)
{
    // The unsigned cast keeps a negative type in range: -1 becomes 4294967295, which gives index
    // 0.
    return directories()[static_cast<unsigned>(orbitType) % 5].c_str();
}
