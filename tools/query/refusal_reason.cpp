#include "refusal_reason.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "convert_advice.h"
#include "ef18_family.h"
#include "ef18_slot.h"
#include "ef18_time.h"
#include "eph_ef18_file.h"
#include "file_kind.h"
#include "file_open.h"
#include "gps_time.h"
#include "interpolation_window.h"
#include "sp3_file.h"
#include "speed_of_light.h"
#include "status_text.h"
#include "system_record.h"

namespace {

// The GPS date and time of week and seconds; seconds as given beyond that.
std::string timeText(const Gps_Time& t)
{
    if (!std::isfinite(t.seconds) || std::fabs(t.seconds) > 1e10)
        return "week " + std::to_string(t.week);
    const auto ticks = static_cast<GpsTicks>(std::llround(t.seconds * static_cast<double>(ticksPerSecond)));
    return formatIsoTime(calendarFromGpsTicks(t.week * ticksPerWeek + ticks));
}

double absoluteSeconds(const Gps_Time& t) { return t.week * secondsPerWeek + t.seconds; }

CalendarTime calendarAt(double absolute)
{
    return calendarFromGpsTicks(
        static_cast<GpsTicks>(std::llround(absolute * static_cast<double>(ticksPerSecond))));
}

// The date and time of GPS seconds since the GPS epoch.
std::string timeAt(double absolute) { return formatIsoTime(calendarAt(absolute)); }

// A name that SP3 products are published under: igs19362.sp3,
// WUM0MGXFIN_20191020000_01D_15M_ORB.SP3.gz and the like.
bool isSp3Name(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find(".sp3") != std::string::npos;
}

// "a, b and 3 more" of a sorted list of names.
std::string someNames(const std::vector<std::string>& names)
{
    std::string text = names[0];
    if (names.size() == 2)
        text += " and " + names[1];
    else if (names.size() > 2)
        text += ", " + names[1] + " and " + std::to_string(names.size() - 2) + " more";
    return text;
}

// "EPOCHS lie 60 s apart, and ...": why data of that interval serve no
// window.
std::string tooDenseWords(const std::string& epochs, double interval)
{
    const auto seconds = [](double s) {
        return formatSeconds(static_cast<GpsTicks>(std::llround(s * static_cast<double>(ticksPerSecond))));
    };
    return epochs + " lie " + seconds(interval) +
           " s apart, and the library interpolates only data whose epochs lie " + seconds(minWindowStep) +
           " s or more apart";
}

} // namespace

const char* refusalCode(Refusal r)
{
    switch (r) {
    case Refusal::noDirectory:
        return "no-directory";
    case Refusal::noFile:
        return "no-file";
    case Refusal::fileRejected:
        return "file-rejected";
    case Refusal::prnNotInFile:
        return "prn-not-in-file";
    case Refusal::nearDataEdge:
        return "near-data-edge";
    case Refusal::clockFlagged:
        return "clock-flagged";
    case Refusal::positionFlagged:
        return "position-flagged";
    case Refusal::outsideData:
        return "outside-data";
    case Refusal::unknown:
        break;
    }
    return "unknown";
}

RefusalFinder::RefusalFinder(const std::string& root, int orbitType, char system)
    : root(root), directory(placeOfSystem(root, system).directory), orbitType(orbitType), system(system),
      probe(std::make_unique<EphEf18File>(true))
{
    probe->SetOrbitType(orbitType);
    probe->setOrbitPath(this->directory.c_str());
}

RefusalFinder::~RefusalFinder() = default;

RefusalReason RefusalFinder::find(const RefusedQuery& q)
{
    std::error_code ec;
    const std::filesystem::path dir(directory);
    if (!std::filesystem::is_directory(dir, ec)) {
        const std::string wrong = wrongKindText(directory, true);
        return {Refusal::noDirectory, wrong.empty() ? "the orbit directory does not exist" : wrong};
    }
    RefusalReason reason;
    if (explainAt(q, q.t, reason))
        return reason;
    if (q.geometry && std::isfinite(q.pseudorange)) {
        const Gps_Time sent{q.t.seconds - q.pseudorange / speedOfLight, q.t.week};
        if (explainAt(q, sent, reason))
            return reason;
    }
    return {Refusal::unknown, "the files and samples that the answer needs look usable"};
}

