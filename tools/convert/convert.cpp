#include "convert.h"

#include <ostream>
#include <set>

#include "ef18_output.h"
#include "ef18_plan.h"
#include "orbit_grid.h"
#include "output_files.h"
#include "sp3_file.h"
#include "tool_error.h"

ConvertSummary convertSp3ToEf18(const ConvertRequest& request)
{
    std::vector<Sp3File> inputs;
    inputs.reserve(request.inputs.size());
    for (const std::string& path : request.inputs)
        inputs.push_back(readSp3File(path));

    const OrbitGrid grid = mergeSp3Files(inputs);
    if (grid.prns.empty())
        throw ToolError("the inputs hold no GPS satellites");

    std::vector<Ef18Output> outputs;
    for (const Ef18Plan& plan : planEf18Files(grid, request.orbitType))
        outputs.push_back(encodeEf18File(grid, inputs, plan, request.orbitType));
    std::vector<NamedBytes> named;
    for (const Ef18Output& o : outputs)
        named.push_back({o.name, &o.bytes});
    writeFilesAtomically(request.outDir, named);

    ConvertSummary s;
    s.orbitType = request.orbitType;
    s.outDir = request.outDir;
    s.inputs = inputs.size();
    for (const Ef18Output& o : outputs)
        s.files.push_back({o.name, o.prns.size(), o.plan.epochCount, o.posFlags, o.clockFlags});
    s.prns = grid.prns;
    s.epochs = grid.epochCount;
    for (std::size_t k = 0; k < grid.epochCount; ++k)
        s.suppliedEpochs += grid.supplied(k);
    s.first = grid.first;
    s.last = grid.time(grid.epochCount - 1);
    s.interval = grid.interval;
    std::set<std::string> skipped;
    for (const Sp3File& f : inputs) {
        skipped.insert(f.skippedSatellites.begin(), f.skippedSatellites.end());
        s.skippedRecords += f.skippedRecords;
    }
    for (const std::string& id : skipped)
        ++s.skippedSatellites[id[0]];
    return s;
}

namespace {

std::string weekTime(GpsTicks t)
{
    return "week " + std::to_string(floorDiv(t, ticksPerWeek)) + " " +
        formatSeconds(floorMod(t, ticksPerWeek)) + " s";
}

} // namespace

void printSummary(std::ostream& out, const ConvertSummary& s)
{
    out << "read " << s.inputs << " SP3 file" << (s.inputs == 1 ? "" : "s") << ": " << s.epochs
        << " epochs of " << formatSeconds(s.interval) << " s";
    if (s.suppliedEpochs != s.epochs)
        out << " (" << s.epochs - s.suppliedEpochs << " missing, filled with flagged samples)";
    out << "\n  from " << formatCalendar(calendarFromGpsTicks(s.first)) << " (" << weekTime(s.first)
        << ")\n  to   " << formatCalendar(calendarFromGpsTicks(s.last)) << " (" << weekTime(s.last) << ")\n";
    out << "satellites: " << s.prns.size() << " GPS:";
    for (const int p : s.prns)
        out << ' ' << gpsSatelliteName(p);
    out << "\nskipped systems: ";
    if (s.skippedSatellites.empty())
        out << "none";
    const char* separator = "";
    std::size_t skipped = 0;
    for (const auto& [system, count] : s.skippedSatellites) {
        out << separator << system << ' ' << count;
        separator = ", ";
        skipped += count;
    }
    if (skipped > 0)
        out << " satellite" << (skipped == 1 ? "" : "s") << " (" << s.skippedRecords << " records)";
    out << "\nwrote " << s.files.size() << " file" << (s.files.size() == 1 ? "" : "s") << " of orbit type "
        << s.orbitType << " to " << s.outDir << ":\n";
    std::size_t samples = 0, posFlags = 0, clockFlags = 0;
    for (const WrittenFile& f : s.files) {
        out << "  " << f.name << "  " << f.satellites << " satellites, " << f.epochs << " epochs, flagged "
            << f.posFlags << " position, " << f.clockFlags << " clock\n";
        samples += f.satellites * f.epochs;
        posFlags += f.posFlags;
        clockFlags += f.clockFlags;
    }
    out << "flagged samples: " << posFlags << " position, " << clockFlags << " clock, of " << samples
        << " written\n";
}
