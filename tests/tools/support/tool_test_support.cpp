/*
 * Makes, reads, cuts up and alters SP3 texts for the tests, and runs command lines and lists
 * directories to look at what a tool produced. An SP3 text is handled as a vector of lines without
 * their line ends: readTextLines or sp3Lines supplies it, sp3PartsOf, sp3Of and flagSp3Record
 * reshape it, and writeLines puts it on disk. The column positions used here are fixed by the
 * format and recur in several functions. The line numbers computed by sp3EpochLine and
 * sp3RecordLine depend on the exact layout that sp3Lines writes, so the three must change
 * together.
 */
#include "tool_test_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <zlib.h>
#if !defined(_WIN32)
#  include <sys/wait.h>
#endif

#include "gps_time.h"
#include "satellite_id.h"
#include "temp_dir.h"

std::string testDataPath(const std::string& name) { return std::string(SARVANE_TEST_DATA_DIR) + "/" + name; }

std::vector<std::string> tenDays()
{
    std::vector<std::string> paths;
    // Day of year 97 is April 7 in 2019. The paths are consecutive, so index d + 1 is the day
    // after index d, which bundledDayTo2400 relies on.
    for (int doy = 97; doy <= 106; ++doy) {
        char name[64];
        std::snprintf(name, sizeof name, "WUM0MGXFIN_2019%03d0000_01D_15M_ORB.SP3.gz", doy);
        paths.push_back(testDataPath(name));
    }
    return paths;
}

std::string partialDayPath() { return testDataPath("COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz"); }

Sp3Parts sp3PartsOf(const Lines& lines)
{
    Sp3Parts p;
    for (const std::string& l : lines) {
        // The EOF line and anything after it are dropped; sp3Of adds a new one.
        if (l.rfind("EOF", 0) == 0)
            break;
        // A '*' line opens a new group and is then stored as its first line. Until the first one
        // appears, lines go to the header.
        if (l[0] == '*')
            p.epochs.emplace_back();
        (p.epochs.empty() ? p.header : p.epochs.back()).push_back(l);
    }
    return p;
}

Lines sp3Of(Lines header, const std::vector<Lines>& epochs)
{
    char count[8];
    std::snprintf(count, sizeof count, "%7d", static_cast<int>(epochs.size()));
    // The epoch count fills the seven characters from index 32 of the first line, right-aligned:
    // 289 becomes "    289". The first line must reach that far, or replace throws.
    header[0].replace(32, 7, count);
    for (const Lines& e : epochs)
        header.insert(header.end(), e.begin(), e.end());
    header.push_back("EOF");
    return header;
}

bool sp3Lists(const Lines& header, const std::string& id)
{
    // Identifiers start at index 9, behind the satellite count. The blank in "+ " keeps the "++"
    // accuracy lines out of the search.
    for (const std::string& l : header)
        if (l.rfind("+ ", 0) == 0 && l.find(id, 9) != std::string::npos)
            return true;
    return false;
}

Lines bundledDayTo2400(std::size_t d, const std::function<Lines(Lines)>& trailing)
{
    const std::vector<std::string> days = tenDays();
    // at() makes a day without a successor throw: with d = 9 there is no index 10.
    const Sp3Parts day = sp3PartsOf(readTextLines(days.at(d)));
    Lines next = sp3PartsOf(readTextLines(days.at(d + 1))).epochs.at(0);
    if (trailing)
        next = trailing(next);
    // This runs after `trailing`, so records that the callback adds for unlisted satellites are
    // removed as well. The '*' line is kept because only P lines are tested.
    next.erase(std::remove_if(next.begin(), next.end(),
                              [&](const std::string& l) { return l[0] == 'P' && !sp3Lists(day.header, l.substr(1, 3)); }),
               next.end());
    std::vector<Lines> epochs = day.epochs;
    epochs.push_back(next);
    return sp3Of(day.header, epochs);
}

