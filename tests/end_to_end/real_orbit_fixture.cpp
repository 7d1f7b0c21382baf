#include "real_orbit_fixture.h"

#include <cstdio>
#include <stdexcept>

#include "convert.h"
#include "tool_test_support.h"

namespace {

const std::vector<std::string> fourDays = {
    "WUM0MGXFIN_20191020000_01D_15M_ORB.SP3.gz", "WUM0MGXFIN_20191030000_01D_15M_ORB.SP3.gz",
    "WUM0MGXFIN_20191040000_01D_15M_ORB.SP3.gz", "WUM0MGXFIN_20191050000_01D_15M_ORB.SP3.gz"};

// The SP3 text with every other epoch dropped, the header's epoch count and
// interval set to match.
Lines decimate(const Lines& lines)
{
    Lines out;
    int epoch = -1;
    int kept = 0;
    for (const std::string& line : lines) {
        if (line.rfind("* ", 0) == 0)
            ++epoch;
        if (epoch >= 0 && epoch % 2 == 1 && line.rfind("EOF", 0) != 0)
            continue;
        if (line.rfind("* ", 0) == 0)
            ++kept;
        out.push_back(line);
    }
    char field[16];
    std::snprintf(field, sizeof field, "%7d", kept);
    out[0].replace(32, 7, field);
    std::snprintf(field, sizeof field, "%14.8f", 1800.0);
    out[1].replace(24, 14, field);
    return out;
}

} // namespace

RealOrbits& RealOrbits::get()
{
    static RealOrbits orbits;
    return orbits;
}

RealOrbits::RealOrbits() : root(std::make_unique<TempDir>())
{
    std::vector<std::string> decimatedInputs;
    for (const std::string& name : fourDays) {
        const Sp3File day = readSp3File(testDataPath(name));
        sp3.insert(sp3.end(), day.epochs.begin(), day.epochs.end());
        decimatedInputs.push_back(root->file("30min-" + name.substr(0, name.size() - 3)));
        writeLines(decimatedInputs.back(), decimate(readTextLines(testDataPath(name))));
    }
    std::vector<std::string> inputs;
    for (const std::string& name : fourDays)
        inputs.push_back(testDataPath(name));
    for (int type = 0; type <= 4; ++type)
        for (bool decimated : {false, true}) {
            ConvertRequest request;
            request.orbitType = type;
            request.outDir = root->file("type" + std::to_string(type) + (decimated ? "-30min" : ""));
            request.inputs = decimated ? decimatedInputs : inputs;
            convertSp3ToEf18(request);
            dirs[{type, decimated}] = request.outDir;
        }
}

const std::string& RealOrbits::directory(int orbitType, bool decimated) const
{
    return dirs.at({orbitType, decimated});
}

Gps_Time RealOrbits::timeOf(const Sp3Epoch& epoch)
{
    const GpsTicks week = floorDiv(epoch.time, ticksPerWeek);
    return Gps_Time{ticksToSeconds(epoch.time - week * ticksPerWeek), static_cast<std::uint16_t>(week)};
}

std::unique_ptr<Sarvane> facadeOn(int orbitType, bool decimated)
{
    auto facade = std::make_unique<Sarvane>(orbitType);
    facade->setOrbitPath(RealOrbits::get().directory(orbitType, decimated).c_str());
    return facade;
}
