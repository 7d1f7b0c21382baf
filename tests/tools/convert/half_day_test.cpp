// Half-day files (orbit type 3) serve every request time that the data
// allow: checked with the library's loader over the ten bundled days.
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "convert.h"
#include "ef18_file_name.h"
#include "ef18_slot.h"
#include "eph_ef18_file.h"
#include "file_open.h"
#include "sp3_oracle.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

constexpr long long week = 604800;
constexpr long long interval = 900;
constexpr int halfDayType = 3;

struct Key {
    int week, day, hour;
};

// The half-day file that a request time (GPS seconds) is looked up in: the
// key of the time 10800 s before it, formed as the library forms it.
Key keyOf(double t)
{
    const int w = static_cast<int>(std::floor(t / week));
    const double s = t - static_cast<double>(w) * week;
    Key k;
    k.week = w + static_cast<int>(std::floor((s - 10800) * (1.0 / 604800)));
    const int day = static_cast<int>(std::floor((s - 10800) * (1.0 / 86400)));
    k.day = (day % 7 + 7) % 7;
    k.hour = static_cast<int>(std::floor((s + 75600) * (1.0 / 43200))) % 2 == 1 ? 12 : 0;
    return k;
}

// A loaded file and its first and last epoch in GPS seconds.
struct LoadedFile {
    std::string name;
    std::unique_ptr<Ef18Slot> slot;
    long long first = 0, last = 0;
};

class HalfDayFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new TempDir;
        convertSp3ToEf18({halfDayType, dir->file("out"), tenDays()});
        oracle = new Sp3Oracle(readSp3Oracle(tenDays()));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        delete oracle;
    }

    static std::string nameOf(const Key& k)
    {
        char name[ef18FileNameCapacity];
        return formatEf18FileName(name, halfDayType, {static_cast<std::uint16_t>(k.week), k.day, k.hour});
    }

    // Loads the file of a key with the library's loader.
    static LoadedFile load(const Key& k)
    {
        LoadedFile f;
        f.name = nameOf(k);
        f.slot = std::make_unique<Ef18Slot>();
        f.slot->setSlotType(halfDayType);
        f.slot->pathBuffer.setDirectory(dir->file("out").c_str());
        ErrorStatus status{};
        if (f.slot->openAndLoad({static_cast<std::uint16_t>(k.week), k.day, k.hour}, status) != 1) {
            ADD_FAILURE() << "no file " << f.name;
            return f;
        }
        const Ef18Header& h = f.slot->header;
        f.first = h.gpsWeek * week + static_cast<long long>(h.weekSeconds);
        f.last = f.first + (h.epochCount - 1) * interval;
        return f;
    }

    // Whether the file holds epoch e with a position for every satellite
    // that the SP3 data have there.
    static bool holdsEpoch(const LoadedFile& f, long long e)
    {
        if (f.slot == nullptr || f.slot->rows == nullptr || e < f.first || e > f.last)
            return false;
        const auto k = static_cast<std::size_t>((e - f.first) / interval);
        int positions = 0;
        for (unsigned i = 0; i < f.slot->header.satCount; ++i)
            positions += f.slot->rows[i][k].posFlag == 0;
        return positions == oracle->countAt(e);
    }

    // Request times whose 17-epoch window lies in the data, every 150 s.
    template <class Visit> static void forEachRequestTime(Visit visit)
    {
        for (long long t = oracle->first + 8 * interval; t < oracle->last - 7 * interval; t += 150)
            visit(t, t - t % interval);
    }

    static TempDir* dir;
    static Sp3Oracle* oracle;
};
TempDir* HalfDayFiles::dir = nullptr;
Sp3Oracle* HalfDayFiles::oracle = nullptr;

} // namespace

TEST_F(HalfDayFiles, EveryRequestTimeIsLookedUpInAFileHoldingItsWindow)
{
    std::map<std::string, LoadedFile> files;
    int requests = 0;
    forEachRequestTime([&](long long t, long long centre) {
        const Key k = keyOf(static_cast<double>(t));
        auto it = files.find(nameOf(k));
        if (it == files.end())
            it = files.emplace(nameOf(k), load(k)).first;
        ++requests;
        for (int m = -8; m <= 8; ++m)
            if (!holdsEpoch(it->second, centre + m * interval)) {
                ADD_FAILURE() << it->second.name << " lacks epoch " << centre + m * interval << " for " << t;
                return;
            }
    });
    EXPECT_EQ(files.size(), 21u); // every file written is asked for
    EXPECT_GT(requests, 5000);
}

// The library's own file cache and interpolator on the half-day files,
// with requests moving forward in time as a receiver's do: every request
// whose window lies in the data is served, the position at each SP3 epoch is
// the SP3 position, and each file is opened once until lookups reach the
// last 30000 s of the data: there no held file reaches far enough beyond
// them, and the last file is loaded for each lookup.
TEST_F(HalfDayFiles, TheLibraryServesForwardRequestsOpeningEachFileOnce)
{
    EphEf18File source(true);
    source.SetOrbitType(halfDayType);
    source.setOrbitPath(dir->file("out").c_str());
    const std::uint64_t opensBefore = fileOpenCount();
    std::uint64_t opensBeforeTheEnd = 0;
    forEachRequestTime([&](long long t, long long) {
        if (t < oracle->last - 30000 - 8 * interval)
            opensBeforeTheEnd = fileOpenCount() - opensBefore;
        const Gps_Time time{static_cast<double>(t % week), static_cast<std::uint16_t>(t / week)};
        for (const int prn : {1, 13, 31}) { // satellites with data throughout
            double xyz[3] = {0.0, 0.0, 0.0};
            if (source.position(prn, time, xyz) != 1) {
                ADD_FAILURE() << "PRN " << prn << " not served at " << t;
                return;
            }
            const Sp3Text* sp3 = t % interval == 0 ? oracle->find(t, prn) : nullptr;
            for (int k = 0; sp3 != nullptr && k < 3; ++k)
                EXPECT_NEAR(xyz[k], static_cast<double>(compactUnitsOf(sp3->coordinate[k])) * 0.05, 1e-6)
                    << "PRN " << prn << " at " << t;
        }
    });
    EXPECT_EQ(opensBeforeTheEnd, 20u); // all files but the last
}