// Follows the interpolator's window rule at t: the span of data joined
// across files, the 17 positions around the epoch at or before t, and the
// clocks at that epoch and the next.
bool RefusalFinder::explainAt(const RefusedQuery& q, const Gps_Time& t, RefusalReason& reason)
{
    Gps_Time first{0.0, 0}, last{0.0, 0};
    double interval = 0.0;
    if (probe->span(q.prn, t, &first, &last, &interval) == 0) {
        reason = fileReason(q.prn, t);
        return true;
    }
    if (!(interval > 0.0))
        return false;
    double centre = 0.0, step = 0.0;
    const WindowPlacement placement = placeWindow(t, first, last, interval, centre, step);
    if (placement == WindowPlacement::intervalTooShort) {
        reason = intervalReason(q.prn, t, interval);
        return true;
    }
    const double request = absoluteSeconds(Gps_Time{centre, t.week});
    const double from = request - windowHalfWidth * step, to = request + windowHalfWidth * step;
    const double dataFirst = absoluteSeconds(first), dataLast = absoluteSeconds(last);
    if (placement == WindowPlacement::spanTooShort || from < dataFirst || to > dataLast) {
        // The part of the window that the data do not hold: far from the
        // data, the days between are not needed (a weekly file's other days).
        std::vector<std::pair<double, double>> missing;
        if (from < dataFirst)
            missing.emplace_back(from, std::min(dataFirst - step, to));
        if (to > dataLast)
            missing.emplace_back(std::max(dataLast + step, from), to);
        // The edge that the window does not reach: the data on the other side
        // may be those of a neighbouring file only.
        const std::string of = "the data of " + satelliteName(q.prn);
        const std::string data = from < dataFirst && to > dataLast
                                     ? of + " run from " + timeText(first) + " to " + timeText(last)
                                 : from < dataFirst ? of + " begin at " + timeText(first)
                                                    : of + " end at " + timeText(last);
        const double at = absoluteSeconds(t);
        if (at < dataFirst || at > dataLast)
            reason = {Refusal::outsideData, "no data at " + timeText(t) + ": " + data + convertAdvice(missing)};
        else
            reason = {Refusal::nearDataEdge, data + ": a window needs " + std::to_string(windowHalfWidth) +
                                                 " epochs on each side of " +
                                                 timeText(Gps_Time{centre, t.week}) + convertAdvice(missing)};
        return true;
    }
    for (int k = -windowHalfWidth; k <= windowHalfWidth; ++k) {
        const Gps_Time at{k * step + centre, t.week};
        double xyz[3];
        if (probe->rawPosition(q.prn, at, at, at, xyz) == 0) {
            reason = {Refusal::positionFlagged,
                      "the position of " + satelliteName(q.prn) + " at " + timeText(at) + " is flagged"};
            return true;
        }
    }
    if (q.needsClock)
        for (int k = 0; k <= 1; ++k) {
            const Gps_Time at{k * step + centre, t.week};
            double offset = 0.0;
            if (probe->rawClock(q.prn, at, at, at, &offset) == 0) {
                reason = {Refusal::clockFlagged,
                          "the clock of " + satelliteName(q.prn) + " at " + timeText(at) + " is flagged"};
                return true;
            }
        }
    return false;
}

// The data around t have an epoch interval that no window is built on:
// the file the library looks for at t is named, whose neighbours share its
// interval where they continue its data.
RefusalReason RefusalFinder::intervalReason(int prn, const Gps_Time& t, double interval)
{
    Ef18FileChoice choice;
    const std::string data =
        ef18FileForRequest(orbitType, t, choice) ? choice.name : "the data of " + satelliteName(prn);
    return {Refusal::fileRejected, tooDenseWords("the epochs of " + data, interval)};
}

