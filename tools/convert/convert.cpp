#include "convert.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <set>

#include "ef18_family.h"
#include "ef18_file_name.h"
#include "ef18_output.h"
#include "ef18_plan.h"
#include "existing_files.h"
#include "fixed_decimal.h"
#include "orbit_grid.h"
#include "conversion_run.h"
#include "output_files.h"
#include "sp3_file.h"
#include "summary_text.h"
#include "system_choice.h"
#include "system_record.h"
#include "tool_error.h"

namespace {

// How far around the inputs files that are there are read back: far enough
// that data beyond cannot change a file that the inputs reach (a week for
// weekly files; a day and the 27 hours of a half-day arc otherwise).
GpsTicks readBackMargin(const Ef18Family& family)
{
    return family.span == Ef18Span::week ? ticksPerWeek + ticksPerDay : 2 * ticksPerDay;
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

namespace {

// The conversion of one system into its directory.
struct SystemRun {
    char system = gpsSystemLetter;
    std::string dir;
    std::vector<const Sp3File*> inputs; // those that list the system, in command-line order
    std::vector<Ef18Output> outputs;
    std::vector<FileAction> actions;
    std::vector<const Sp3File*> reachedBy; // per output, an input that holds an epoch of it
    Ef18Bytes record;                      // the directory's system record, when it has none yet
    // Files there that were read back and merged from, by name, and those
    // that could not be (another grid, rejected), with why: these play no
    // part and stay as they are, unless this run writes them, which is
    // refused. A file on one grid is read back for the inputs of that
    // grid, and cannot be merged with for those of another.
    std::set<std::string> readBack;
    std::map<std::string, std::string> unmergeable;
    OverlapReport overlaps;
};

// Every input read and checked, keeping the systems asked for.
std::vector<Sp3Systems> readInputs(const ConvertRequest& request)
{
    std::vector<Sp3Systems> read;
    read.reserve(request.inputs.size());
    for (const std::string& path : request.inputs)
        read.push_back(readSp3Systems(path, request.systems));
    if (read.empty())
        throw ToolError("no SP3 input");
    return read;
}

// The systems to write, in gnssSystemOf's order, each with its inputs.
std::vector<SystemRun> systemRuns(const std::vector<Sp3Systems>& read, const ConvertRequest& request)
{
    std::vector<SystemRun> runs;
    std::string held;
    for (int k = 0; k < gnssSystemCount; ++k) {
        SystemRun run;
        run.system = gnssSystems()[k].letter;
        for (const Sp3Systems& input : read)
            for (const Sp3File& f : input.files)
                if (f.system == run.system && !f.prns.empty())
                    run.inputs.push_back(&f);
        if (!run.inputs.empty()) {
            held += run.system;
            runs.push_back(std::move(run));
        }
    }
    checkChosenSystemsHeld(request.systems, held);
    if (runs.empty())
        throw ToolError("the inputs hold no satellites");
    return runs;
}

// Each system's directory under the orbit directory; a directory that
// records another system is refused.
void placeRuns(std::vector<SystemRun>& runs, const std::string& outDir)
{
    for (SystemRun& run : runs)
        run.dir = placeForWriting(outDir, run.system);
}

// From the first epoch of some sources to the last.
struct EpochSpan {
    GpsTicks first = 0, last = 0;

    void widen(GpsTicks from, GpsTicks to)
    {
        first = std::min(first, from);
        last = std::max(last, to);
    }
};

EpochSpan spanOf(const std::vector<const Sp3File*>& inputs)
{
    EpochSpan span{inputs.front()->epochs.front().time, inputs.front()->epochs.back().time};
    for (const Sp3File* f : inputs)
        span.widen(f->epochs.front().time, f->epochs.back().time);
    return span;
}

void addEpochTimes(const std::vector<const Sp3File*>& inputs, std::set<GpsTicks>& times)
{
    for (const Sp3File* f : inputs)
        for (const Sp3Epoch& e : f->epochs)
            times.insert(e.time);
}

// Reads back the files there that data of the inputs could change, on the
// inputs' grid of `interval`. The files are planned over the span returned:
// the inputs', widened to the epochs of those files, and by the margin
// where files lie beyond it.
EpochSpan readBackExisting(const SystemRun& run, const Ef18Family& family, GpsTicks interval,
                           const EpochSpan& inputs, ExistingOutputs& existing)
{
    const GpsTicks margin = (readBackMargin(family) + interval - 1) / interval * interval;
    existing = readExistingOutputs(run.dir, family, inputs.first - margin, inputs.last + margin, interval,
                                   inputs.first);
    EpochSpan planned = inputs;
    for (ExistingFile& f : existing.files) {
        f.data.system = run.system;
        if (!f.data.epochs.empty())
            planned.widen(f.data.epochs.front().time, f.data.epochs.back().time);
    }
    if (existing.before)
        planned.first = std::min(planned.first, inputs.first - margin);
    if (existing.after)
        planned.last = std::max(planned.last, inputs.last + margin);
    return planned;
}

// The files there that were read back, in time order and by name.
struct MergeableFiles {
    std::vector<const Sp3File*> inOrder;
    std::map<std::string, const Sp3File*> byName;

    // The one of that name, when there is one.
    std::vector<const Sp3File*> named(const std::string& name) const
    {
        const auto f = byName.find(name);
        return f != byName.end() ? std::vector<const Sp3File*>{f->second} : std::vector<const Sp3File*>{};
    }
    // The files after `f`, in time order.
    std::vector<const Sp3File*> after(const Sp3File* f) const
    {
        const auto at = std::find(inOrder.begin(), inOrder.end(), f);
        return at != inOrder.end() ? std::vector<const Sp3File*>(at + 1, inOrder.end())
                                   : std::vector<const Sp3File*>{};
    }
};

// Sorts the files there into those read back and those that cannot be
// merged with (`unmergeable`, by name).
MergeableFiles sortOutExisting(const ExistingOutputs& existing, std::map<std::string, std::string>& unmergeable)
{
    MergeableFiles there;
    for (const ExistingFile& f : existing.files) {
        if (!f.fault.empty()) {
            unmergeable[f.name] = f.fault;
            continue;
        }
        there.inOrder.push_back(&f.data);
        there.byName[f.name] = &f.data;
    }
    return there;
}

// The sources of a merge in their rank: files there, then the inputs.
std::vector<MergeSource> rankedSources(const std::vector<const Sp3File*>& there,
                                       const std::vector<const Sp3File*>& inputs)
{
    std::vector<MergeSource> sources;
    for (const Sp3File* f : there)
        sources.push_back({f, true, {}});
    for (const Sp3File* f : inputs)
        sources.push_back({f, false, {}});
    return sources;
}

// What writing `o` does to the directory. A merged file must keep every
// usable sample of the file it extends (`earlier`, when there is one).
FileAction actionOf(const SystemRun& run, const OrbitGrid& grid, const Ef18Output& o,
                    const std::vector<const Sp3File*>& earlier)
{
    for (const Sp3File* f : earlier)
        checkKeepsUsableSamples(grid, o, *f);
    if (!earlier.empty())
        return FileAction::extended;
    std::error_code ec;
    const bool there = std::filesystem::exists(std::filesystem::path(run.dir) / o.name, ec);
    return there ? FileAction::rewritten : FileAction::created;
}

// The first input that holds an epoch from `first` to `last`.
const Sp3File* inputReaching(const std::vector<const Sp3File*>& inputs, GpsTicks first, GpsTicks last)
{
    for (const Sp3File* f : inputs)
        for (const Sp3Epoch& e : f->epochs)
            if (e.time >= first && e.time <= last)
                return f;
    return inputs.front();
}

// What the file of `key` spans, for a message: "GPS week 2155",
// "2021-04-28", or the half day "2021-04-28 12:00"; `t` is a time it holds.
std::string spanText(const Ef18Family& family, const Ef18Key& key, GpsTicks t)
{
    const auto week = static_cast<int>(floorDiv(t, ticksPerWeek));
    if (family.span == Ef18Span::week)
        return "GPS week " + std::to_string(week);
    for (int w = week - 1; w <= week + 1; ++w) {
        GpsTicks from = 0, to = 0;
        ef18KeySpan(family, w, key, from, to);
        if ((w & maxGpsWeek) != key.week || t < from || t >= to)
            continue;
        const bool halfDay = family.span == Ef18Span::halfDay;
        const std::string text = formatCalendar(calendarFromGpsTicks(halfDay ? from + halfDayArcBefore : from));
        return text.substr(0, halfDay ? 16 : 10);
    }
    return formatCalendar(calendarFromGpsTicks(t));
}

GridOfInput gridOf(const Sp3File& f) { return {f.path, f.interval, f.epochs.front().time}; }

// Merges one planned file from the inputs of one grid and its own
// earlier version only (files of overlapping half-day arcs hold the same
// samples, and their accuracy codes are their own), and encodes it.
void encodePlannedFile(SystemRun& run, const Ef18Family& family, const OrbitGrid& planned, const Ef18Plan& plan,
                       const std::vector<const Sp3File*>& inputs, const MergeableFiles& there,
                       const std::map<std::string, std::string>& unmergeable, const MergeRules& rules)
{
    char name[ef18FileNameCapacity];
    formatEf18FileName(name, family.orbitType, plan.key);
    const GpsTicks first = planned.time(plan.firstEpoch);
    const GpsTicks last = planned.time(plan.firstEpoch + plan.epochCount - 1);
    const Sp3File* reaching = inputReaching(inputs, first, last);
    for (std::size_t i = 0; i < run.outputs.size(); ++i)
        if (run.outputs[i].name == name)
            throw ToolError(mixedGridsText(gridOf(*run.reachedBy[i]), gridOf(*reaching),
                                           std::string(name) + " of " + spanText(family, plan.key, first)));
    if (const auto fault = unmergeable.find(name); fault != unmergeable.end())
        throw ToolError(fault->second);
    const std::vector<const Sp3File*> earlier = there.named(name);
    std::vector<MergeSource> sources = rankedSources(earlier, inputs);
    for (MergeSource& source : sources)
        if (source.existing)
            source.continuedBy = there.after(source.file);
    const OrbitGrid grid = mergeSources(sources, first, last, planned.interval, rules, run.overlaps);
    Ef18Plan own = plan;
    own.firstEpoch = 0;
    run.outputs.push_back(encodeEf18File(grid, sources, own, family));
    run.actions.push_back(actionOf(run, grid, run.outputs.back(), earlier));
    run.reachedBy.push_back(reaching);
}

Ef18Bytes newSystemRecord(const SystemRun& run)
{
    const std::string text = newSystemRecordText(run.dir, run.system);
    return Ef18Bytes(text.begin(), text.end());
}

// The inputs by grid of epochs (interval and offset), each grid in the
// order of its first input: each is planned, merged and written on its
// own, so that a file is the same whatever inputs of other grids are
// converted with it.
std::vector<std::vector<const Sp3File*>> byGrid(const std::vector<const Sp3File*>& inputs)
{
    const auto onOneGrid = [](const Sp3File& a, const Sp3File& b) {
        return sameGrid(a.interval, a.epochs.front().time, b.interval, b.epochs.front().time);
    };
    std::vector<std::vector<const Sp3File*>> groups;
    for (const Sp3File* f : inputs) {
        const auto group =
            std::find_if(groups.begin(), groups.end(),
                         [&](const std::vector<const Sp3File*>& g) { return onOneGrid(*g.front(), *f); });
        if (group != groups.end())
            group->push_back(f);
        else
            groups.push_back({f});
    }
    return groups;
}

// Reads back the files there on the grid of some inputs, plans, merges and
// encodes the files that those inputs reach; writes nothing. The files are
// planned from all that the inputs and the files there hold.
void encodeGrid(SystemRun& run, const Ef18Family& family, const ConvertRequest& request,
                const std::vector<const Sp3File*>& inputs)
{
    const GpsTicks interval = inputs.front()->interval;
    const EpochSpan held = spanOf(inputs);
    ExistingOutputs existing;
    const EpochSpan span = request.replace ? held : readBackExisting(run, family, interval, held, existing);
    std::map<std::string, std::string> unmergeable;
    const MergeableFiles there = sortOutExisting(existing, unmergeable);
    const OrbitGrid planned =
        gridOfEpochs(rankedSources(there.inOrder, inputs), span.first, span.last, interval);
    const MergeRules rules{request.force, family.encoding == Ef18Encoding::wide};
    for (const Ef18Plan& plan : planEf18Files(planned, family))
        if (reachedByInputs(planned, plan)) // the others stay as they are
            encodePlannedFile(run, family, planned, plan, inputs, there, unmergeable, rules);
    for (const auto& [name, data] : there.byName)
        run.readBack.insert(name);
    run.unmergeable.insert(unmergeable.begin(), unmergeable.end());
}

// Encodes the files of one system, grid by grid; a file that one grid's
// inputs read back or write is no neighbour left as it was.
void encodeSystem(SystemRun& run, const Ef18Family& family, const ConvertRequest& request)
{
    for (const std::vector<const Sp3File*>& inputs : byGrid(run.inputs))
        encodeGrid(run, family, request, inputs);
    for (const std::string& name : run.readBack)
        run.unmergeable.erase(name);
    for (const Ef18Output& o : run.outputs)
        run.unmergeable.erase(o.name);
    run.record = newSystemRecord(run);
}


// What the inputs of one system give the summary: its satellites, and
// the epochs of its inputs' grid from their first to their last that
// some input holds.
SystemSummary summaryOf(const SystemRun& run)
{
    SystemSummary s;
    s.system = run.system;
    s.directory = run.dir;
    std::set<int> numbers;
    std::set<GpsTicks> epochs;
    for (const Sp3File* f : run.inputs)
        numbers.insert(f->prns.begin(), f->prns.end());
    addEpochTimes(run.inputs, epochs);
    s.numbers.assign(numbers.begin(), numbers.end());
    s.suppliedEpochs = epochs.size();
    s.files = run.outputs.size();
    return s;
}

// The files written and read back, and each system's satellites.
void summariseFiles(const std::vector<SystemRun>& runs, const std::string& outDir, ConvertSummary& s)
{
    for (const SystemRun& run : runs) {
        for (std::size_t i = 0; i < run.outputs.size(); ++i) {
            const Ef18Output& o = run.outputs[i];
            s.files.push_back({run.system, o.name, run.actions[i], o.prns.size(), o.plan.epochCount,
                               o.inputEpochs, o.existingEpochs, o.posFlags, o.clockFlags});
        }
        s.systems.push_back(summaryOf(run));
        if (run.system == gpsSystemLetter)
            s.prns = s.systems.back().numbers;
        s.existingFilesRead += run.readBack.size();
        // Named from the orbit directory: "E/ecf20480.ore" for Galileo's.
        const std::string prefix = run.dir == outDir ? "" : std::string(1, run.system) + "/";
        for (const auto& [name, fault] : run.unmergeable)
            s.neighboursNotMerged.push_back(prefix + name);
    }
}

// The inputs' own grids, of every system, one per interval, each from its
// first epoch to its last.
void summariseInputGrid(const std::vector<Sp3Systems>& read, const std::vector<SystemRun>& runs,
                        ConvertSummary& s)
{
    std::vector<const Sp3File*> all; // in command-line order
    for (const Sp3Systems& input : read)
        for (const Sp3File& f : input.files)
            for (const SystemRun& run : runs)
                if (std::find(run.inputs.begin(), run.inputs.end(), &f) != run.inputs.end())
                    all.push_back(&f);
    for (const std::vector<const Sp3File*>& inputs : byGrid(all)) {
        const EpochSpan span = spanOf(inputs);
        std::set<GpsTicks> supplied;
        addEpochTimes(inputs, supplied);
        ConvertSummary::InputGrid g;
        g.interval = inputs.front()->interval;
        g.first = span.first;
        g.last = span.last;
        g.epochs = static_cast<std::size_t>((span.last - span.first) / g.interval) + 1;
        g.suppliedEpochs = supplied.size();
        s.grids.push_back(g);
    }
    const ConvertSummary::InputGrid& g = s.grids.front();
    s.first = g.first;
    s.last = g.last;
    s.interval = g.interval;
    s.epochs = g.epochs;
    s.suppliedEpochs = g.suppliedEpochs;
}

// What the inputs held that is not written.
void summariseSkipped(const std::vector<Sp3Systems>& read, ConvertSummary& s)
{
    std::set<std::string> skipped;
    for (const Sp3Systems& f : read) {
        for (const SatelliteId& id : f.skippedSatellites)
            skipped.insert(id.text());
        s.skippedRecords += f.skippedRecords;
        if (f.velocityRecords > 0)
            s.velocityRecords.emplace_back(f.path, f.velocityRecords);
    }
    for (const std::string& id : skipped)
        ++s.skippedSatellites[id[0]];
}

// The systems of one input share its epochs: the epochs held more than
// once are those of the system with the most.
void summariseOverlaps(const std::vector<SystemRun>& runs, ConvertSummary& s)
{
    for (const SystemRun& run : runs) {
        const OverlapReport& o = run.overlaps;
        s.sharedEpochs = std::max(s.sharedEpochs, o.sharedEpochs);
        s.sharedSamples += o.shared;
        s.resolvedSamples += o.resolved;
        s.resolvedPositions += o.resolvedPositions;
        s.resolvedClocks += o.resolvedClocks;
        s.widerOverlapSamples += o.wider;
        s.largestPositionDisagreement = std::max(s.largestPositionDisagreement, o.largestPositionMetres);
        s.largestClockDisagreement = std::max(s.largestClockDisagreement, o.largestClockNanoseconds);
    }
}

} // namespace

void lockSystemDirectories(const std::map<char, std::string>& dirs, const ConvertRequest& request,
                           OutputLocks& locks, bool& waited, std::size_t& removed)
{
    for (int k = 0; k < gnssSystemCount; ++k) {
        const auto dir = dirs.find(gnssSystems()[k].letter);
        if (dir != dirs.end())
            locks.lock(dir->second, request.wait, request.onWait, waited, removed);
    }
}

struct OrbitConversion::State {
    ConvertRequest request;
    std::vector<Sp3Systems> read;
    std::vector<SystemRun> runs;
    std::map<char, std::string> dirs;
};

OrbitConversion::OrbitConversion(const ConvertRequest& request) : state(std::make_unique<State>())
{
    checkSystemLetters(request.systems);
    state->request = request;
    state->read = readInputs(request);
    state->runs = systemRuns(state->read, request);
    placeRuns(state->runs, request.outDir);
    for (const SystemRun& run : state->runs)
        state->dirs[run.system] = run.dir;
}

OrbitConversion::~OrbitConversion() = default;

const std::map<char, std::string>& OrbitConversion::directories() const { return state->dirs; }

void OrbitConversion::encode()
{
    const Ef18Family& family = ef18Family(state->request.orbitType);
    for (SystemRun& run : state->runs)
        encodeSystem(run, family, state->request);
}

void OrbitConversion::addFiles(std::vector<NamedBytes>& files) const
{
    for (const SystemRun& run : state->runs) {
        for (const Ef18Output& o : run.outputs)
            files.push_back({o.name, &o.bytes, run.dir});
        if (!run.record.empty())
            files.push_back({systemRecordName, &run.record, run.dir});
    }
}

ConvertSummary OrbitConversion::summary(bool waitedForLock, std::size_t staleTemporariesRemoved) const
{
    ConvertSummary s;
    s.waitedForLock = waitedForLock;
    s.staleTemporariesRemoved = staleTemporariesRemoved;
    s.orbitType = state->request.orbitType;
    s.outDir = state->request.outDir;
    s.inputs = state->read.size();
    summariseFiles(state->runs, state->request.outDir, s);
    summariseInputGrid(state->read, state->runs, s);
    summariseSkipped(state->read, s);
    summariseOverlaps(state->runs, s);
    return s;
}

ConvertSummary convertSp3ToEf18(const ConvertRequest& request) { return runConversion<OrbitConversion>(request); }

namespace {

std::string weekTime(GpsTicks t)
{
    return "week " + std::to_string(floorDiv(t, ticksPerWeek)) + " " +
           formatSeconds(floorMod(t, ticksPerWeek)) + " s";
}

// The inputs' grids and spans, one interval after the other.
void printInputs(std::ostream& out, const ConvertSummary& s)
{
    out << "read " << counted(s.inputs, "SP3 file") << ": ";
    const char* lead = "";
    for (const ConvertSummary::InputGrid& g : s.grids) {
        out << lead << g.epochs << " epochs of " << formatSeconds(g.interval) << " s";
        if (g.suppliedEpochs != g.epochs)
            out << " (" << g.epochs - g.suppliedEpochs << " missing, flagged where a file spans them)";
        out << "\n  from " << formatCalendar(calendarFromGpsTicks(g.first)) << " (" << weekTime(g.first)
            << ")\n  to   " << formatCalendar(calendarFromGpsTicks(g.last)) << " (" << weekTime(g.last)
            << ")\n";
        lead = "and ";
    }
}

// Each system's satellites, one system a line.
void printSatellites(std::ostream& out, const ConvertSummary& s)
{
    const char* label = "satellites: ";
    for (const SystemSummary& system : s.systems) {
        out << label << system.numbers.size() << ' ' << gnssSystemName(system.system) << ':';
        for (const int n : system.numbers)
            out << ' ' << SatelliteId{system.system, n}.text();
        out << '\n';
        label = "            ";
    }
}

// What the inputs held that is not written: other systems, velocities.
void printNotWritten(std::ostream& out, const ConvertSummary& s)
{
    printSkippedSystems(out, s.skippedSatellites, s.skippedRecords);
    if (!s.velocityRecords.empty()) {
        out << "velocity records not used:";
        const char* between = " ";
        for (const auto& [path, count] : s.velocityRecords) {
            out << between << count << " in " << path;
            between = ", ";
        }
        out << " (EF18 files hold positions and clocks; velocities are those of the interpolated positions)\n";
    }
}

// What the run found in the directory.
void printDirectory(std::ostream& out, const ConvertSummary& s)
{
    if (s.staleTemporariesRemoved > 0)
        out << "removed " << counted(s.staleTemporariesRemoved, "temporary file")
            << " that an interrupted converter left in " << s.outDir << '\n';
    if (s.existingFilesRead > 0)
        out << "read back " << counted(s.existingFilesRead, "file") << " already in " << s.outDir << '\n';
    if (!s.neighboursNotMerged.empty()) {
        out << "left as they were, not read back (on another grid of epochs, or rejected by the loader):";
        for (const std::string& name : s.neighboursNotMerged)
            out << ' ' << name;
        out << '\n';
    }
}

void printOverlaps(std::ostream& out, const ConvertSummary& s)
{
    if (s.sharedSamples == 0)
        return;
    const std::size_t identical = s.sharedSamples - s.resolvedSamples;
    out << "overlaps: " << counted(s.sharedEpochs, "epoch") << " held by more than one source, "
        << counted(s.sharedSamples, "satellite sample") << " in them: " << identical
        << " identical in every source" << (identical > 0 ? " (kept as they were)" : "") << ", "
        << s.resolvedSamples << " differed";
    if (s.resolvedSamples > 0)
        out << ", resolved by the merge rules (" << s.resolvedPositions << " in position, " << s.resolvedClocks
            << " in clock, by value or flag; largest disagreement "
            << formatFixed(s.largestPositionDisagreement, 3) << " m, "
            << formatFixed(s.largestClockDisagreement, 1) << " ns)";
    if (s.widerOverlapSamples > 0)
        out << "; " << s.widerOverlapSamples
            << " of them where both sources go on: a wider overlap, whose outcome may depend on the order";
    out << '\n';
}

// The files written, system by system, and the flagged samples of all.
void printWrittenFiles(std::ostream& out, const ConvertSummary& s)
{
    std::size_t samples = 0, posFlags = 0, clockFlags = 0;
    std::size_t at = 0;
    for (const SystemSummary& system : s.systems) {
        out << "wrote " << counted(system.files, "file") << " of orbit type " << s.orbitType << " to "
            << system.directory << " (" << gnssSystemName(system.system) << ": "
            << counted(system.numbers.size(), "satellite") << ", " << counted(system.suppliedEpochs, "epoch")
            << "):\n";
        for (std::size_t end = at + system.files; at < end; ++at) {
            const WrittenFile& f = s.files[at];
            out << "  " << f.name << "  " << fileActionName(f.action) << ", " << f.satellites << " satellites, "
                << f.epochs << " epochs (" << f.inputEpochs << " from the inputs";
            if (f.action == FileAction::extended)
                out << ", " << f.existingEpochs << " from the file";
            out << "), flagged " << f.posFlags << " position, " << f.clockFlags << " clock\n";
            samples += f.satellites * f.epochs;
            posFlags += f.posFlags;
            clockFlags += f.clockFlags;
        }
    }
    out << "flagged samples: " << posFlags << " position, " << clockFlags << " clock, of " << samples
        << " written\n";
}

} // namespace

bool sameGrid(GpsTicks intervalA, GpsTicks firstA, GpsTicks intervalB, GpsTicks firstB)
{
    return intervalA == intervalB && floorMod(firstA - firstB, intervalA) == 0;
}

std::string mixedGridsText(const GridOfInput& earlier, const GridOfInput& later, const std::string& reached)
{
    const std::string what = earlier.interval != later.interval
                                 ? earlier.path + " (epochs every " + formatSeconds(earlier.interval) +
                                       " s) and " + later.path + " (every " + formatSeconds(later.interval) +
                                       " s) both reach " + reached + ", and a file holds one epoch interval"
                                 : earlier.path + " and " + later.path + " (epochs every " +
                                       formatSeconds(earlier.interval) + " s, those of the second " +
                                       formatSeconds(floorMod(later.first - earlier.first, earlier.interval)) +
                                       " s off the first's) both reach " + reached +
                                       ", and a file holds one grid of epochs";
    return what + ": convert them into separate directories, or leave one out";
}

void printSummary(std::ostream& out, const ConvertSummary& s)
{
    printInputs(out, s);
    printSatellites(out, s);
    printNotWritten(out, s);
    printDirectory(out, s);
    printOverlaps(out, s);
    printWrittenFiles(out, s);
}
