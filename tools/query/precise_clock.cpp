#include "precise_clock.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

#include "clock_file.h"
#include "convert_advice.h"
#include "ef18_time.h"
#include "satellite_id.h"
#include "week_seconds.h"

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
};
static_assert(sizeof codes / sizeof codes[0] == sarvaneClockBadArguments + 1, "one code per reason");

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
    for (const auto& entry : std::filesystem::directory_iterator(systemDirectory(dir, system), ec)) {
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
    return reason > 0 && reason <= sarvaneClockBadArguments ? codes[reason] : "clock-unknown";
}

std::vector<std::string> preciseClockCodes() { return std::vector<std::string>(codes + 1, std::end(codes)); }

std::string preciseClockWords(int reason, const std::string& dir, char system, const Gps_Time& t)
{
    std::string words = sarvane_clock_reason_text(reason);
    Gps_Time n;
    int day = 0;
    if (reason != sarvaneClockBadTime && normalizeWeekTime(t, n, day)) {
        char name[clockFileNameCapacity];
        formatClockFileName(name, n.week, day);
        words += std::string(" (") + (systemHasSubdirectory(system) ? std::string(1, system) + "/" : "") +
                 name + ")";
    }
    if (reason == sarvaneClockNoFile) {
        const double at = secondsBetweenWeeks(t.week, 0) + t.seconds;
        words += convertAdvice(dir, system, -1, productDays({{at, at}}), "RINEX clock file");
    }
    return words;
}

void applyPreciseClocks(SarvaneClock& clocks, ClockSourceChoice choice, const std::string& dir,
                        const std::vector<OrbitQuery>& queries, std::vector<OrbitAnswer>& answers)
{
    std::map<char, bool> precise; // by system, looked at once
    for (std::size_t i = 0; i < queries.size() && i < answers.size(); ++i) {
        const OrbitQuery& q = queries[i];
        OrbitAnswer& a = answers[i];
        if (q.geometry || !a.available())
            continue;
        const char system = q.satellite.system;
        const auto known = precise.find(system);
        if (!(known != precise.end() ? known->second
                                     : (precise[system] = usesPreciseClock(choice, dir, system))))
            continue;
        a.clockSource = preciseClockSource;
        double offset = 0;
        if (clocks.clock(system, q.satellite.number, q.t, offset) == 1) {
            a.clock = offset;
            a.clockWithheld = false;
            a.reason.clear();
            a.note.clear();
        } else {
            a.clock = std::numeric_limits<double>::quiet_NaN();
            a.clockWithheld = true;
            a.reason = preciseClockCode(clocks.reason());
            a.note = preciseClockWords(clocks.reason(), dir, system, q.t);
        }
    }
}