Lines readTextLines(const std::string& path)
{
    // gzread passes data without a gzip header through unchanged, so one path serves both kinds of
    // file.
    gzFile f = gzopen(path.c_str(), "rb");
    if (f == nullptr)
        throw std::runtime_error("cannot open " + path);
    std::string text;
    char buffer[1 << 16];
    int n = 0;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    gzclose(f);
    Lines lines;
    std::istringstream in(text);
    // A final '\n' does not produce an extra empty line, and a last line without one is still
    // kept.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void writeLines(const std::string& path, const Lines& lines, bool gzip)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    if (!gzip) {
        writeFile(path, std::vector<unsigned char>(text.begin(), text.end()));
        return;
    }
    gzFile f = gzopen(path.c_str(), "wb9");
    // gzwrite returns the number of uncompressed bytes it took, so anything but the full size is a
    // failure.
    if (f == nullptr ||
        gzwrite(f, text.data(), static_cast<unsigned>(text.size())) != static_cast<int>(text.size()))
        throw std::runtime_error("cannot write " + path);
    gzclose(f);
}

std::vector<unsigned char> readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string sp3Fields(double x, double y, double z, double clock)
{
    char text[80];
    // Four fields of 14 characters give the 56 that a P line needs; -20000 becomes "
    // -20000.000000". A number too long for its field would widen it and shift the ones behind it.
    std::snprintf(text, sizeof text, "%14.6f%14.6f%14.6f%14.6f", x, y, z, clock);
    return text;
}

void flagSp3Record(Lines& lines, const std::string& epoch, const std::string& satellite, bool position,
                   bool clock)
{
    // The first line with this prefix wins, so the prefix must be long enough to single out one
    // epoch.
    auto at =
        std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(epoch, 0) == 0; });
    const std::string record = "P" + satellite;
    // The first test guards against stepping past the end when no epoch matched; the increment
    // then skips the epoch line itself. The walk ends at the first line that is not a P line, so a
    // record of a later epoch is never changed.
    while (at != lines.end() && ++at != lines.end() && at->rfind("P", 0) == 0) {
        if (at->rfind(record, 0) != 0)
            continue;
        // X, Y, Z and the clock: 14 characters each after "PG18".
        if (position)
            at->replace(4, 42, sp3Fields(0.0, 0.0, 0.0, 0.0).substr(0, 42));
        // Index 46 is 4 + 3 * 14. Replacing the position keeps the line length, so both flags can
        // be set in one call.
        if (clock)
            at->replace(46, 14, " 999999.999999");
        return;
    }
    throw std::runtime_error("no record of " + satellite + " at " + epoch);
}

namespace {

int satelliteLines(const SyntheticSp3& sp3)
{
    // Rounds up to lines of 17 satellites but never below five: 85 satellites fit in 5 lines, 86
    // need 6.
    return std::max<int>(5, (static_cast<int>(sp3.satellites.size()) + 16) / 17);
}

std::string epochText(long long seconds)
{
    const CalendarTime c = calendarFromGpsTicks(seconds * ticksPerSecond);
    char text[64];
    std::snprintf(text, sizeof text, "%4d %2d %2d %2d %2d %11.8f", c.year, c.month, c.day, c.hour, c.minute,
                  ticksToSeconds(c.secondTicks));
    return text;
}

} // namespace

int sp3EpochLine(const SyntheticSp3& sp3, int epoch)
{
    return 2 + 2 * satelliteLines(sp3) + 10 + 1 + epoch * (1 + static_cast<int>(sp3.satellites.size()));
}

int sp3RecordLine(const SyntheticSp3& sp3, int epoch, int satellite)
{
    return sp3EpochLine(sp3, epoch) + 1 + satellite;
}

