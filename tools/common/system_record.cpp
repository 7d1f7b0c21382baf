/*
 * Decides which directory serves a satellite system's orbit files and whether it may.
 * directorySystem turns the one-line record beside the files into a system or a fault.
 * placeOfSystem applies it first to the root and then, where the root is not taken by another
 * system, to the system's own subdirectory. Refusals travel back as text for the caller to report.
 */
#include "system_record.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "ef18_family.h"
#include "satellite_id.h"

namespace fs = std::filesystem;

const char systemRecordName[] = ".sarvane-system";

namespace {

constexpr std::streamsize recordLimit = 256; // a record is one short line

std::string recordPath(const std::string& dir) { return (fs::path(dir) / systemRecordName).string(); }

bool holdsEf18Files(const std::string& dir)
{
    // With the error_code form, a directory that is missing or cannot be opened gives an empty
    // range, so the answer is false and not an exception.
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (ef18OrbitTypeOfName(name) != -1)
            return true;
    }
    return false;
}

std::string holdsText(const std::string& dir, const DirectorySystem& d)
{
    return dir + " holds " + gnssSystemName(d.system) + " orbits (" +
           (d.recorded
                ? "its " + std::string(systemRecordName) + " records " + gnssSystemName(d.system)
                : "EF18 files without a " + std::string(systemRecordName) + " record, which are GPS files") +
           ")";
}

} // namespace

std::string systemRecordText(char system)
{
    return std::string(1, system) + " " + gnssSystemName(system) + "\n";
}

DirectorySystem directorySystem(const std::string& dir)
{
    DirectorySystem d;
    std::error_code ec;
    const std::string path = recordPath(dir);
    if (!fs::exists(path, ec))
        return d;
    d.recorded = true;
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(recordLimit), '\0');
    in.read(&text[0], recordLimit);
    // A record shorter than the limit sets eof and fail on the stream, which is the normal case.
    // gcount gives the bytes that came, and only bad() counts as a read failure below.
    text.resize(static_cast<std::size_t>(in.gcount()));
    const std::string line = text.substr(0, text.find('\n'));
    const GnssSystem* system = line.empty() ? nullptr : gnssSystemOf(line[0]);
    // The letter decides: "E" and "E Galileo" both pass, while "EGalileo" has no space after its
    // letter and becomes a fault.
    if (!in.bad() && system != nullptr && (line.size() == 1 || line[1] == ' ')) {
        d.system = system->letter;
        return d;
    }
    std::string example = systemRecordText('E');
    example.pop_back();
    d.fault =
        path + ": not a system record (one line: a system letter and its name, such as \"" + example + "\")";
    return d;
}

SystemPlace placeOfSystem(const std::string& root, char system)
{
    const DirectorySystem top = directorySystem(root);
    if (!top.fault.empty())
        return {root, top.fault};
    // A root recorded as E serves E from the root itself; a request for G there gets a refusal.
    if (top.system != gpsSystemLetter)
        return {root, top.system == system
                          ? std::string()
                          : holdsText(root, top) + ", not " + gnssSystemName(system) + " orbits"};
    SystemPlace place{systemDirectory(root, system), {}};
    if (system == gpsSystemLetter)
        return place;
    // A record in the subdirectory must name this system. Without one, EF18 files there count as
    // GPS and refuse it, while an empty or absent directory passes.
    const DirectorySystem own = directorySystem(place.directory);
    if (!own.fault.empty())
        place.refusal = own.fault;
    else if (own.recorded ? own.system != system : holdsEf18Files(place.directory))
        place.refusal = holdsText(place.directory, own) + ", not " + gnssSystemName(system) + " orbits";
    return place;
}
