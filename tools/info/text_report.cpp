/*
 * Summarises SP3 and RINEX clock files, and words the refusal of files that cannot be reported on.
 * Both summaries take the same path: print the kind, read the whole file, gather the satellite
 * numbers by system letter, then print satellites and epochs through shared helpers. A ToolError
 * from a reader becomes a fault line in the report and status 1, so it does not leave these
 * functions.
 */
#include "text_report.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "decompress.h"
#include "gps_time.h"
#include "rinex_clock.h"
#include "satellite_id.h"
#include "sp3_file.h"
#include "tool_error.h"

namespace {

// Printed before the file is read, so a report that ends in a fault still names the file and its
// kind.
void printKind(std::ostream& out, const std::string& path, const char* kind, const DetectedKind& detected)
{
    out << "file:         " << inputName(path) << '\n' << "kind:         " << kind;
    if (detected.compression != Compression::none)
        out << ", " << compressionName(detected.compression) << " compressed";
    out << '\n';
}

// The reader's refusal, as the EF18 report gives a fault.
int printFault(std::ostream& out, const ToolError& e)
{
    out << "fault:        " << e.what() << '\n';
    return 1;
}

std::string systemName(char letter)
{
    // A letter without a system entry gives a null pointer here and is shown as unknown instead of
    // ending the report.
    const GnssSystem* system = gnssSystemOf(letter);
    return std::string(1, letter) + " (" + (system != nullptr ? system->name : "unknown") + ")";
}

// "systems:" and one "satellites:" line per system.
void printSatellites(std::ostream& out, const std::map<char, std::vector<int>>& bySystem)
{
    out << "systems:      " << bySystem.size() << ':';
    for (const auto& [letter, numbers] : bySystem)
        out << ' ' << letter;
    out << '\n';
    for (const auto& [letter, numbers] : bySystem) {
        out << "satellites:   " << systemName(letter) << ' ' << numbers.size() << ':';
        for (const int n : numbers)
            out << ' ' << SatelliteId{letter, n}.text();
        out << '\n';
    }
}

// One epoch has no interval, so the interval is shown from two epochs on. With no epochs the
// function stops before first and last, which callers then pass as 0.
void printEpochs(std::ostream& out, std::size_t epochs, GpsTicks interval, GpsTicks first, GpsTicks last)
{
    out << "epochs:       " << epochs;
    if (epochs > 1)
        out << " of " << formatSeconds(interval) << " s";
    out << '\n';
    if (epochs == 0)
        return;
    out << "first epoch:  " << formatCalendar(calendarFromGpsTicks(first)) << '\n'
        << "last epoch:   " << formatCalendar(calendarFromGpsTicks(last)) << '\n';
}

} // namespace

int reportSp3File(std::ostream& out, const std::string& path, const DetectedKind& kind)
{
    printKind(out, path, "SP3", kind);
    Sp3Systems sp3;
    try {
        sp3 = readSp3Systems(path, "");
    } catch (const ToolError& e) {
        return printFault(out, e);
    }
    // The calls of front() below need at least one entry, so an empty list is turned into a fault
    // first.
    if (sp3.files.empty())
        return printFault(out, errorIn(inputName(path), "the header lists no satellites"));
    // Version, agency and epochs are taken from the first entry and stand for the whole file; only
    // the satellites are gathered from every entry.
    const Sp3File& head = sp3.files.front();
    out << "version:      " << head.version << '\n' << "agency:       " << head.agency << '\n';
    std::map<char, std::vector<int>> bySystem;
    for (const Sp3File& f : sp3.files) {
        // The assignment replaces the list held for the letter, so a second entry of the same
        // system would not add to the first.
        std::vector<int>& numbers = bySystem[f.system];
        numbers = f.prns;
        std::sort(numbers.begin(), numbers.end());
    }
    printSatellites(out, bySystem);
    // front() and back() of an empty vector are undefined, hence the zeros.
    printEpochs(out, head.epochs.size(), head.interval, head.epochs.empty() ? 0 : head.epochs.front().time,
                head.epochs.empty() ? 0 : head.epochs.back().time);
    out << "tool:         sarvane-convert writes its orbits as EF18 files\n";
    return 0;
}

