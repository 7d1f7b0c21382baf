/*
 * Replaces the engine's SP3 clock in finished answers with one from RINEX clock files, or
 * withholds it with a code and a sentence. The answers must already be filled, since their status
 * decides what is replaced. applyPreciseClocks drives the work: it settles per system whether the
 * precise clock applies, asks the clock store for each query, and turns a refusal into text
 * through preciseClockWords. For a missing sample that text draws on MissingSampleRuns, which
 * reads the day's file itself.
 */
#include "precise_clock.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

#include "clock_file.h"
#include "clock_gaps.h"
#include "clock_source.h"
#include "convert_advice.h"
#include "file_kind.h"
#include "ef18_time.h"
#include "satellite_id.h"
#include "system_engines.h"
#include "system_record.h"
#include "week_seconds.h"

const char preciseClockSource[] = "precise";
const char sp3ClockSource[] = "sp3";

namespace {

// Indexed by the reason number, so the order must follow SarvaneClockReason; entry 0 stands for no
// refusal. The assertion below checks the count only, not the order.
constexpr const char* codes[] = {
    "",
    "clock-bad-satellite",
    "clock-bad-time",
    "clock-no-file",
    "clock-outside-span",
    "clock-file-rejected",
    "clock-not-listed",
    "clock-sample-missing",
    "clock-gap",
    "clock-no-memory",
    "clock-bad-arguments",
    "clock-wrong-directory",
    "clock-long-directory",
};
static_assert(sizeof codes / sizeof codes[0] == sarvaneClockLongDirectory + 1, "one code per reason");

} // namespace

bool parseClockSource(const std::string& text, ClockSourceChoice& choice)
{
    // On an unknown word choice keeps its former value.
    if (text == "auto")
        choice = ClockSourceChoice::automatic;
    else if (text == preciseClockSource)
        choice = ClockSourceChoice::precise;
    else if (text == sp3ClockSource)
        choice = ClockSourceChoice::sp3;
    else
        return false;
    return true;
}

bool holdsClockFiles(const std::string& dir, char system)
{
    // With the error code passed, a directory that cannot be opened gives an empty range, and so
    // false, instead of an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(placeOfSystem(dir, system).directory, ec)) {
        int week = 0, day = 0;
        if (parseClockFileName(entry.path().filename().string().c_str(), week, day))
            return true;
    }
    return false;
}

bool usesPreciseClock(ClockSourceChoice choice, const std::string& dir, char system)
{
    // The directory is listed only for automatic. An explicit precise holds even without files, so
    // that the answers carry the refusal.
    return choice == ClockSourceChoice::precise ||
           (choice == ClockSourceChoice::automatic && holdsClockFiles(dir, system));
}

const char* preciseClockCode(int reason)
{
    return reason > 0 && reason <= sarvaneClockLongDirectory ? codes[reason] : "clock-unknown";
}

std::vector<std::string> preciseClockCodes() { return std::vector<std::string>(codes + 1, std::end(codes)); }

MissingSampleRuns::MissingSampleRuns() = default;

// Defined here, where HeldClockFile is complete: unique_ptr needs the full type to delete it, and
// the header only declares it.
MissingSampleRuns::~MissingSampleRuns() = default;

std::string MissingSampleRuns::around(const std::string& directory, char system, int number,
                                      const Gps_Time& t)
{
    Gps_Time n;
    int day = 0;
    // number indexes the file's column table below, so it is bounded first.
    if (number < 1 || number > clockMaxSatelliteNumber || !normalizeWeekTime(t, n, day))
        return {};
    char name[clockFileNameCapacity];
    formatClockFileName(name, n.week, day);
    const std::string path = (std::filesystem::path(directory) / name).string();
    if (path != heldPath) {
        // The path is kept before loading, so a file that fails to load is remembered as null and
        // not read again for the next query.
        heldPath = path;
        file = std::make_unique<HeldClockFile>();
        ClockFileFault fault = ClockFileFault::none;
        if (loadClockFile(path.c_str(), n.week, day, *file, fault) != ClockLoad::ok ||
            file->header.system != system)
            file.reset();
    }
    // Without epochs, the last index below would wrap around.
    if (!file || file->column[number] < 0 || file->header.epochs == 0)
        return {};
    const HeldClockFile& f = *file;
    const int col = f.column[number];
    // The sample at or before t, then the missing one of the two about t.
    const double k = std::floor((n.seconds - f.firstSeconds) / f.intervalSeconds);
    const std::size_t last = f.header.epochs - 1;
    // Clamped while still a double, as converting a negative or too large value to size_t is
    // undefined. With 30 s samples from second 0, t = 72615 gives index 2420.
    std::size_t at = k < 0 ? 0 : k > static_cast<double>(last) ? last : static_cast<std::size_t>(k);
    // The earlier sample is present, so the next must be the missing one. There is no such pair
    // when t lies before the first sample or at or past the last.
    if (std::isfinite(f.value(col, static_cast<std::uint32_t>(at)))) {
        if (at == last || k < 0)
            return {};
        ++at;
    }
    if (std::isfinite(f.value(col, static_cast<std::uint32_t>(at))))
        return {};
    // Both ends are inclusive. If 2420 and 2421 are missing, the run grows from {2420, 2420} to
    // {2420, 2421}.
    MissingRun run{at, at};
    while (run.first > 0 && !std::isfinite(f.value(col, static_cast<std::uint32_t>(run.first - 1))))
        --run.first;
    while (run.last < last && !std::isfinite(f.value(col, static_cast<std::uint32_t>(run.last + 1))))
        ++run.last;
    const GpsTicks first = static_cast<GpsTicks>(f.header.week) * ticksPerWeek + f.header.firstTicks;
    return SatelliteId{system, number}.text() + " missing from " +
           missingRunText(run, first, f.header.intervalTicks);
}