// Looks at the file once: a later call for the same file hands back what
// the first found.
const RefusalFinder::FileLook& RefusalFinder::look(const std::string& name, int week)
{
    const auto key = std::make_pair(name, week);
    const auto known = looks.find(key);
    if (known != looks.end())
        return known->second;
    FileLook& found = looks[key];
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::path(directory) / name;
    if (!std::filesystem::exists(path, ec)) {
        found.kind = Refusal::noFile;
        found.words = name + " is not in the orbit directory";
        return found;
    }
    found.kind = Refusal::fileRejected;
    if (!std::filesystem::is_regular_file(path, ec)) {
        found.words = name + " is not a regular file";
        return found;
    }

    std::FILE* file = openRegularFile(path.string().c_str());
    if (file == nullptr) {
        found.words = name + " cannot be opened";
        return found;
    }
    Ef18Slot slot;
    slot.setSlotType(orbitType);
    ErrorStatus status;
    status.clear();
    // The loader's message names the file as it is given here: by name.
    if (slot.load(file, name.c_str(), week, status) == 0) {
        found.words = name + " is rejected by the loader (status " + std::to_string(status.code) + ": " +
                      formatStatusMessage(status) + ")";
        return found;
    }
    static_assert(ef18MaxPrn == 64, "the listed PRNs fit the bitset");
    found.loaded = true;
    found.kind = Refusal::unknown;
    for (int p = 1; p <= ef18MaxPrn; ++p)
        found.listed[p - 1] = slot.rowOf(p) < ef18NoRow;
    const Ef18Header& h = slot.header;
    found.first = absoluteSeconds(Gps_Time{h.weekSeconds, h.gpsWeek});
    found.last = absoluteSeconds(Gps_Time{lastEpochSeconds(h), h.gpsWeek});
    found.interval = h.epochInterval;
    return found;
}

const RefusalFinder::DirectoryLook& RefusalFinder::directoryLook()
{
    if (listing)
        return *listing;
    listing.emplace();
    std::error_code ec;
    for (std::filesystem::directory_iterator entry(directory, ec), end; !ec && entry != end;
         entry.increment(ec)) {
        const std::string name = entry->path().filename().string();
        const int type = ef18OrbitTypeOfName(name);
        if (type != -1)
            listing->byType[type].push_back(name);
        if (isSp3Name(name))
            listing->sp3.push_back(name);
    }
    for (auto& [type, names] : listing->byType)
        std::sort(names.begin(), names.end());
    std::sort(listing->sp3.begin(), listing->sp3.end());
    return *listing;
}

RefusalFinder::DataBeside RefusalFinder::dataBeside(double at)
{
    DataBeside beside;
    const auto own = directoryLook().byType.find(orbitType);
    if (own == directoryLook().byType.end())
        return beside;
    // The files by the start of their keys' span.
    std::vector<std::pair<double, Ef18Key>> files;
    std::vector<const std::string*> names;
    for (const std::string& name : own->second) {
        Ef18Key key;
        parseEf18FileName(name, orbitType, key);
        files.push_back({key.week * secondsPerWeek + key.day * 86400.0 + key.hour * 3600.0, key});
        names.push_back(&name);
    }
    std::vector<std::size_t> order(files.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return files[a].first < files[b].first; });
    const auto next = std::upper_bound(order.begin(), order.end(), at,
                                       [&](double value, std::size_t k) { return value < files[k].first; });
    // Whether the file loads; its epochs set an edge or span `at`.
    const auto consider = [&](std::size_t k) {
        const FileLook& file = look(*names[k], files[k].second.week);
        if (!file.loaded)
            return false;
        if (file.first <= at && at <= file.last)
            beside.spanning = &file;
        else if (file.last < at && (!beside.before.found || file.last > beside.before.at))
            beside.before = {true, file.last, file.interval, *names[k]};
        else if (file.first > at && (!beside.after.found || file.first < beside.after.at))
            beside.after = {true, file.first, file.interval, *names[k]};
        return true;
    };
    // Each way, files up to the edge and two loadable ones beyond it, whose
    // arcs may overlap it (half-day files).
    constexpr int beyondEdge = 2;
    int beyond = 0;
    for (auto k = next; k != order.begin() && beyond <= beyondEdge && !beside.spanning;) {
        --k;
        const bool edgeKnown = beside.before.found;
        if (consider(*k) && edgeKnown)
            ++beyond;
    }
    beyond = 0;
    for (auto k = next; k != order.end() && beyond <= beyondEdge && !beside.spanning; ++k) {
        const bool edgeKnown = beside.after.found;
        if (consider(*k) && edgeKnown)
            ++beyond;
    }
    return beside;
}

std::string RefusalFinder::convertAdvice(const std::vector<std::pair<double, double>>& missing) const
{
    return ::convertAdvice(root, system, orbitType, productDays(missing));
}

