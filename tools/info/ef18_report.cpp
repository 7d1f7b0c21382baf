#include "ef18_report.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>

#include "ef18_family.h"
#include "ef18_read.h"
#include "ef18_slot.h"
#include "ef18_time.h"
#include "file_kind.h"
#include "file_open.h"
#include "gps_time.h"
#include "satellite_id.h"
#include "sp3_file.h"
#include "status_text.h"
#include "system_record.h"

namespace {

template <std::size_t N> std::string label(const char (&field)[N])
{
    std::string s = "\"";
    for (const char c : field)
        s += (c >= 0x20 && c < 0x7f) ? c : '.';
    return s + "\"";
}

// The shortest text that reads back as the same double.
std::string number(double value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// A time given as week and seconds of that week, as the library forms it,
// also as a date; the date only where the seconds are a sane number.
std::string epochText(unsigned week, double seconds)
{
    std::string s = "GPS week " + std::to_string(week) + ", " + number(seconds) + " s";
    if (std::isfinite(seconds) && std::fabs(seconds) < 1e10) {
        const auto ticks = static_cast<GpsTicks>(std::llround(seconds * ticksPerSecond));
        s += " = " + formatCalendar(calendarFromGpsTicks(week * ticksPerWeek + ticks));
    }
    return s;
}

struct Flags {
    std::size_t position = 0;
    std::size_t clock = 0;
};

struct SampleCount {
    std::uintmax_t announced = 0; // by the header
    std::size_t read = 0;
    Flags total;
    std::map<int, Flags> byPrn;
};

SampleCount countSamples(Ef18Stream& stream, const Ef18Header& h, const Ef18Family& family)
{
    SampleCount c;
    c.announced = std::uintmax_t{h.satCount} * h.epochCount;
    Ef18Sample s{};
    for (std::uint32_t j = 0; j < h.epochCount; ++j)
        for (unsigned i = 0; i < h.satCount; ++i) {
            if (readSample(s, stream, family.encoding) == 0)
                return c;
            ++c.read;
            const int prn = i < ef18PrnListSize ? h.prnList[i] : 0;
            if (s.posFlag != 0) {
                ++c.total.position;
                ++c.byPrn[prn].position;
            }
            if (s.clockFlag != 0) {
                ++c.total.clock;
                ++c.byPrn[prn].clock;
            }
        }
    return c;
}

std::string satelliteName(char system, int prn)
{
    return prn >= 1 && prn <= sp3MaxPrn ? SatelliteId{system, prn}.text() : "PRN " + std::to_string(prn);
}

// The system the file's directory records: its satellites are numbers of
// that system.
char printSystem(std::ostream& out, const std::string& path)
{
    std::string dir = std::filesystem::path(path).parent_path().string();
    if (dir.empty())
        dir = ".";
    const DirectorySystem d = directorySystem(dir);
    out << "system:       ";
    if (!d.fault.empty())
        out << "unknown, " << d.fault << "; numbers shown as GPS\n";
    else if (d.recorded)
        out << gnssSystemName(d.system) << " (" << d.system << "), recorded in "
            << (std::filesystem::path(dir) / systemRecordName).string() << "\n";
    else
        out << "GPS (G): " << dir << " has no " << systemRecordName << " record\n";
    return d.system;
}

void printHeader(std::ostream& out, const Ef18Header& h)
{
    out << "header:\n"
        << "  gpsWeek        " << h.gpsWeek << "\n"
        << "  weekSeconds    " << number(h.weekSeconds) << "\n"
        << "  epochInterval  " << number(h.epochInterval) << " s\n"
        << "  epochCount     " << h.epochCount << "\n"
        << "  satCount       " << unsigned{h.satCount} << "\n"
        << "  prnList       ";
    for (unsigned i = 0; i < h.satCount && i < ef18PrnListSize; ++i)
        out << ' ' << unsigned{h.prnList[i]};
    char second[32];
    if (h.startSecond >= 0.0 && h.startSecond < 10.0)
        std::snprintf(second, sizeof second, "0%.10g", h.startSecond);
    else
        std::snprintf(second, sizeof second, "%.10g", h.startSecond);
    char start[160];
    std::snprintf(start, sizeof start, "%04d-%02d-%02d %02d:%02d:%s, MJD %d, day fraction %s", h.startYear,
                  h.startMonth, h.startDay, h.startHour, h.startMinute, second, h.startMjd,
                  number(h.startDayFraction).c_str());
    out << "\n  start          " << start << "\n"
        << "  labels         data " << label(h.dataUsed) << ", coordinates " << label(h.coordSystem)
        << ", orbit " << label(h.orbitLabel) << ", agency " << label(h.agency) << "\n";
}

// What makes the header no EF18 header, in words; empty when its fields
// that the library uses are plausible.
std::string implausibleHeader(const Ef18Header& h)
{
    if (h.satCount < 1 || h.satCount > ef18PrnListSize)
        return "satellite count " + std::to_string(unsigned{h.satCount}) + ", not 1 to " +
               std::to_string(ef18PrnListSize);
    if (h.epochCount < 1)
        return "no epochs";
    if (!(h.epochInterval > 0.0 && h.epochInterval <= 604800.0))
        return "epoch interval " + number(h.epochInterval) + " s, not above 0 and at most a week";
    if (!(h.weekSeconds >= 0.0 && h.weekSeconds < 604800.0))
        return "first epoch at " + number(h.weekSeconds) + " s, not within its week";
    bool seen[ef18MaxPrn + 1] = {};
    for (unsigned i = 0; i < h.satCount; ++i) {
        const unsigned prn = h.prnList[i];
        if (prn < 1 || prn > ef18MaxPrn)
            return "PRN " + std::to_string(prn) + " in the satellite list, not 1 to " +
                   std::to_string(ef18MaxPrn);
        if (seen[prn])
            return "PRN " + std::to_string(prn) + " twice in the satellite list";
        seen[prn] = true;
    }
    return {};
}

// The library's key of the file's name; none when the name is not one the
// library forms for the family.
std::optional<Ef18Key> printName(std::ostream& out, const std::string& path, const Ef18Family& family)
{
    const std::string fileName = std::filesystem::path(path).filename().string();
    out << "name:         ";
    Ef18Key key;
    if (!parseEf18FileName(fileName, family.orbitType, key)) {
        out << "not a name the library looks for (" << family.namePattern
            << "); loaded below without the week test\n";
        return std::nullopt;
    }
    out << "the library's name of week " << key.week;
    if (family.span != Ef18Span::week)
        out << ", day " << key.day;
    if (family.span == Ef18Span::halfDay)
        out << ", hour " << key.hour;
    out << "\n";
    return key;
}

// The file opened for reading; null, said in the loader's line, when it
// cannot be.
std::FILE* openOrSay(std::ostream& out, const std::string& path)
{
    std::FILE* file = openRegularFile(path.c_str());
    if (file == nullptr)
        out << "loader:       cannot open the file\n";
    return file;
}

// The size, with the size of a complete file of the header's counts.
void printSize(std::ostream& out, std::uintmax_t size, const Ef18Header& h, const Ef18Family& family)
{
    const std::uintmax_t headerBytes = ef18HeaderBytes(family.encoding);
    const std::uintmax_t recordBytes = ef18RecordBytes(family.encoding);
    out << "size:         " << size << " bytes; complete: " << headerBytes << " + " << unsigned{h.satCount}
        << " x " << h.epochCount << " x " << recordBytes << " = "
        << headerBytes + std::uintmax_t{h.satCount} * h.epochCount * recordBytes << "\n";
}

void printSatellitesAndEpochs(std::ostream& out, const Ef18Header& h, char system)
{
    out << "satellites:   " << unsigned{h.satCount} << ":";
    for (unsigned i = 0; i < h.satCount && i < ef18PrnListSize; ++i)
        out << ' ' << satelliteName(system, h.prnList[i]);
    out << "\nepochs:       " << h.epochCount << " of " << number(h.epochInterval) << " s\n";
    if (h.epochCount > 0) {
        out << "first epoch:  " << epochText(h.gpsWeek, h.weekSeconds) << "\n"
            << "last epoch:   " << epochText(h.gpsWeek, lastEpochSeconds(h)) << "\n";
    }
}

void printFlagged(std::ostream& out, const SampleCount& c, char system)
{
    out << "flagged:      " << c.total.position << " position, " << c.total.clock << " clock, of " << c.read
        << " samples";
    if (c.read != c.announced)
        out << " read (" << c.announced << " announced)";
    out << "\n";
    for (const auto& [prn, f] : c.byPrn)
        out << "              " << satelliteName(system, prn) << ": " << f.position << " position, " << f.clock
            << " clock\n";
}

// Why the loader refuses a file whose header and samples were read, in
// words; empty when nothing is found. `key` is that of the file's name.
std::string contentFault(const Ef18Header& h, const SampleCount& c, const Ef18Family& family,
                         const std::optional<Ef18Key>& key)
{
    const std::string implausible = implausibleHeader(h);
    if (!implausible.empty())
        return "not EF18: the header is not plausible (" + implausible + ")";
    if (c.read != c.announced)
        return "cut after " + std::to_string(c.read) + " of " + std::to_string(c.announced) + " samples";
    if (key && !ef18WeekAccepted(family, h.gpsWeek, key->week))
        return "the header's week " + std::to_string(h.gpsWeek) + " is not the name's week " +
               std::to_string(key->week);
    return {};
}

// Reads the file as one of the family and prints what it holds: its size,
// header, satellites, epochs and flagged samples. Returns why the loader
// refuses it, in words; empty when nothing is found.
std::string printContents(std::ostream& out, std::FILE* file, std::uintmax_t size, const Ef18Family& family,
                          char system, const std::optional<Ef18Key>& key)
{
    Ef18Stream stream(file);
    Ef18Header h{};
    const bool headerRead = readEf18Header(h, stream, family.encoding) == 1;
    if (size == 0) {
        out << "size:         0 bytes\n";
        return "empty";
    }
    const std::uintmax_t headerBytes = ef18HeaderBytes(family.encoding);
    if (!headerRead || size < headerBytes) {
        out << "size:         " << size << " bytes, too short for the header\n";
        return "not EF18: " + std::to_string(size) + " bytes, too short for the " +
               std::to_string(headerBytes) + "-byte header";
    }
    printSize(out, size, h, family);
    printHeader(out, h);
    printSatellitesAndEpochs(out, h, system);
    const SampleCount c = countSamples(stream, h, family);
    printFlagged(out, c, system);
    return contentFault(h, c, family, key);
}

// Whether the library's loader accepts the file, asked for the week of its
// name (any week without one), with its status; the exit status.
int printLoaderVerdict(std::ostream& out, const std::string& path, const Ef18Family& family, std::uint16_t week)
{
    std::FILE* file = openOrSay(out, path);
    if (file == nullptr)
        return 1;
    Ef18Slot slot;
    slot.setSlotType(family.orbitType);
    ErrorStatus status;
    status.clear();
    const int loaded = slot.load(file, path.c_str(), week, status);
    out << "loader:       " << (loaded == 1 ? "accepts" : "rejects") << " the file (status " << status.code
        << ": " << formatStatusMessage(status) << ")\n";
    return loaded == 1 ? 0 : 1;
}

} // namespace

int reportEf18File(std::ostream& out, const std::string& path, int orbitType)
{
    const Ef18Family& family = ef18Family(orbitType);
    out << "file:         " << path << "\n"
        << "orbit type:   " << orbitType << " (" << family.description << ")\n";
    const char system = printSystem(out, path);
    const std::optional<Ef18Key> key = printName(out, path, family);

    // Only a regular file is opened: opening a FIFO would wait for a writer.
    const std::string kind = nonRegularFileKind(path);
    if (!kind.empty()) {
        out << "fault:        not a regular file (" << kind << ")\n"
            << "loader:       not run\n";
        return 1;
    }
    std::FILE* file = openOrSay(out, path);
    if (file == nullptr)
        return 1;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    const std::string fault = printContents(out, file, size, family, system, key);
    std::fclose(file);
    if (!fault.empty())
        out << "fault:        " << fault << "\n";
    return printLoaderVerdict(out, path, family, key ? key->week : ef18AnyWeek);
}
