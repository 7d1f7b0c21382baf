#include "convert_advice.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "gps_time.h"
#include "week_seconds.h"

namespace {

constexpr std::size_t mostDays = 4;

bool dated(double at, double end) { return at >= 0.0 && at < end; }

// The word as the shell reads it back: bare where it holds only
// characters that the shell takes as they are, else in single quotes.
std::string shellWord(const std::string& word)
{
    const bool bare = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string("/._+-,:=@%").find(c) != std::string::npos;
    });
    if (bare)
        return word;
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::vector<std::string> productDays(const std::vector<std::pair<double, double>>& spans)
{
    // Products are of dates from the GPS epoch to 2999, as the tools read
    // dates; a time beyond them (any finite seconds of week are asked) has
    // none to name.
    static const double end = ticksToSeconds(gpsTicksFromCalendar(CalendarTime{3000, 1, 1, 0, 0, 0}));
    for (const auto& [from, to] : spans)
        if (!dated(from, end) || !dated(to, end))
            return {};
    std::vector<std::string> days;
    for (const auto& [from, to] : spans) {
        const GpsTicks last = static_cast<GpsTicks>(std::llround(std::max(from, to) * ticksPerSecond));
        for (GpsTicks at = static_cast<GpsTicks>(std::llround(std::min(from, to) * ticksPerSecond));
             at <= last && days.size() < mostDays; at = (floorDiv(at, ticksPerDay) + 1) * ticksPerDay) {
            const std::string day = formatIsoTime(calendarFromGpsTicks(at)).substr(0, 10);
            if (std::find(days.begin(), days.end(), day) == days.end())
                days.push_back(day);
        }
    }
    return days;
}

std::vector<std::string> productDaysAt(const Gps_Time& t)
{
    const double at = secondsBetweenWeeks(t.week, 0) + t.seconds;
    return productDays({{at, at}});
}

std::string productPlaceholders(const std::vector<std::string>& days, const std::string& product)
{
    std::string inputs;
    for (const std::string& day : days)
        inputs += (inputs.empty() ? "<" : " <") + product + " of " + day + ">";
    return inputs;
}

std::string convertCommand(const std::string& root, char system, int orbitType, const std::string& inputs)
{
    std::string command = "sarvane-convert --out " + shellWord(root) + " --systems " + std::string(1, system);
    if (orbitType >= 0)
        command += " --type " + std::to_string(orbitType);
    return command + " " + inputs;
}

std::string convertAdvice(const std::string& root, char system, int orbitType,
                          const std::vector<std::string>& days, const std::string& product)
{
    if (days.empty())
        return {};
    return "; convert with " + convertCommand(root, system, orbitType, productPlaceholders(days, product));
}
