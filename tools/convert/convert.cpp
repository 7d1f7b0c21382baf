#include "convert.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>

#include "ef18_family.h"
#include "ef18_file_name.h"
#include "ef18_output.h"
#include "ef18_plan.h"
#include "existing_files.h"
#include "orbit_grid.h"
#include "output_files.h"
#include "sp3_file.h"
#include "tool_error.h"

namespace {

// How far around the inputs files that are there are read back: far enough
// that data beyond cannot change a file that the inputs reach (a week for
// weekly files; a day and the 27 hours of a half-day arc otherwise).
GpsTicks readBackMargin(int orbitType)
{
    return ef18Family(orbitType).span == Ef18Span::week ? ticksPerWeek + ticksPerDay : 2 * ticksPerDay;
}

bool reachedByInputs(const OrbitGrid& grid, const Ef18Plan& plan)
{
    for (std::size_t k = plan.firstEpoch; k < plan.firstEpoch + plan.epochCount; ++k)
        if (grid.heldByInput(k))
            return true;
    return false;
}

int usableAt(const Sp3Epoch& e)
{
    int n = 0;
    for (const Sp3Record& r : e.records)
        n += !r.posBad + !r.clockBad;
    return n;
}

// A merged file never holds fewer usable positions and clocks at an epoch
// than the file it replaces: the overlap rule prefers usable values, and
// the file keeps every epoch and satellite of the old one.
void checkKeepsUsableSamples(const OrbitGrid& grid, const Ef18Output& out, const Sp3File& old)
{
    for (const Sp3Epoch& e : old.epochs) {
        const GpsTicks offset = e.time - grid.time(out.plan.firstEpoch);
        const GpsTicks k = offset / grid.interval;
        int held = 0;
        if (offset >= 0 && static_cast<std::size_t>(k) < out.plan.epochCount)
            for (const int p : out.prns) {
                const GridSample* s = grid.sample(out.plan.firstEpoch + static_cast<std::size_t>(k),
                                                  static_cast<std::size_t>(grid.columnOf(p)));
                held += s != nullptr && !s->record.posBad;
                held += s != nullptr && !s->record.clockBad;
            }
        if (held < usableAt(e))
            throw errorIn(old.path, "the merge would lose usable samples at " +
                                        formatCalendar(calendarFromGpsTicks(e.time)) + "; nothing was written");
    }
}

} // namespace

const char* fileActionName(FileAction a)
{
    switch (a) {
    case FileAction::extended:
        return "extended";
    case FileAction::rewritten:
        return "rewritten";
    default:
        return "created";
    }
}

