#include "clock_convert.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <ostream>

#include "clock_encode.h"
#include "clock_source.h"
#include "file_kind.h"
#include "fixed_decimal.h"
#include "line_reader.h"
#include "conversion_run.h"
#include "output_files.h"
#include "rinex_clock.h"
#include "satellite_id.h"
#include "summary_text.h"
#include "system_choice.h"
#include "system_record.h"
#include "tool_error.h"

namespace fs = std::filesystem;

namespace {

// Marks a grid slot without a sample. NaN does not even equal itself, so slots are tested with
// std::isnan and not with ==.
constexpr double missing = std::numeric_limits<double>::quiet_NaN();

struct DayKey {
    char system;
    GpsTicks dayStart; // GPS ticks of the day's 00:00
    friend bool operator<(const DayKey& a, const DayKey& b)
    {
        // The system comes first, so a map with this key runs through all days of one system in
        // time order before the next system.
        return a.system != b.system ? a.system < b.system : a.dayStart < b.dayStart;
    }
};

// Where a sample came from, for the messages of the merge: a source (an
// input or the file there) and its line (0 for a binary file).
struct Origin {
    int source = -1;
    long line = 0;
    // An input record's value as read, before the bound: a record that
    // repeats another of its input is told by it, also where either is
    // stored as missing.
    double asRead = missing;
};

// A day's samples of one system while they are merged.
struct DayGrid {
    GpsTicks first = 0; // GPS ticks
    std::size_t epochs = 0;
    // ClockMerge::add creates a satellite's series in both maps together, each `epochs` long, with
    // slot k standing for first + k * interval. The map keeps the numbers ascending, which is the
    // order encodeDay writes them in.
    std::map<int, std::vector<double>> values; // by satellite number
    std::map<int, std::vector<Origin>> origin; // where each value came from
};

std::string epochText(GpsTicks t) { return formatCalendar(calendarFromGpsTicks(t)); }

// The grid of an input's epochs: its interval, the smallest step between
// its distinct epochs, through its first epoch.
struct ClockGrid {
    GpsTicks interval = 0, anchor = 0;
};

bool sameGrid(const ClockGrid& a, const ClockGrid& b) { return ::sameGrid(a.interval, a.anchor, b.interval, b.anchor); }

// The record of `f` that holds epoch t, as "FILE:LINE: ".
ToolError errorAtEpoch(const RinexClockFile& f, GpsTicks t, const std::string& what)
{
    for (const RinexClockRecord& r : f.records)
        if (r.time == t)
            return errorAt(f.path, r.line, what);
    return ToolError(f.path + ": " + what);
}

// The residue modulo `step` that the most epochs share (the smallest of
// equally common ones): the grid of most of the product.
GpsTicks commonResidue(const std::vector<GpsTicks>& epochs, GpsTicks step)
{
    std::map<GpsTicks, std::size_t> counts;
    for (const GpsTicks t : epochs)
        ++counts[floorMod(t, step)];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// Of two consecutive epochs, the one that lies off the grid of most of the
// epochs (of the most common step), else the later.
GpsTicks strayOf(const std::vector<GpsTicks>& epochs, std::size_t later, GpsTicks commonStep)
{
    const GpsTicks residue = commonResidue(epochs, commonStep);
    const GpsTicks a = epochs[later - 1], b = epochs[later];
    return floorMod(b, commonStep) == residue && floorMod(a, commonStep) != residue ? a : b;
}

// The interval of one input's distinct epochs (sorted, at least two): the
// smallest step between them, which must be at least clockMinInterval and
// the most common step between consecutive epochs, so that a stray epoch
// never sets a grid of mostly missing samples.
GpsTicks inputInterval(const RinexClockFile& f, const std::vector<GpsTicks>& epochs)
{
    std::map<GpsTicks, std::size_t> steps; // how many consecutive epochs lie each step apart
    std::size_t smallestAt = 1;
    for (std::size_t i = 1; i < epochs.size(); ++i) {
        ++steps[epochs[i] - epochs[i - 1]];
        if (epochs[i] - epochs[i - 1] < epochs[smallestAt] - epochs[smallestAt - 1])
            smallestAt = i;
    }
    const GpsTicks interval = steps.begin()->first;
    // The most common step, the larger of equally common ones.
    const auto common = std::max_element(steps.rbegin(), steps.rend(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto refuse = [&](const std::string& why) {
        const GpsTicks stray = strayOf(epochs, smallestAt, common->first);
        const GpsTicks other = stray == epochs[smallestAt] ? epochs[smallestAt - 1] : epochs[smallestAt];
        return errorAtEpoch(f, stray,
                            "epoch " + epochText(stray) + " lies " + formatSeconds(interval) + " s from " +
                                epochText(other) + why);
    };
    if (interval < clockMinInterval)
        throw refuse(": an epoch interval below " + formatSeconds(clockMinInterval) +
                     " s, which no clock product has (a stray epoch)");
    if (common->second > steps.begin()->second)
        throw refuse(", but most of the input's epochs lie " + formatSeconds(common->first) +
                     " s apart (a stray epoch, or epochs of two intervals in one file)");
    return interval;
}

// The grid of each input. Each input keeps its own, so that a day's file
// is the same whatever days of other grids are converted with it; an input
// of a single epoch takes the smallest interval of the others. Every epoch
// of an input lies on its grid, or the run stops naming the record.
std::vector<ClockGrid> clockGrids(const std::vector<RinexClockFile>& inputs)
{
    std::vector<ClockGrid> grids(inputs.size());
    GpsTicks smallest = 0;
    bool any = false;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::vector<GpsTicks> epochs;
        for (const RinexClockRecord& r : inputs[i].records)
            epochs.push_back(r.time);
        std::sort(epochs.begin(), epochs.end());
        epochs.erase(std::unique(epochs.begin(), epochs.end()), epochs.end());
        if (epochs.empty())
            continue;
        any = true;
        grids[i].anchor = epochs.front();
        if (epochs.size() > 1)
            grids[i].interval = inputInterval(inputs[i], epochs);
        if (grids[i].interval > 0 && (smallest == 0 || grids[i].interval < smallest))
            smallest = grids[i].interval;
    }
    if (smallest == 0)
        throw ToolError(inputs.front().path + ": the clock inputs hold " +
                        (any ? "a single epoch" : "no satellite records") + ", which gives no epoch interval");
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        ClockGrid& g = grids[i];
        if (g.interval == 0)
            g.interval = smallest;
        for (const RinexClockRecord& r : inputs[i].records)
            if ((r.time - g.anchor) % g.interval != 0)
                throw errorAt(inputs[i].path, r.line,
                              "epoch " + epochText(r.time) + " lies off the " + formatSeconds(g.interval) +
                                  " s grid of the input through " + epochText(g.anchor));
    }
    return grids;
}

class ClockMerge {
public:
    ClockMerge(bool force, ClockConvertSummary& summary) : force(force), s(summary) {}

    // `value` is what is stored of a sample: of an input's record
    // (from.line > 0, read as from.asRead) or of a file there (from.line 0).
    void add(DayGrid& g, int number, GpsTicks t, double value, Origin from)
    {
        const std::size_t k = static_cast<std::size_t>((t - g.first) / interval);
        std::vector<double>& v = g.values[number];
        std::vector<Origin>& o = g.origin[number];
        if (v.empty()) {
            v.assign(g.epochs, missing);
            o.assign(g.epochs, Origin{});
        }
        if (from.line > 0 && o[k].line > 0 && o[k].source == from.source) {
            if (!(o[k].asRead == from.asRead))
                throw ToolError(where(from) + ": repeats " + SatelliteId{system, number}.text() + " at " +
                                epochText(t) + " of line " + std::to_string(o[k].line) + " with another value");
            ++s.repeatedRecords;
            return;
        }
        if (std::isnan(value)) {
            if (from.line > 0 && std::isnan(v[k]))
                o[k] = from; // so that a repeat of this record is known as one
            return;
        }
        if (!std::isnan(v[k])) {
            ++s.sharedSamples;
            if (v[k] == value)
                return;
            if (!force)
                throw ToolError(where(from) + ": " + SatelliteId{system, number}.text() + " at " +
                                epochText(t) + " differs from " + where(o[k]) +
                                " (two products hold the same sample; --force takes the later)");
            ++s.resolvedSamples;
            s.largestDisagreement = std::max(s.largestDisagreement, std::fabs(value - v[k]) * 1e9);
        }
        v[k] = value;
        o[k] = from;
    }

    std::string where(const Origin& o) const
    {
        return o.line > 0 ? sources[static_cast<std::size_t>(o.source)] + ":" + std::to_string(o.line)
                          : sources[static_cast<std::size_t>(o.source)];
    }

    // Origin::source is an index into this list: the inputs first, in their order, then the output
    // path of each day as it is converted. Entries are not removed, so the indexes stay valid.
    std::vector<std::string> sources;
    GpsTicks interval = 0;
    char system = 'G';

private:
    bool force;
    ClockConvertSummary& s;
};

std::string fileIn(const std::string& dir, const char* name) { return (fs::path(dir) / name).string(); }

std::vector<RinexClockFile> readClockInputs(const std::vector<std::string>& paths)
{
    std::vector<RinexClockFile> inputs;
    for (const std::string& path : paths)
        inputs.push_back(readRinexClockFile(path));
    if (inputs.empty())
        throw ToolError("no RINEX clock input");
    return inputs;
}

// Drops the records of the systems not chosen; their satellites and
// records go into s.
void keepChosenSystems(std::vector<RinexClockFile>& inputs, const std::string& systems, ClockConvertSummary& s)
{
    std::map<char, std::set<int>> skipped;
    for (RinexClockFile& f : inputs) {
        // The stable form keeps the kept records in file order, which decides what counts as later
        // when one file holds a sample twice.
        const auto kept =
            std::stable_partition(f.records.begin(), f.records.end(), [&](const RinexClockRecord& r) {
                return systemChosen(systems, r.satellite.system);
            });
        for (auto r = kept; r != f.records.end(); ++r)
            skipped[r->satellite.system].insert(r->satellite.number);
        // Counted before the erase, which moves the end and invalidates `kept`.
        s.skippedRecords += static_cast<long>(f.records.end() - kept);
        f.records.erase(kept, f.records.end());
    }
    for (const auto& [system, numbers] : skipped)
        s.skippedSatellites[system] = numbers.size();
}

// The first and last input epoch of one system's day, and the grid of
// its inputs, of `input`, the first that holds the day.
struct EpochRange {
    GpsTicks first, last;
    ClockGrid grid;
    std::size_t input;
    std::bitset<clockMaxSatelliteNumber + 1> satellites;
};

// What the inputs give the summary: their records, span and satellites.
void summariseClockInputs(const std::vector<RinexClockFile>& inputs, ClockConvertSummary& s)
{
    s.first = std::numeric_limits<GpsTicks>::max();
    s.last = std::numeric_limits<GpsTicks>::min();
    for (const RinexClockFile& f : inputs) {
        s.records += f.records.size();
        s.receiverRecords += f.receiverRecords;
        s.trailingTextRecords += f.trailingTextRecords;
        for (const RinexClockRecord& r : f.records) {
            s.first = std::min(s.first, r.time);
            s.last = std::max(s.last, r.time);
            s.satellites[r.satellite.system].insert(r.satellite.number);
        }
    }
}

void checkSatelliteNumbers(const std::map<char, std::set<int>>& satellites)
{
    // A set is ascending, so testing its last number covers the others. None of the sets is empty,
    // because inputDays creates each one by inserting a number.
    for (const auto& [system, numbers] : satellites)
        if (*numbers.rbegin() > clockMaxSatelliteNumber)
            throw ToolError("satellite " + SatelliteId{system, *numbers.rbegin()}.text() +
                            ": clock files hold numbers 1 to 99");
}

// The clock file of one system's day: where it goes and its key.
struct DayFile {
    std::string dir, name, path;
    GpsTicks week = 0;
    int day = 0;
};

// The directory of each system written (placeForWriting), by letter.
using SystemDirectories = std::map<char, std::string>;

DayFile dayFileOf(const SystemDirectories& dirs, const DayKey& key)
{
    DayFile f;
    const auto dir = dirs.find(key.system);
    f.dir = dir != dirs.end() ? dir->second : std::string();
    f.week = key.dayStart / ticksPerWeek;
    f.day = static_cast<int>((key.dayStart - f.week * ticksPerWeek) / ticksPerDay);
    char name[clockFileNameCapacity];
    formatClockFileName(name, static_cast<int>(f.week), f.day);
    f.name = name;
    f.path = fileIn(f.dir, name);
    return f;
}

// The days of each system that the inputs reach, with their first and last
// epoch and their grid; inputs of two grids that reach one day's file are
// refused, naming the first of each.
std::map<DayKey, EpochRange> inputDays(const std::vector<RinexClockFile>& inputs,
                                       const std::vector<ClockGrid>& grids, const SystemDirectories& dirs)
{
    std::map<DayKey, EpochRange> days;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        for (const RinexClockRecord& r : inputs[i].records) {
            const DayKey key{r.satellite.system, floorDiv(r.time, ticksPerDay) * ticksPerDay};
            auto [at, fresh] = days.try_emplace(key, EpochRange{r.time, r.time, grids[i], i, {}});
            EpochRange& day = at->second;
            if (!sameGrid(day.grid, grids[i]))
                throw ToolError(
                    mixedGridsText({inputs[day.input].path, day.grid.interval, day.grid.anchor},
                                   {inputs[i].path, grids[i].interval, grids[i].anchor},
                                   dayFileOf(dirs, key).path + " of " +
                                       formatCalendar(calendarFromGpsTicks(key.dayStart)).substr(0, 10)));
            day.first = std::min(day.first, r.time);
            day.last = std::max(day.last, r.time);
            day.satellites.set(static_cast<std::size_t>(r.satellite.number));
        }
    return days;
}

// Adds a file of `satellites` times `epochs` samples to the run's `total`;
// throws where that passes clockMaxSamplesPerRun (`epochs` at most a day's
// at clockMinInterval, so nothing overflows).
void countSamples(std::uint64_t& total, std::size_t satellites, std::size_t epochs)
{
    total += static_cast<std::uint64_t>(satellites) * epochs;
    if (total > clockMaxSamplesPerRun)
        throw ToolError("the clock files to write would hold more than " +
                        std::to_string(clockMaxSamplesPerRun) +
                        " samples (satellites times epochs; a GPS week of 1 s samples of 99 satellites), the "
                        "most one run writes: convert fewer days at a time");
}

std::size_t epochCount(GpsTicks first, GpsTicks last, GpsTicks interval)
{
    return static_cast<std::size_t>((last - first) / interval) + 1;
}

// The plan of the inputs' days, its size bounded before anything is
// allocated for them.
ClockGridPlan planOf(const std::vector<ClockGrid>& grids, const std::map<DayKey, EpochRange>& days)
{
    ClockGridPlan plan;
    for (const ClockGrid& g : grids)
        if (g.interval > 0 && (plan.interval == 0 || g.interval < plan.interval)) {
            plan.interval = g.interval;
            plan.anchor = g.anchor;
        }
    plan.files = days.size();
    for (const auto& [key, span] : days)
        countSamples(plan.samples, span.satellites.count(),
                     epochCount(span.first, span.last, span.grid.interval));
    return plan;
}

GpsTicks firstEpochOf(const HeldClockFile& old, const DayKey& key, const DayFile& file)
{
    // The header counts firstTicks from the start of the GPS week, so the days before this one are
    // taken off again. For day 2, a firstTicks of two days and one hour means 01:00 of that day.
    return key.dayStart + old.header.firstTicks - file.day * ticksPerDay;
}

// Reads the clock file there to be merged with; throws for a file the
// library does not read, of another system, or off the inputs' grid (of
// `interval` through `anchor`).
void readOldClockFile(const DayFile& file, const DayKey& key, const ClockGrid& grid, HeldClockFile& old)
{
    const GpsTicks interval = grid.interval;
    const GpsTicks anchor = grid.anchor;
    ClockFileFault fault;
    const ClockLoad state = loadClockFile(file.path.c_str(), static_cast<int>(file.week), file.day, old, fault);
    const std::string wrong = state == ClockLoad::rejected ? wrongKindText(file.path) : std::string();
    if (!wrong.empty())
        throw ToolError(wrong + " (remove it to write the clock file there)");
    if (state == ClockLoad::rejected)
        throw errorIn(file.path, std::string("not a clock file the library reads: ") +
                                     clockFileFaultText(fault) + " (--replace writes it anew)");
    if (state != ClockLoad::ok)
        throw errorIn(file.path, "cannot read the clock file there");
    if (old.header.system != key.system)
        throw errorIn(file.path, std::string("holds system ") + old.header.system + ", not " + key.system);
    const GpsTicks oldFirst = firstEpochOf(old, key, file);
    if (!::sameGrid(old.header.intervalTicks, oldFirst, interval, anchor))
        throw errorIn(file.path, "its epochs (every " + formatSeconds(old.header.intervalTicks) + " s from " +
                                     epochText(oldFirst) + ") lie off the " + formatSeconds(interval) +
                                     " s grid of the inputs (--replace writes it anew)");
}

void addFileSamples(ClockMerge& merge, DayGrid& g, const HeldClockFile& old, GpsTicks oldFirst, int source)
{
    for (std::uint32_t i = 0; i < old.header.satellites; ++i)
        for (std::uint32_t k = 0; k < old.header.epochs; ++k)
            merge.add(g, old.header.numbers[i], oldFirst + static_cast<GpsTicks>(k) * merge.interval,
                      old.value(static_cast<int>(i), k), Origin{source, 0});
}

// The record's offset, or missing (counted in s) beyond clockMaxOffset.
double withinBound(const RinexClockRecord& r, ClockConvertSummary& s)
{
    if (std::fabs(r.offset) <= clockMaxOffset)
        return r.offset;
    ++s.beyondBound[r.satellite.system];
    return missing;
}

void addInputSamples(ClockMerge& merge, DayGrid& g, const std::vector<RinexClockFile>& inputs,
                     const DayKey& key, ClockConvertSummary& s)
{
    for (std::size_t n = 0; n < inputs.size(); ++n)
        for (const RinexClockRecord& r : inputs[n].records)
            if (r.satellite.system == key.system && r.time >= key.dayStart &&
                r.time < key.dayStart + ticksPerDay)
                merge.add(g, r.satellite.number, r.time, withinBound(r, s),
                          Origin{static_cast<int>(n), r.line, r.offset});
}

// The day's file from its merged grid; its satellites, epochs and missing
// samples go into w.
std::vector<unsigned char> encodeDay(const DayGrid& g, const DayKey& key, const DayFile& file,
                                     GpsTicks interval, WrittenClockFile& w)
{
    ClockFileHeader h;
    h.system = key.system;
    h.week = static_cast<std::uint16_t>(file.week);
    h.satellites = static_cast<std::uint32_t>(g.values.size());
    h.firstTicks = g.first - file.week * ticksPerWeek;
    h.intervalTicks = interval;
    h.epochs = static_cast<std::uint32_t>(g.epochs);
    std::vector<double> values;
    std::vector<ClockSeries> series;
    std::size_t i = 0;
    for (const auto& [number, samples] : g.values) {
        h.numbers[i++] = static_cast<std::uint8_t>(number);
        values.insert(values.end(), samples.begin(), samples.end());
        w.missing += static_cast<std::size_t>(
            std::count_if(samples.begin(), samples.end(), [](double v) { return std::isnan(v); }));
        series.push_back({number, samples.data()});
    }
    w.satellites = h.satellites;
    w.epochs = g.epochs;
    w.first = g.first;
    w.interval = interval;
    w.gaps = clockGapsOf(series, g.epochs);
    return encodeClockFile(h, values);
}

// The files to write, directory by directory, with the system record of
// each directory that needs one.
struct ClockOutputs {
    std::map<std::string, std::vector<std::vector<unsigned char>>> bytesByDir;
    std::map<std::string, std::vector<std::string>> namesByDir;
    std::uint64_t samples = 0; // of the files so far, with those there that they extend
};

void addSystemRecords(const SystemDirectories& dirs, ClockOutputs& outputs)
{
    for (const auto& [system, dir] : dirs) {
        const std::string text = newSystemRecordText(dir, system);
        if (text.empty() || outputs.bytesByDir.count(dir) == 0)
            continue;
        outputs.bytesByDir[dir].emplace_back(text.begin(), text.end());
        outputs.namesByDir[dir].push_back(systemRecordName);
    }
}

// Merges one system's day of the inputs with the file there (unless
// request.replace) and encodes it.
void convertDay(const ConvertRequest& request, const SystemDirectories& dirs,
                const std::vector<RinexClockFile>& inputs, const DayKey& key, const EpochRange& span,
                ClockMerge& merge, ClockConvertSummary& s, ClockOutputs& outputs)
{
    const GpsTicks interval = span.grid.interval;
    const DayFile file = dayFileOf(dirs, key);
    std::error_code ec;
    const bool there = fs::exists(file.path, ec);
    const bool hasOld = there && !request.replace;
    HeldClockFile old;
    EpochRange range = span;
    GpsTicks oldFirst = 0;
    if (hasOld) {
        readOldClockFile(file, key, span.grid, old);
        ++s.existingFilesRead;
        oldFirst = firstEpochOf(old, key, file);
        range.first = std::min(range.first, oldFirst);
        range.last = std::max(range.last, oldFirst + static_cast<GpsTicks>(old.header.epochs - 1) * interval);
    }
    DayGrid g;
    g.first = range.first;
    g.epochs = epochCount(range.first, range.last, interval);
    std::bitset<clockMaxSatelliteNumber + 1> satellites = span.satellites;
    for (std::uint32_t i = 0; hasOld && i < old.header.satellites; ++i)
        satellites.set(old.header.numbers[i]);
    countSamples(outputs.samples, satellites.count(), g.epochs);
    merge.system = key.system;
    merge.interval = interval;
    const int oldSource = static_cast<int>(merge.sources.size());
    merge.sources.push_back(file.path);
    if (hasOld)
        addFileSamples(merge, g, old, oldFirst, oldSource);
    addInputSamples(merge, g, inputs, key, s);

    WrittenClockFile w;
    outputs.bytesByDir[file.dir].push_back(encodeDay(g, key, file, interval, w));
    outputs.namesByDir[file.dir].push_back(file.name);
    w.path = file.path;
    w.system = key.system;
    w.action = hasOld ? FileAction::extended : there ? FileAction::rewritten : FileAction::created;
    s.files.push_back(w);
}

// The directory of each system to write, as the orbit converter places
// them: every one is placed, and a refusal thrown, before any is locked.
SystemDirectories placeSystems(const ConvertRequest& request, const ClockConvertSummary& s)
{
    SystemDirectories dirs;
    for (int k = 0; k < gnssSystemCount; ++k) {
        const char system = gnssSystems()[k].letter;
        if (s.satellites.count(system) != 0)
            dirs[system] = placeForWriting(request.outDir, system);
    }
    return dirs;
}

// The files of every system, for one write: none is renamed into place
// before all of them are written and synced.
void addClockOutputs(const ClockOutputs& outputs, std::vector<NamedBytes>& named)
{
    for (const auto& [dir, files] : outputs.bytesByDir)
        for (std::size_t i = 0; i < files.size(); ++i)
            named.push_back({outputs.namesByDir.at(dir)[i], &files[i], dir});
}

} // namespace

ClockGridPlan planClockGrid(const std::vector<RinexClockFile>& inputs)
{
    if (inputs.empty())
        throw ToolError("no RINEX clock input");
    const std::vector<ClockGrid> grids = clockGrids(inputs);
    return planOf(grids, inputDays(inputs, grids, SystemDirectories()));
}

void sortConvertInputs(const std::vector<std::string>& inputs, std::vector<std::string>& orbits,
                       std::vector<std::string>& clocks)
{
    for (const std::string& path : inputs) {
        const DetectedKind kind = detectFileKind(path);
        if (kind.kind == FileKind::rinexClock)
            clocks.push_back(path);
        else if (kind.kind == FileKind::sp3 || kind.kind == FileKind::other)
            orbits.push_back(path);
        else
            throw errorIn(
                inputName(path),
                std::string(fileKindName(kind.kind)) +
                    ", not an SP3 or RINEX clock file: sarvane-convert reads those" +
                    (kind.kind == FileKind::clockFile ? " (sarvane-info shows what a clock file holds)" : ""));
    }
}

struct ClockConversion::State {
    ConvertRequest request;
    std::vector<RinexClockFile> inputs;
    ClockConvertSummary s;
    SystemDirectories dirs;
    std::map<DayKey, EpochRange> days;
    ClockOutputs outputs;
};

ClockConversion::ClockConversion(const ConvertRequest& request) : state(std::make_unique<State>())
{
    checkSystemLetters(request.systems);
    state->request = request;
    std::vector<RinexClockFile>& inputs = state->inputs;
    ClockConvertSummary& s = state->s;
    inputs = readClockInputs(request.inputs);
    s.outDir = request.outDir;
    s.inputs = inputs.size();
    keepChosenSystems(inputs, request.systems, s);
    summariseClockInputs(inputs, s);
    std::string held;
    for (const auto& [system, numbers] : s.satellites)
        held += system;
    checkChosenSystemsHeld(request.systems, held);
    const std::vector<ClockGrid> grids = clockGrids(inputs);
    for (const ClockGrid& g : grids)
        s.intervals.insert(g.interval);
    s.interval = *s.intervals.begin();
    checkSatelliteNumbers(s.satellites);
    state->dirs = placeSystems(request, s);
    state->days = inputDays(inputs, grids, state->dirs);
    planOf(grids, state->days);
}

ClockConversion::~ClockConversion() = default;

const std::map<char, std::string>& ClockConversion::directories() const { return state->dirs; }

void ClockConversion::encode()
{
    ClockMerge merge(state->request.force, state->s);
    for (const RinexClockFile& f : state->inputs)
        merge.sources.push_back(f.path);
    for (const auto& [key, span] : state->days)
        convertDay(state->request, state->dirs, state->inputs, key, span, merge, state->s, state->outputs);
    addSystemRecords(state->dirs, state->outputs);
}

void ClockConversion::addFiles(std::vector<NamedBytes>& files) const { addClockOutputs(state->outputs, files); }

ClockConvertSummary ClockConversion::summary(bool waitedForLock, std::size_t staleTemporariesRemoved) const
{
    ClockConvertSummary s = state->s;
    s.waitedForLock = waitedForLock;
    s.staleTemporariesRemoved = staleTemporariesRemoved;
    return s;
}

ClockConvertSummary convertRinexClocks(const ConvertRequest& request)
{
    return runConversion<ClockConversion>(request);
}

ConvertRunSummary convertInputs(const ConvertRequest& request)
{
    ConvertRequest orbitRequest = request, clockRequest = request;
    orbitRequest.inputs.clear();
    clockRequest.inputs.clear();
    sortConvertInputs(request.inputs, orbitRequest.inputs, clockRequest.inputs);
    std::unique_ptr<OrbitConversion> orbits;
    std::unique_ptr<ClockConversion> clocks;
    if (!orbitRequest.inputs.empty() || clockRequest.inputs.empty())
        orbits = std::make_unique<OrbitConversion>(orbitRequest);
    if (!clockRequest.inputs.empty())
        clocks = std::make_unique<ClockConversion>(clockRequest);
    const LockingFound found = runConversions(request, orbits.get(), clocks.get());
    // What the locking found is told once, with the orbits when there are any.
    ConvertRunSummary run;
    if (orbits)
        run.orbits = orbits->summary(found.waited, found.removed);
    if (clocks)
        run.clocks = orbits ? clocks->summary(false, 0) : clocks->summary(found.waited, found.removed);
    return run;
}


void printClockSummary(std::ostream& out, const ClockConvertSummary& s)
{
    out << "read " << counted(s.inputs, "RINEX clock file") << ": " << s.records << " satellite records every ";
    const char* between = "";
    for (const GpsTicks interval : s.intervals) {
        out << between << formatSeconds(interval) << " s";
        between = " and ";
    }
    out << " (" << s.receiverRecords << " receiver records skipped)\n  from " << epochText(s.first)
        << "\n  to   " << epochText(s.last) << '\n';
    if (s.trailingTextRecords > 0)
        out << "records with text after their values: " << s.trailingTextRecords << " (the text ignored)\n";
    out << "satellites:";
    const char* separator = " ";
    for (const auto& [system, numbers] : s.satellites) {
        out << separator << numbers.size() << ' ' << gnssSystemName(system);
        separator = ", ";
    }
    out << '\n';
    printSkippedSystems(out, s.skippedSatellites, s.skippedRecords);
    if (s.staleTemporariesRemoved > 0)
        out << "removed " << counted(s.staleTemporariesRemoved, "temporary file")
            << " that an interrupted converter left\n";
    if (s.existingFilesRead > 0)
        out << "read back " << counted(s.existingFilesRead, "clock file") << " already there\n";
    if (s.sharedSamples > 0) {
        out << "clock overlaps: " << s.sharedSamples << " samples held more than once, " << s.resolvedSamples
            << " resolved (largest disagreement " << formatFixed(s.largestDisagreement, 3) << " ns)\n";
    }
    if (s.repeatedRecords > 0)
        out << "records repeated with the same value: " << s.repeatedRecords << " (each read once)\n";
    if (!s.beyondBound.empty()) {
        out << "values beyond " << formatFixed(clockMaxOffset, 0) << " s stored as missing:";
        const char* between = " ";
        for (const auto& [system, count] : s.beyondBound) {
            out << between << count << ' ' << gnssSystemName(system);
            between = ", ";
        }
        out << '\n';
    }
    out << "wrote " << counted(s.files.size(), "clock file") << ":\n";
    for (const WrittenClockFile& f : s.files) {
        out << "  " << f.path << "  " << fileActionName(f.action) << ", " << f.satellites << " satellites, "
            << f.epochs << " epochs, " << f.missing << " missing samples\n";
        printClockGaps(out, f.gaps, f.system, f.first, f.interval, "    missing ");
    }
}