int reportRinexClockFile(std::ostream& out, const std::string& path, const DetectedKind& kind)
{
    printKind(out, path, "RINEX clock", kind);
    RinexClockFile clk;
    try {
        clk = readRinexClockFile(path);
    } catch (const ToolError& e) {
        return printFault(out, e);
    }
    out << "version:      " << clk.version << '\n' << "agency:       " << clk.agency << '\n';
    // A satellite can have a record at each epoch; the set keeps its number once and in ascending
    // order.
    std::map<char, std::set<int>> held;
    std::vector<GpsTicks> epochs;
    for (const RinexClockRecord& r : clk.records) {
        held[r.satellite.system].insert(r.satellite.number);
        epochs.push_back(r.time);
    }
    // Each record added its time, so times repeat. Sorting must come first, as unique drops only
    // neighbouring equals: 0, 30, 0, 30 becomes 0, 0, 30, 30 and then 0, 30.
    std::sort(epochs.begin(), epochs.end());
    epochs.erase(std::unique(epochs.begin(), epochs.end()), epochs.end());
    GpsTicks interval = 0;
    // Takes the smallest step between neighbouring epochs, so a hole does not widen it: 0, 30, 90,
    // 120 has steps 30, 60, 30 and gives 30. The first step seeds the minimum, since the initial 0
    // would otherwise win.
    for (std::size_t i = 1; i < epochs.size(); ++i)
        interval = i == 1 ? epochs[1] - epochs[0] : std::min(interval, epochs[i] - epochs[i - 1]);
    std::map<char, std::vector<int>> bySystem;
    for (const auto& [letter, numbers] : held)
        bySystem[letter].assign(numbers.begin(), numbers.end());
    printSatellites(out, bySystem);
    out << "records:      " << clk.records.size() << " satellite, " << clk.receiverRecords << " receiver, "
        << clk.otherRecords << " other";
    if (clk.trailingTextRecords > 0)
        out << "; " << clk.trailingTextRecords << " with text after their values";
    out << '\n';
    printEpochs(out, epochs.size(), interval, epochs.empty() ? 0 : epochs.front(),
                epochs.empty() ? 0 : epochs.back());
    out << "tool:         sarvane-convert writes its satellite clocks as daily clock files\n";
    return 0;
}

// Returns 1 on every path; the branches differ only in the message, the most specific being tried
// first.
int reportUnreadKind(std::ostream& err, const std::string& path, const DetectedKind& kind)
{
    // Compressed data that do not decompress are told as such.
    if (kind.kind == FileKind::other) {
        try {
            // The data are thrown away: the call is made for the ToolError it may throw, whose
            // text says more than the kind's name.
            readDecompressed(path);
        } catch (const ToolError& e) {
            err << "sarvane-info: " << e.what() << '\n';
            return 1;
        }
    }
    // SP3 and RINEX clock files are read from standard input too, so only these two kinds get the
    // advice to give a path.
    if (isStandardInput(path) && (kind.kind == FileKind::clockFile || kind.kind == FileKind::other)) {
        err << "sarvane-info: standard input holds " << fileKindName(kind.kind)
            << ": give the path of an EF18 or clock file, which the library loads from its file\n";
        return 1;
    }
    err << "sarvane-info: " << inputName(path) << ": " << fileKindName(kind.kind);
    if (kind.compression != Compression::none)
        err << " (" << compressionName(kind.compression) << " compressed)";
    err << ", which no tool of this package reads (sarvane-info shows EF18 orbit and clock files, "
           "sarvane-convert converts SP3 and RINEX clock files)\n";
    return 1;
}
