#include "clock_convert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <ostream>

#include "clock_encode.h"
#include "clock_source.h"
#include "line_reader.h"
#include "output_files.h"
#include "rinex_clock.h"
#include "satellite_id.h"
#include "summary_text.h"
#include "tool_error.h"

namespace fs = std::filesystem;

namespace {

constexpr double missing = std::numeric_limits<double>::quiet_NaN();

struct DayKey {
    char system;
    GpsTicks dayStart; // GPS ticks of the day's 00:00
    friend bool operator<(const DayKey& a, const DayKey& b)
    {
        return a.system != b.system ? a.system < b.system : a.dayStart < b.dayStart;
    }
};

// Where a sample came from, for the messages of the merge: a source (an
// input or the file there) and its line (0 for a binary file).
struct Origin {
    int source = -1;
    long line = 0;
};

// A day's samples of one system while they are merged.
struct DayGrid {
    GpsTicks first = 0; // GPS ticks
    std::size_t epochs = 0;
    std::map<int, std::vector<double>> values; // by satellite number
    std::map<int, std::vector<Origin>> origin; // where each value came from
};

std::string epochText(GpsTicks t) { return formatCalendar(calendarFromGpsTicks(t)); }

// The smallest step between the distinct epochs of all inputs; every epoch
// must lie on its grid through the first.
GpsTicks commonInterval(const std::vector<RinexClockFile>& inputs, GpsTicks& first)
{
    std::vector<GpsTicks> epochs;
    for (const RinexClockFile& f : inputs)
        for (const RinexClockRecord& r : f.records)
            epochs.push_back(r.time);
    std::sort(epochs.begin(), epochs.end());
    epochs.erase(std::unique(epochs.begin(), epochs.end()), epochs.end());
    if (epochs.size() < 2)
        throw ToolError(inputs.front().path + ": the clock inputs hold " +
                        (epochs.empty() ? "no satellite records" : "a single epoch") +
                        ", which gives no epoch interval");
    GpsTicks interval = epochs[1] - epochs[0];
    for (std::size_t i = 2; i < epochs.size(); ++i)
        interval = std::min(interval, epochs[i] - epochs[i - 1]);
    first = epochs.front();
    for (const RinexClockFile& f : inputs)
        for (const RinexClockRecord& r : f.records)
            if ((r.time - first) % interval != 0)
                throw errorAt(f.path, r.line,
                              "epoch " + epochText(r.time) + " lies off the " + formatSeconds(interval) +
                                  " s grid of the clock inputs through " + epochText(first));
    return interval;
}

class ClockMerge {
public:
    ClockMerge(bool force, ClockConvertSummary& summary) : force(force), s(summary) {}

