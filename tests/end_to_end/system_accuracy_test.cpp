// Every system at held-out epochs of real products: the epochs that a
// decimated file leaves out, answered by the library from the EF18 files
// of the system's directory, against the published SP3 values.
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "convert.h"
#include "orbit_group.h"
#include "sarvane.h"
#include "sp3_decimate.h"
#include "sp3_file.h"
#include "system_record.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

struct Errors {
    double squares = 0.0;
    double largest = 0.0;
    std::size_t count = 0;
    double rms() const { return std::sqrt(squares / static_cast<double>(count)); }
};

// The 3-D errors, by group, at the dropped epochs of `path` kept one in
// `keepEvery`, from `from` to `to` seconds after its first epoch (away from
// its ends, where a window would not fit), in wide daily files.
std::map<std::string, Errors> heldOutErrors(const std::string& path, int keepEvery, double from, double to)
{
    TempDir dir;
    const Lines all = readTextLines(path);
    const std::string thinned = dir.file("thinned.sp3");
    const Sp3Systems truth = readSp3Systems(path, "");
    writeLines(thinned, decimateSp3Lines(all, ticksToSeconds(truth.files.at(0).interval), keepEvery));
    convertSp3ToEf18({4, dir.file("out"), {thinned}});

    std::map<std::string, Errors> errors;
    for (const Sp3File& f : truth.files) {
        Sarvane orbits(4);
        orbits.setOrbitPath(placeOfSystem(dir.file("out"), f.system).directory.c_str());
        const GpsTicks first = f.epochs.front().time;
        for (std::size_t k = 0; k < f.epochs.size(); ++k) {
            const GpsTicks t = f.epochs[k].time;
            const double since = ticksToSeconds(t - first);
            if (k % static_cast<std::size_t>(keepEvery) == 0 || since < from || since > to)
                continue;
            const GpsTicks week = floorDiv(t, ticksPerWeek);
            const Gps_Time time{ticksToSeconds(t - week * ticksPerWeek), static_cast<std::uint16_t>(week)};
            for (const Sp3Record& r : f.epochs[k].records) {
                if (r.posBad)
                    continue;
                double pos[3];
                EXPECT_EQ(orbits.xsat3(r.prn, time, pos), 1) << SatelliteId{f.system, r.prn}.text();
                const double d[3] = {pos[0] - r.metres[0], pos[1] - r.metres[1], pos[2] - r.metres[2]};
                const double e = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                Errors& g = errors[orbitGroupOf(f.system, r.prn)];
                g.squares += e * e;
                g.largest = std::fmax(g.largest, e);
                ++g.count;
            }
        }
    }
    for (const auto& [group, e] : errors)
        std::printf("%-8s %5zu epochs  RMS %.4f m  max %.4f m\n", group.c_str(), e.count, e.rms(), e.largest);
    return errors;
}

} // namespace

// The first bundled day, every system, decimated to 30 minutes: the
// dropped epochs from 04:15 to 19:15 (a window takes 8 kept epochs, 4 hours,
// either side) come out at the level of GPS, but for E14 and E18, whose
// eccentric orbits 30-minute samples miss by decimetres.
TEST(SystemAccuracy, EverySystemAtTheLevelOfGpsAtThirtyMinutes)
{
    const std::map<std::string, Errors> errors =
        heldOutErrors(testDataPath("WUM0MGXFIN_20190970000_01D_15M_ORB.SP3.gz"), 2, 4.25 * 3600, 19.25 * 3600);
    struct Level {
        const char* group;
        double rms, largest; // m
    };
    const Level levels[] = {{"G", 0.004, 0.02},     {"R", 0.004, 0.02},      {"E", 0.004, 0.02},
                            {"C MEO", 0.004, 0.02}, {"C IGSO", 0.004, 0.02}, {"C GEO", 0.004, 0.02},
                            {"J", 0.004, 0.02},     {"E14/E18", 1.0, 2.0}};
    for (const Level& l : levels) {
        SCOPED_TRACE(l.group);
        const Errors& e = errors.at(l.group);
        EXPECT_GT(e.count, 0u);
        EXPECT_LT(e.rms(), l.rms);
        EXPECT_LT(e.largest, l.largest);
    }
    EXPECT_GT(errors.at("E14/E18").rms(), 0.3); // the eccentric orbits need denser samples
}

// The 5-minute CODE file decimated to 15 minutes: E14 and E18 come to the
// millimetre, as every other satellite.
TEST(SystemAccuracy, EccentricGalileoOrbitsAtFifteenMinutes)
{
    const std::map<std::string, Errors> errors =
        heldOutErrors(testDataPath("COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz"), 3, 2 * 3600, 4 * 3600);
    EXPECT_LT(errors.at("E14/E18").rms(), 0.004);
    EXPECT_LT(errors.at("E").rms(), 0.004);
    EXPECT_LT(errors.at("G").rms(), 0.004);
}