std::string preciseClockWords(int reason, const std::string& dir, const SystemPlace& place, char system, int number,
                              const Gps_Time& t, MissingSampleRuns& runs)
{
    if (reason == sarvaneClockWrongDirectory && !place.refusal.empty())
        return unservedSystemRefusal(place.refusal, system);
    std::string words = sarvane_clock_reason_text(reason);
    Gps_Time n;
    int day = 0;
    // A bad time has no day, hence no file to name.
    if (reason != sarvaneClockBadTime && normalizeWeekTime(t, n, day)) {
        char name[clockFileNameCapacity];
        formatClockFileName(name, n.week, day);
        words += std::string(" (") + (place.subdirectory != 0 ? std::string(1, place.subdirectory) + "/" : "") +
                 name + ")";
        if (reason == sarvaneClockFileRejected) {
            const std::string wrong = wrongKindText((std::filesystem::path(place.directory) / name).string());
            if (!wrong.empty())
                words += "; " + wrong;
        }
    }
    if (reason == sarvaneClockNoFile) {
        words += convertAdvice(dir, system, -1, productDaysAt(t), "RINEX clock file");
    }
    if (reason == sarvaneClockMissingSample) {
        const std::string run = runs.around(place.directory, system, number, t);
        if (!run.empty())
            words += "; " + run;
    }
    return words;
}

void applyPreciseClocks(SarvaneClock& clocks, ClockSourceChoice choice, const std::string& dir,
                        const std::vector<OrbitQuery>& queries, std::vector<OrbitAnswer>& answers)
{
    std::map<char, bool> precise;       // by system, looked at once
    std::map<char, SystemPlace> places; // of the systems with a refusal
    MissingSampleRuns runs;
    for (std::size_t i = 0; i < queries.size() && i < answers.size(); ++i) {
        const OrbitQuery& q = queries[i];
        OrbitAnswer& a = answers[i];
        if (q.geometry || a.status == AnswerStatus::error)
            continue;
        const char system = q.satellite.system;
        const auto known = precise.find(system);
        // The assignment yields the value it stores, so each system's directory is examined at
        // most once per call.
        if (!(known != precise.end() ? known->second
                                     : (precise[system] = usesPreciseClock(choice, dir, system))))
            continue;
        double offset = 0;
        const bool given = clocks.clock(system, q.satellite.number, q.t, offset) == 1;
        // Without an orbit, a refused clock leaves no trace, and the reason stays that of the
        // orbit.
        if (!a.available()) {
            a.clockOnly = given;
            if (given) {
                a.clock = offset;
                a.clockSource = preciseClockSource;
            }
            continue;
        }
        a.clockSource = preciseClockSource;
        // In an available answer, reason and note concern the clock alone, so a served value
        // clears those of a withheld SP3 clock.
        if (given) {
            a.clock = offset;
            a.clockWithheld = false;
            a.reason.clear();
            a.note.clear();
        } else {
            // NaN keeps the SP3 value from standing under the precise label.
            a.clock = std::numeric_limits<double>::quiet_NaN();
            a.clockWithheld = true;
            // reason() belongs to the clock call above, so it is read before the next query asks.
            a.reason = preciseClockCode(clocks.reason());
            auto place = places.find(system);
            if (place == places.end())
                place = places.emplace(system, placeOfSystem(dir, system)).first;
            a.note = preciseClockWords(clocks.reason(), dir, place->second, system, q.satellite.number, q.t, runs);
        }
    }
}