ConvertSummary convertSp3ToEf18(const ConvertRequest& request)
{
    std::vector<Sp3File> inputs;
    inputs.reserve(request.inputs.size());
    for (const std::string& path : request.inputs)
        inputs.push_back(readSp3File(path));
    if (inputs.empty())
        throw ToolError("no SP3 input");
    checkCommonGrid(inputs);
    std::set<int> inputPrns;
    GpsTicks first = inputs.front().epochs.front().time, last = inputs.front().epochs.back().time;
    for (const Sp3File& f : inputs) {
        inputPrns.insert(f.gpsPrns.begin(), f.gpsPrns.end());
        first = std::min(first, f.epochs.front().time);
        last = std::max(last, f.epochs.back().time);
    }
    if (inputPrns.empty())
        throw ToolError("the inputs hold no GPS satellites");
    const GpsTicks interval = inputs.front().interval;
    const GpsTicks inputFirst = first, inputLast = last;

    ConvertSummary s;
    const DirectoryLock lock(request.outDir, request.wait, [&] {
        if (request.onWait)
            request.onWait("waiting for another converter writing into " + request.outDir);
    });
    s.waitedForLock = lock.waited();
    s.staleTemporariesRemoved = removeStaleTemporaries(request.outDir);

    ExistingOutputs existing;
    if (!request.replace) {
        const GpsTicks margin = (readBackMargin(request.orbitType) + interval - 1) / interval * interval;
        existing = readExistingOutputs(request.outDir, request.orbitType, first - margin, last + margin,
                                       interval, inputFirst);
        for (const ExistingFile& f : existing.files)
            if (!f.data.epochs.empty()) {
                first = std::min(first, f.data.epochs.front().time);
                last = std::max(last, f.data.epochs.back().time);
            }
        if (existing.before)
            first = std::min(first, inputFirst - margin);
        if (existing.after)
            last = std::max(last, inputLast + margin);
    }

    // The files are planned from all that the inputs and the files there
    // hold; each file to write is merged from the inputs and its own
    // earlier version only (files of overlapping half-day arcs hold the
    // same samples, and their accuracy codes are their own).
    // A file that cannot be merged with (another grid, rejected) plays no
    // part: it stays as it is, unless this run writes it, which is refused.
    std::vector<MergeSource> all;
    std::map<std::string, const Sp3File*> existingByName;
    std::map<std::string, std::string> unmergeable;
    for (const ExistingFile& f : existing.files) {
        if (!f.fault.empty()) {
            unmergeable[f.name] = f.fault;
            continue;
        }
        all.push_back({&f.data, true});
        existingByName[f.name] = &f.data;
    }
    for (const Sp3File& f : inputs)
        all.push_back({&f, false});
    const OrbitGrid planned = gridOfEpochs(all, first, last, interval);

    MergeRules rules;
    rules.force = request.force;
    rules.wide = request.orbitType == ef18WideOrbitType;
    OverlapReport overlaps;
    std::vector<Ef18Output> outputs;
    std::vector<FileAction> actions;
    for (const Ef18Plan& plan : planEf18Files(planned, request.orbitType)) {
        if (!reachedByInputs(planned, plan))
            continue; // stays as it is
        char name[ef18FileNameCapacity];
        formatEf18FileName(name, request.orbitType, plan.week, plan.day, plan.hour);
        if (const auto fault = unmergeable.find(name); fault != unmergeable.end())
            throw ToolError(fault->second);
        const auto old = existingByName.find(name);
        std::vector<MergeSource> sources;
        if (old != existingByName.end())
            sources.push_back({old->second, true});
        for (const Sp3File& f : inputs)
            sources.push_back({&f, false});
        const OrbitGrid grid =
            mergeSources(sources, planned.time(plan.firstEpoch),
                         planned.time(plan.firstEpoch + plan.epochCount - 1), interval, rules, overlaps);
        Ef18Plan own = plan;
        own.firstEpoch = 0;
        outputs.push_back(encodeEf18File(grid, sources, own, request.orbitType));
        const Ef18Output& o = outputs.back();
        if (old != existingByName.end()) {
            checkKeepsUsableSamples(grid, o, *old->second);
            actions.push_back(FileAction::extended);
        } else {
            std::error_code ec;
            const bool there = std::filesystem::exists(std::filesystem::path(request.outDir) / o.name, ec);
            actions.push_back(there ? FileAction::rewritten : FileAction::created);
        }
    }
    std::vector<NamedBytes> named;
    for (const Ef18Output& o : outputs)
        named.push_back({o.name, &o.bytes});
    writeFilesAtomically(request.outDir, named);

    s.orbitType = request.orbitType;
    s.outDir = request.outDir;
    s.inputs = inputs.size();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Ef18Output& o = outputs[i];
        s.files.push_back({o.name, actions[i], o.prns.size(), o.plan.epochCount, o.inputEpochs,
                           o.existingEpochs, o.posFlags, o.clockFlags});
    }
    s.prns.assign(inputPrns.begin(), inputPrns.end());
    s.first = inputFirst;
    s.last = inputLast;
    s.interval = interval;
    s.epochs = static_cast<std::size_t>((inputLast - inputFirst) / interval) + 1;
    const auto k0 = static_cast<std::size_t>((inputFirst - planned.first) / interval);
    for (std::size_t k = k0; k < k0 + s.epochs; ++k)
        s.suppliedEpochs += planned.heldByInput(k);
    std::set<std::string> skipped;
    for (const Sp3File& f : inputs) {
        skipped.insert(f.skippedSatellites.begin(), f.skippedSatellites.end());
        s.skippedRecords += f.skippedRecords;
        if (f.velocityRecords > 0)
            s.velocityRecords.emplace_back(f.path, f.velocityRecords);
    }
    for (const std::string& id : skipped)
        ++s.skippedSatellites[id[0]];
    s.sharedEpochs = overlaps.sharedEpochs;
    s.sharedSamples = overlaps.shared;
    s.resolvedSamples = overlaps.resolved;
    s.resolvedPositions = overlaps.resolvedPositions;
    s.resolvedClocks = overlaps.resolvedClocks;
    s.widerOverlapSamples = overlaps.wider;
    s.largestPositionDisagreement = overlaps.largestPositionMetres;
    s.largestClockDisagreement = overlaps.largestClockNanoseconds;
    s.existingFilesRead = existingByName.size();
    for (const auto& [name, fault] : unmergeable)
        s.neighboursNotMerged.push_back(name);
    return s;
}