Lines sp3Lines(const SyntheticSp3& sp3)
{
    Lines lines;
    char text[128];
    std::snprintf(text, sizeof text, "#%cP%s %7d ORBIT IGb08 FIT  TST", sp3.version,
                  epochText(sp3.start).c_str(), sp3.epochs);
    lines.push_back(text);
    std::snprintf(text, sizeof text, "## %4lld %15.8f %14.8f %5lld %15.13f", sp3.start / 604800,
                  static_cast<double>(sp3.start % 604800), static_cast<double>(sp3.interval),
                  gpsEpochMjd + sp3.start / 86400, 0.0);
    lines.push_back(text);
    const int n = static_cast<int>(sp3.satellites.size());
    for (int l = 0; l < satelliteLines(sp3); ++l) {
        // The comma expression formats the count into text and then yields text. Both prefixes are
        // nine characters long, which puts the first identifier at index 9, where sp3Lists
        // searches.
        std::string line = l == 0 ? (std::snprintf(text, sizeof text, "+  %3d   ", n), text) : "+        ";
        // Unused places are filled with "  0" so that each line has 17 entries.
        for (int k = l * 17; k < l * 17 + 17; ++k)
            line += k < n ? sp3.satellites[static_cast<std::size_t>(k)] : "  0";
        lines.push_back(line);
    }
    // As many lines as the satellite block, which is why sp3EpochLine counts satelliteLines twice.
    for (int l = 0; l < satelliteLines(sp3); ++l) {
        std::string line = "++       ";
        for (int k = l * 17; k < l * 17 + 17; ++k)
            line += k < n ? "  3" : "  0";
        lines.push_back(line);
    }
    lines.push_back("%c G  cc GPS ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc");
    lines.push_back("%c cc cc ccc ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc");
    lines.push_back("%f  1.2500000  1.025000000  0.00000000000  0.000000000000000");
    lines.push_back("%f  0.0000000  0.000000000  0.00000000000  0.000000000000000");
    lines.push_back("%i    0    0    0    0      0      0      0      0         0");
    lines.push_back("%i    0    0    0    0      0      0      0      0         0");
    for (int c = 0; c < 4; ++c)
        lines.push_back("/* synthetic test orbit");
    for (int k = 0; k < sp3.epochs; ++k) {
        // Widened before multiplying, so a long series does not overflow int.
        lines.push_back("*  " + epochText(sp3.start + static_cast<long long>(k) * sp3.interval));
        // Without `value`, satellite 2 at epoch 2 gets 12001, -19999.5 and 15002 km and a clock of
        // 1.75 us.
        for (int s = 0; s < n; ++s)
            lines.push_back("P" + sp3.satellites[static_cast<std::size_t>(s)] +
                            (sp3.value ? sp3.value(k, s)
                                       : sp3Fields(10000.0 + 1000.0 * s + k * 0.5, -20000.0 + k * 0.25,
                                                   15000.0 + s, s - k * 0.125)));
    }
    lines.push_back("EOF");
    return lines;
}

CommandResult runCommand(const std::string& commandLine)
{
    TempDir dir;
    const std::string out = dir.file("out"), err = dir.file("err");
    // The redirections are appended to the text, so in a line that chains several commands they
    // apply to the last one.
    const int status = std::system((commandLine + " >" + out + " 2>" + err).c_str());
    CommandResult r;
#if defined(_WIN32)
    r.exitCode = status;
#else
    // On POSIX, system() returns a wait status that has to be unpacked; -1 stands for a shell that
    // did not exit normally.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    auto slurp = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

std::vector<std::string> directoryNames(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code a missing directory gives an empty range instead of an exception. The
    // order of iteration is unspecified, hence the sort.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> outputNames(const std::string& dir)
{
    std::vector<std::string> names = directoryNames(dir);
    names.erase(std::remove(names.begin(), names.end(), ".sarvane-convert.lock"), names.end());
    // The directories of other systems than GPS are outputs of their own.
    names.erase(
        std::remove_if(names.begin(), names.end(),
                       [&](const std::string& n) {
                           // The length test comes first so that n[0] is the whole name. A plain
                           // file with a one-letter name stays in the list.
                           return n.size() == 1 && gnssSystemOf(n[0]) != nullptr &&
                                  std::filesystem::is_directory(dir + "/" + n);
                       }),
        names.end());
    return names;
}