    void add(DayGrid& g, int number, GpsTicks t, double value, Origin from)
    {
        const std::size_t k = static_cast<std::size_t>((t - g.first) / interval);
        std::vector<double>& v = g.values[number];
        std::vector<Origin>& o = g.origin[number];
        if (v.empty()) {
            v.assign(g.epochs, missing);
            o.assign(g.epochs, Origin{});
        }
        if (std::isnan(value))
            return;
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

    std::vector<std::string> sources;
    GpsTicks interval = 0;
    char system = 'G';

private:
    bool force;
    ClockConvertSummary& s;
};

std::string fileIn(const std::string& dir, const char* name) { return (fs::path(dir) / name).string(); }

} // namespace

bool isRinexClockFile(const std::string& path)
{
    try {
        LineReader in(path);
        std::string line;
        return in.next(line) && isRinexClockHeaderLine(line);
    } catch (const ToolError&) {
        return false;
    }
}

ClockConvertSummary convertRinexClocks(const ConvertRequest& request)
{
    std::vector<RinexClockFile> inputs;
    for (const std::string& path : request.inputs)
        inputs.push_back(readRinexClockFile(path));
    if (inputs.empty())
        throw ToolError("no RINEX clock input");
    ClockConvertSummary s;
    s.outDir = request.outDir;
    s.inputs = inputs.size();
    GpsTicks anchor = 0;
    s.interval = commonInterval(inputs, anchor);
    s.first = std::numeric_limits<GpsTicks>::max();
    s.last = std::numeric_limits<GpsTicks>::min();
    std::map<DayKey, std::pair<GpsTicks, GpsTicks>> days; // first and last input epoch of each
    for (const RinexClockFile& f : inputs) {
        s.records += f.records.size();
        s.receiverRecords += f.receiverRecords;
        for (const RinexClockRecord& r : f.records) {
            s.first = std::min(s.first, r.time);
            s.last = std::max(s.last, r.time);
            s.satellites[r.satellite.system].insert(r.satellite.number);
            const DayKey key{r.satellite.system, floorDiv(r.time, ticksPerDay) * ticksPerDay};
            auto [at, fresh] = days.try_emplace(key, r.time, r.time);
            if (!fresh) {
                at->second.first = std::min(at->second.first, r.time);
                at->second.second = std::max(at->second.second, r.time);
            }
        }
    }
    for (const auto& [system, numbers] : s.satellites)
        if (*numbers.rbegin() > clockMaxSatelliteNumber)
            throw ToolError("satellite " + SatelliteId{system, *numbers.rbegin()}.text() +
                            ": clock files hold numbers 1 to 99");

    const DirectoryLock lock(request.outDir, request.wait, [&] {
        if (request.onWait)
            request.onWait("waiting for another converter writing into " + request.outDir);
    });
    s.waitedForLock = lock.waited();

    std::map<std::string, std::vector<std::vector<unsigned char>>> bytesByDir;
    std::map<std::string, std::vector<std::string>> namesByDir;
    ClockMerge merge(request.force, s);
    merge.interval = s.interval;
    for (const RinexClockFile& f : inputs)
        merge.sources.push_back(f.path);
    for (const auto& [key, span] : days) {
        const std::string dir = systemDirectory(request.outDir, key.system);
        const GpsTicks week = key.dayStart / ticksPerWeek;
        const int day = static_cast<int>((key.dayStart - week * ticksPerWeek) / ticksPerDay);
        char name[clockFileNameCapacity];
        formatClockFileName(name, static_cast<int>(week), day);
        const std::string path = fileIn(dir, name);

        HeldClockFile old;
        bool hasOld = false;
        std::error_code ec;
        const bool there = fs::exists(path, ec);
        if (there && !request.replace) {
            ClockFileFault fault;
            const ClockLoad state = loadClockFile(path.c_str(), static_cast<int>(week), day, old, fault);
            if (state == ClockLoad::rejected)
                throw errorIn(path, std::string("not a clock file the library reads: ") +
                                        clockFileFaultText(fault) + " (--replace writes it anew)");
            if (state != ClockLoad::ok)
                throw errorIn(path, "cannot read the clock file there");
            if (old.header.system != key.system)
                throw errorIn(path, std::string("holds system ") + old.header.system + ", not " + key.system);
            const GpsTicks oldFirst = key.dayStart + old.header.firstTicks - day * ticksPerDay;
            if (old.header.intervalTicks != s.interval || (oldFirst - anchor) % s.interval != 0)
                throw errorIn(path, "its epochs (every " + formatSeconds(old.header.intervalTicks) +
                                        " s from " + epochText(oldFirst) + ") lie off the " +
                                        formatSeconds(s.interval) +
                                        " s grid of the inputs (--replace writes it anew)");
            hasOld = true;
            ++s.existingFilesRead;
        }

        DayGrid g;
        GpsTicks first = span.first, last = span.second;
        GpsTicks oldFirst = 0;
        if (hasOld) {
            oldFirst = key.dayStart + old.header.firstTicks - day * ticksPerDay;
            first = std::min(first, oldFirst);
            last = std::max(last, oldFirst + static_cast<GpsTicks>(old.header.epochs - 1) * s.interval);
        }
        g.first = first;
        g.epochs = static_cast<std::size_t>((last - first) / s.interval) + 1;
        merge.system = key.system;
        const int oldSource = static_cast<int>(merge.sources.size());
        merge.sources.push_back(path);
        if (hasOld)
            for (std::uint32_t i = 0; i < old.header.satellites; ++i)
                for (std::uint32_t k = 0; k < old.header.epochs; ++k)
                    merge.add(g, old.header.numbers[i], oldFirst + static_cast<GpsTicks>(k) * s.interval,
                              old.value(static_cast<int>(i), k), Origin{oldSource, 0});
        for (std::size_t n = 0; n < inputs.size(); ++n)
            for (const RinexClockRecord& r : inputs[n].records)
                if (r.satellite.system == key.system && r.time >= key.dayStart &&
                    r.time < key.dayStart + ticksPerDay)
                    merge.add(g, r.satellite.number, r.time, r.offset, Origin{static_cast<int>(n), r.line});

        ClockFileHeader h;
        h.system = key.system;
        h.week = static_cast<std::uint16_t>(week);
        h.satellites = static_cast<std::uint32_t>(g.values.size());
        h.firstTicks = first - week * ticksPerWeek;
        h.intervalTicks = s.interval;
        h.epochs = static_cast<std::uint32_t>(g.epochs);
        std::vector<double> values;
        WrittenClockFile w;
        std::size_t i = 0;
        for (const auto& [number, series] : g.values) {
            h.numbers[i++] = static_cast<std::uint8_t>(number);
            values.insert(values.end(), series.begin(), series.end());
            w.missing += static_cast<std::size_t>(
                std::count_if(series.begin(), series.end(), [](double v) { return std::isnan(v); }));
        }
        w.path = path;
        w.system = key.system;
        w.action = hasOld ? FileAction::extended : there ? FileAction::rewritten : FileAction::created;
        w.satellites = h.satellites;
        w.epochs = g.epochs;
        s.files.push_back(w);
        bytesByDir[dir].push_back(encodeClockFile(h, values));
        namesByDir[dir].push_back(name);
    }
    for (const auto& [dir, files] : bytesByDir) {
        if (fs::is_directory(dir))
            s.staleTemporariesRemoved += removeStaleTemporaries(dir);
        std::vector<NamedBytes> named;
        for (std::size_t i = 0; i < files.size(); ++i)
            named.push_back({namesByDir[dir][i], &files[i], dir});
        writeFilesAtomically(named);
    }
    return s;
}

void printClockSummary(std::ostream& out, const ClockConvertSummary& s)
{
    out << "read " << counted(s.inputs, "RINEX clock file") << ": " << s.records << " satellite records every "
        << formatSeconds(s.interval) << " s (" << s.receiverRecords << " receiver records skipped)\n  from "
        << epochText(s.first) << "\n  to   " << epochText(s.last) << '\n';
    out << "satellites:";
    const char* separator = " ";
    for (const auto& [system, numbers] : s.satellites) {
        const GnssSystem* g = gnssSystemOf(system);
        out << separator << numbers.size() << ' ' << (g != nullptr ? g->name : std::string(1, system).c_str());
        separator = ", ";
    }
    out << '\n';
    if (s.staleTemporariesRemoved > 0)
        out << "removed " << counted(s.staleTemporariesRemoved, "temporary file")
            << " that an interrupted converter left\n";
    if (s.existingFilesRead > 0)
        out << "read back " << counted(s.existingFilesRead, "clock file") << " already there\n";
    if (s.sharedSamples > 0) {
        char largest[32];
        std::snprintf(largest, sizeof largest, "%.3f", s.largestDisagreement);
        out << "clock overlaps: " << s.sharedSamples << " samples held more than once, " << s.resolvedSamples
            << " resolved (largest disagreement " << largest << " ns)\n";
    }
    out << "wrote " << counted(s.files.size(), "clock file") << ":\n";
    for (const WrittenClockFile& f : s.files)
        out << "  " << f.path << "  " << fileActionName(f.action) << ", " << f.satellites << " satellites, "
            << f.epochs << " epochs, " << f.missing << " missing samples\n";
}
