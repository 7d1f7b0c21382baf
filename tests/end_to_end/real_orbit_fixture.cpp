/*
 * Prepares EF18 directories from bundled SP3 days and keeps them in function-local statics, so
 * tests in one process share the converted files. The first call to get() runs the constructor,
 * which reads the days, thins copies of them and converts both sets for orbit types 0 to 4.
 * facadeOn() then only points a new Sarvane at one of those directories. convertedOnce() is
 * separate: it converts a list of days on first request and caches the summary.
 */
#include "real_orbit_fixture.h"

#include <cstdio>
#include <stdexcept>

#include "convert.h"
#include "sp3_decimate.h"
#include "tool_test_support.h"

namespace {

const std::vector<std::string> fourDays = {
    "WUM0MGXFIN_20191020000_01D_15M_ORB.SP3.gz", "WUM0MGXFIN_20191030000_01D_15M_ORB.SP3.gz",
    "WUM0MGXFIN_20191040000_01D_15M_ORB.SP3.gz", "WUM0MGXFIN_20191050000_01D_15M_ORB.SP3.gz"};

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
        // Dropping the last three characters removes ".gz", as the thinned copy is written as
        // plain lines.
        decimatedInputs.push_back(root->file("30min-" + name.substr(0, name.size() - 3)));
        writeLines(decimatedInputs.back(), decimateSp3Lines(readTextLines(testDataPath(name)), 900.0));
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
            request.systems = "G";
            convertSp3ToEf18(request);
            dirs[{type, decimated}] = request.outDir;
        }
}

const std::string& RealOrbits::directory(int orbitType, bool decimated) const
{
    // at() throws std::out_of_range for a type outside 0 to 4.
    return dirs.at({orbitType, decimated});
}

Gps_Time RealOrbits::timeOf(const Sp3Epoch& epoch)
{
    // Whole weeks come off first, leaving seconds from 0 up to 604800: midnight starting
    // 2019-04-14 gives week 2049, second 0.
    const GpsTicks week = floorDiv(epoch.time, ticksPerWeek);
    return Gps_Time{ticksToSeconds(epoch.time - week * ticksPerWeek), static_cast<std::uint16_t>(week)};
}

const ConvertSummary& convertedOnce(const std::vector<std::string>& inputs, int orbitType)
{
    static TempDir root;
    static std::map<std::pair<std::vector<std::string>, int>, ConvertSummary> converted;
    static std::map<std::vector<std::string>, std::size_t> lists;
    auto found = converted.find({inputs, orbitType});
    if (found != converted.end())
        return found->second;
    // emplace keeps the number of a list already present, so one list shares it across orbit
    // types: the first gives "days0-type2", "days0-type4".
    const std::size_t list = lists.emplace(inputs, lists.size()).first->second;
    ConvertRequest request;
    request.orbitType = orbitType;
    request.outDir = root.file("days" + std::to_string(list) + "-type" + std::to_string(orbitType));
    request.inputs = inputs;
    request.systems = "G";
    // Later insertions into a std::map leave this reference valid.
    return converted[{inputs, orbitType}] = convertSp3ToEf18(request);
}

const std::string& tenDaysOf(int orbitType)
{
    static const std::vector<std::string> days = tenDays();
    return convertedOnce(days, orbitType).outDir;
}

std::unique_ptr<Sarvane> facadeOn(int orbitType, bool decimated)
{
    auto facade = std::make_unique<Sarvane>(orbitType);
    facade->setOrbitPath(RealOrbits::get().directory(orbitType, decimated).c_str());
    return facade;
}
