#include "precise_clock.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

#include "clock_file.h"
#include "ef18_time.h"
#include "satellite_id.h"
#include "system_engines.h"
#include "system_record.h"

const char preciseClockSource[] = "precise";
const char sp3ClockSource[] = "sp3";

namespace {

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
};
static_assert(sizeof codes / sizeof codes[0] == sarvaneClockWrongDirectory + 1, "one code per reason");

} // namespace

bool parseClockSource(const std::string& text, ClockSourceChoice& choice)
{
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
    return choice == ClockSourceChoice::precise ||
           (choice == ClockSourceChoice::automatic && holdsClockFiles(dir, system));
}

const char* preciseClockCode(int reason)
{
    return reason > 0 && reason <= sarvaneClockWrongDirectory ? codes[reason] : "clock-unknown";
}

std::vector<std::string> preciseClockCodes() { return std::vector<std::string>(codes + 1, std::end(codes)); }

std::string preciseClockWords(int reason, const SystemPlace& place, char system, const Gps_Time& t)
{
    if (reason == sarvaneClockWrongDirectory && !place.refusal.empty())
        return unservedSystemRefusal(place.refusal, system);
    std::string words = sarvane_clock_reason_text(reason);
    Gps_Time n;
    int day = 0;
    if (reason != sarvaneClockBadTime && normalizeWeekTime(t, n, day)) {
        char name[clockFileNameCapacity];
        formatClockFileName(name, n.week, day);
        words += std::string(" (") + (place.subdirectory != 0 ? std::string(1, place.subdirectory) + "/" : "") +
                 name + ")";
    }
    return words;
}

void applyPreciseClocks(SarvaneClock& clocks, ClockSourceChoice choice, const std::string& dir,
                        const std::vector<OrbitQuery>& queries, std::vector<OrbitAnswer>& answers)
{
    std::map<char, bool> precise;       // by system, looked at once
    std::map<char, SystemPlace> places; // of the systems with a refusal
    for (std::size_t i = 0; i < queries.size() && i < answers.size(); ++i) {
        const OrbitQuery& q = queries[i];
        OrbitAnswer& a = answers[i];
        if (q.geometry || a.status == AnswerStatus::error)
            continue;
        const char system = q.satellite.system;
        const auto known = precise.find(system);
        if (!(known != precise.end() ? known->second
                                     : (precise[system] = usesPreciseClock(choice, dir, system))))
            continue;
        double offset = 0;
        const bool given = clocks.clock(system, q.satellite.number, q.t, offset) == 1;
        if (!a.available()) {
            a.clockOnly = given;
            if (given) {
                a.clock = offset;
                a.clockSource = preciseClockSource;
            }
            continue;
        }
        a.clockSource = preciseClockSource;
        if (given) {
            a.clock = offset;
            a.clockWithheld = false;
            a.reason.clear();
            a.note.clear();
        } else {
            a.clock = std::numeric_limits<double>::quiet_NaN();
            a.clockWithheld = true;
            a.reason = preciseClockCode(clocks.reason());
            auto place = places.find(system);
            if (place == places.end())
                place = places.emplace(system, placeOfSystem(dir, system)).first;
            a.note = preciseClockWords(clocks.reason(), place->second, system, q.t);
        }
    }
}
