#include "refusal_reason.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "ef18_family.h"
#include "ef18_slot.h"
#include "eph_ef18_file.h"
#include "gps_time.h"
#include "sp3_file.h"
#include "speed_of_light.h"
#include "status_text.h"

namespace {

// Samples on each side of a window's centre epoch.
constexpr int windowHalf = 8;

// The GPS date and time of week and seconds; seconds as given beyond that.
std::string timeText(const Gps_Time& t)
{
    if (!std::isfinite(t.seconds) || std::fabs(t.seconds) > 1e10)
        return "week " + std::to_string(t.week);
    const auto ticks = static_cast<GpsTicks>(std::llround(t.seconds * static_cast<double>(ticksPerSecond)));
    return formatIsoTime(calendarFromGpsTicks(t.week * ticksPerWeek + ticks));
}

double absoluteSeconds(const Gps_Time& t) { return t.week * secondsPerWeek + t.seconds; }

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
    case Refusal::unknown:
        break;
    }
    return "unknown";
}

RefusalFinder::RefusalFinder(std::string directory, int orbitType)
    : directory(std::move(directory)), orbitType(orbitType), probe(std::make_unique<EphEf18File>(true))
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
        const bool exists = std::filesystem::exists(dir, ec);
        return {Refusal::noDirectory,
                exists ? "the orbit directory is not a directory" : "the orbit directory does not exist"};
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
    const double centre = std::floor((t.seconds - first.seconds) / interval) * interval + first.seconds;
    const double request = absoluteSeconds(Gps_Time{centre, t.week});
    if (request - windowHalf * interval < absoluteSeconds(first) ||
        request + windowHalf * interval > absoluteSeconds(last)) {
        reason = {Refusal::nearDataEdge, "the data of " + gpsSatelliteName(q.prn) + " run from " +
                                             timeText(first) + " to " + timeText(last) + ": a window needs " +
                                             std::to_string(windowHalf) + " epochs on each side of " +
                                             timeText(Gps_Time{centre, t.week})};
        return true;
    }
    for (int k = -windowHalf; k <= windowHalf; ++k) {
        const Gps_Time at{k * interval + centre, t.week};
        double xyz[3];
        if (probe->rawPosition(q.prn, at, at, at, xyz) == 0) {
            reason = {Refusal::positionFlagged,
                      "the position of " + gpsSatelliteName(q.prn) + " at " + timeText(at) + " is flagged"};
            return true;
        }
    }
    if (q.needsClock)
        for (int k = 0; k <= 1; ++k) {
            const Gps_Time at{k * interval + centre, t.week};
            double offset = 0.0;
            if (probe->rawClock(q.prn, at, at, at, &offset) == 0) {
                reason = {Refusal::clockFlagged,
                          "the clock of " + gpsSatelliteName(q.prn) + " at " + timeText(at) + " is flagged"};
                return true;
            }
        }
    return false;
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
        found = {false, Refusal::noFile, name + " is not in the orbit directory", {}};
        return found;
    }
    if (!std::filesystem::is_regular_file(path, ec)) {
        found = {false, Refusal::fileRejected, name + " is not a regular file", {}};
        return found;
    }

    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (file == nullptr) {
        found = {false, Refusal::fileRejected, name + " cannot be opened", {}};
        return found;
    }
    Ef18Slot slot;
    slot.slotType = orbitType;
    ErrorStatus status;
    status.clear();
    // The loader's message names the file as it is given here: by name.
    if (slot.load(file, name.c_str(), week, status) == 0) {
        found = {false,
                 Refusal::fileRejected,
                 name + " is rejected by the loader (status " + std::to_string(status.code) + ": " +
                     formatStatusMessage(status) + ")",
                 {}};
        return found;
    }
    static_assert(ef18MaxPrn == 64, "the listed PRNs fit the bitset");
    found.loaded = true;
    for (int p = 1; p <= ef18MaxPrn; ++p)
        found.listed[p - 1] = slot.rowOf(p) < ef18NoRow;
    return found;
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
    if (!file.loaded)
        return {file.kind, file.words};
    if (prn < 1 || prn > ef18MaxPrn || !file.listed[prn - 1])
        return {Refusal::prnNotInFile, name + " does not list " + gpsSatelliteName(prn)};
    return {Refusal::unknown,
            name + " loads and lists " + gpsSatelliteName(prn) + " but does not answer " + timeText(t)};
}

RefusalReason findRefusalReason(const std::string& directory, int orbitType, const RefusedQuery& q)
{
    RefusalFinder finder(directory, orbitType);
    return finder.find(q);
}