// The file of t is missing: t lies outside the data of the files of the
// orbit type that are there, or there are none (the directory holding SP3
// files, or EF18 files of another type, says what to do).
RefusalReason RefusalFinder::missingFileReason(const std::string& name, const Gps_Time& t)
{
    const DirectoryLook& dir = directoryLook();
    const std::string missing = name + " is not in the orbit directory";
    const auto own = dir.byType.find(orbitType);
    if (own != dir.byType.end()) {
        const RefusalReason outside = outsideDataReason(t);
        return outside.kind == Refusal::unknown ? RefusalReason{Refusal::noFile, missing} : outside;
    }
    const std::string type = std::to_string(orbitType);
    if (!dir.byType.empty()) {
        const auto& [other, names] = *dir.byType.begin();
        return {Refusal::noFile, missing + ", which holds EF18 files of orbit type " + std::to_string(other) +
                                     " (" + ef18Family(other).description + ": " + someNames(names) +
                                     ") and none of orbit type " + type + ": give orbit type " +
                                     std::to_string(other)};
    }
    if (!dir.sp3.empty())
        return {Refusal::noFile,
                missing + ", which holds SP3 files (" + someNames(dir.sp3) +
                    ") but no EF18 files, the only ones the library reads: convert them first, with " +
                    convertCommand(root, system, orbitType, "<SP3 file>...")};
    return {Refusal::noFile, missing};
}

// t lies before, after or between the data of the directory's files;
// unknown when a file's epochs span it or no file of the type loads.
RefusalReason RefusalFinder::outsideDataReason(const Gps_Time& t)
{
    const double at = absoluteSeconds(t);
    const DataBeside beside = dataBeside(at);
    if (beside.spanning)
        return {Refusal::unknown, "the data of orbit type " + std::to_string(orbitType) + " run from " +
                                      timeAt(beside.spanning->first) + " to " + timeAt(beside.spanning->last) +
                                      " but the library does not answer " + timeText(t)};
    const DataEdge& before = beside.before;
    const DataEdge& after = beside.after;
    if (!before.found && !after.found)
        return {Refusal::unknown,
                "no file of orbit type " + std::to_string(orbitType) + " in the orbit directory loads"};
    std::string words = "no data at " + timeText(t) + ": the data of the orbit directory ";
    if (before.found)
        words +=
            "end at " + timeAt(before.at) + " (" + before.file + ")" + (after.found ? " and resume at " : "");
    else
        words += "begin at ";
    if (after.found)
        words += timeAt(after.at) + " (" + after.file + ")";
    // The window around t, on the grid of the data beside it, less what
    // those data hold.
    const DataEdge& grid = before.found ? before : after;
    if (!intervalServed(grid.interval))
        return {Refusal::outsideData, words + "; " + tooDenseWords("their epochs", grid.interval)};
    const double centre = windowGridEpoch(at, grid.at, grid.interval);
    double from = centre - windowHalfWidth * grid.interval, to = centre + windowHalfWidth * grid.interval;
    if (before.found && before.at >= from)
        from = before.at + before.interval;
    if (after.found && after.at <= to)
        to = after.at - after.interval;
    return {Refusal::outsideData, words + convertAdvice({{std::min(from, at), std::max(to, at)}})};
}

// Why no file serves t: the file the library looks for is missing, not
// loadable, or without the satellite.
RefusalReason RefusalFinder::fileReason(int prn, const Gps_Time& t)
{
    Ef18FileChoice choice;
    if (!ef18FileForRequest(orbitType, t, choice))
        return {Refusal::unknown, "no file answers " + timeText(t)};
    const std::string name = choice.name;
    const FileLook& file = look(name, choice.key.week);
    if (file.kind == Refusal::noFile)
        return missingFileReason(name, t);
    if (!file.loaded)
        return {file.kind, file.words};
    if (prn < 1 || prn > ef18MaxPrn || !file.listed[prn - 1])
        return {Refusal::prnNotInFile, name + " does not list " + satelliteName(prn)};
    // The file is there but its data do not reach t (a partial day).
    return outsideDataReason(t);
}

RefusalReason findRefusalReason(const std::string& root, int orbitType, const RefusedQuery& q)
{
    RefusalFinder finder(root, orbitType);
    return finder.find(q);
}