namespace {

std::string weekTime(GpsTicks t)
{
    return "week " + std::to_string(floorDiv(t, ticksPerWeek)) + " " +
           formatSeconds(floorMod(t, ticksPerWeek)) + " s";
}

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace

void printSummary(std::ostream& out, const ConvertSummary& s)
{
    out << "read " << s.inputs << " SP3 file" << (s.inputs == 1 ? "" : "s") << ": " << s.epochs << " epochs of "
        << formatSeconds(s.interval) << " s";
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
    out << '\n';
    if (!s.velocityRecords.empty()) {
        out << "velocity records not used:";
        const char* between = " ";
        for (const auto& [path, count] : s.velocityRecords) {
            out << between << count << " in " << path;
            between = ", ";
        }
        out << " (EF18 files hold positions and clocks; velocities are those of the interpolated positions)\n";
    }
    if (s.staleTemporariesRemoved > 0)
        out << "removed " << s.staleTemporariesRemoved << " temporary file"
            << (s.staleTemporariesRemoved == 1 ? "" : "s") << " that an interrupted converter left in "
            << s.outDir << '\n';
    if (s.existingFilesRead > 0)
        out << "read back " << s.existingFilesRead << " file" << (s.existingFilesRead == 1 ? "" : "s")
            << " already in " << s.outDir << '\n';
    if (!s.neighboursNotMerged.empty()) {
        out << "left as they were, not read back (on another grid of epochs, or rejected by the loader):";
        for (const std::string& name : s.neighboursNotMerged)
            out << ' ' << name;
        out << '\n';
    }
    if (s.sharedSamples > 0) {
        const std::size_t identical = s.sharedSamples - s.resolvedSamples;
        out << "overlaps: " << s.sharedEpochs << " epoch" << (s.sharedEpochs == 1 ? "" : "s")
            << " held by more than one source, " << s.sharedSamples << " satellite sample"
            << (s.sharedSamples == 1 ? "" : "s") << " in them: " << identical << " identical in every source"
            << (identical > 0 ? " (kept as they were)" : "") << ", " << s.resolvedSamples << " differed";
        if (s.resolvedSamples > 0)
            out << ", resolved by the merge rules (" << s.resolvedPositions << " in position, "
                << s.resolvedClocks << " in clock, by value or flag; largest disagreement "
                << fixed(s.largestPositionDisagreement, 3) << " m, " << fixed(s.largestClockDisagreement, 1)
                << " ns)";
        if (s.widerOverlapSamples > 0)
            out << "; " << s.widerOverlapSamples
                << " of them where both sources go on: a wider overlap, whose outcome may depend on the order";
        out << '\n';
    }
    out << "wrote " << s.files.size() << " file" << (s.files.size() == 1 ? "" : "s") << " of orbit type "
        << s.orbitType << " to " << s.outDir << ":\n";
    std::size_t samples = 0, posFlags = 0, clockFlags = 0;
    for (const WrittenFile& f : s.files) {
        out << "  " << f.name << "  " << fileActionName(f.action) << ", " << f.satellites << " satellites, "
            << f.epochs << " epochs (" << f.inputEpochs << " from the inputs";
        if (f.action == FileAction::extended)
            out << ", " << f.existingEpochs << " from the file";
        out << "), flagged " << f.posFlags << " position, " << f.clockFlags << " clock\n";
        samples += f.satellites * f.epochs;
        posFlags += f.posFlags;
        clockFlags += f.clockFlags;
    }
    out << "flagged samples: " << posFlags << " position, " << clockFlags << " clock, of " << samples
        << " written\n";
}
