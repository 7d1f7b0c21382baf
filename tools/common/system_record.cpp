/*
 * Puts the results of readDirectoryRecord and placeSystem into the tools' terms: strings, message
 * texts and exceptions. Running out of memory becomes std::bad_alloc, while a record that cannot
 * be used becomes text in the result, so a caller must look at that text before using the
 * directory. Only placeForWriting turns a refusal into a ToolError.
 */
#include "system_record.h"

#include <filesystem>
#include <new>

#include "file_kind.h"
#include "satellite_id.h"
#include "tool_error.h"

namespace {

std::string recordPath(const std::string& dir)
{
    return (std::filesystem::path(dir) / systemRecordName).string();
}

// A record that is no regular file (a FIFO, a loop of links) is named for
// what it is; one that reads as no record, for what it should hold.
std::string faultText(const std::string& dir)
{
    const std::string wrong = wrongKindText(recordPath(dir));
    if (!wrong.empty())
        return wrong;
    // The example is built by the function that makes real records, so the two agree; its newline
    // is dropped to keep the message on one line: "E Galileo".
    std::string example = systemRecordText('E');
    example.pop_back();
    return recordPath(dir) + ": not a system record (one line: a system letter and its name, such as \"" +
           example + "\")";
}

// Ends without a full stop because placeOfSystem appends ", not Galileo files" or the like.
std::string holdsText(const std::string& dir, const DirectoryRecord& d)
{
    return dir + " holds " + gnssSystemName(d.system) + " files (" +
           (d.recorded ? "its " + std::string(systemRecordName) + " records " + gnssSystemName(d.system)
                       : "orbit or clock files without a " + std::string(systemRecordName) +
                             " record, which are GPS files") +
           ")";
}

} // namespace

std::string systemRecordText(char system)
{
    return std::string(1, system) + " " + gnssSystemName(system) + "\n";
}

DirectorySystem directorySystem(const std::string& dir)
{
    const DirectoryRecord r = readDirectoryRecord(dir.c_str(), PathStyle::native);
    if (r.noMemory)
        throw std::bad_alloc();
    DirectorySystem d;
    d.recorded = r.recorded;
    d.system = r.system;
    if (!r.readable)
        d.fault = faultText(dir);
    return d;
}

SystemPlace placeOfSystem(const std::string& root, char system)
{
    const SystemPlaceRule rule = placeSystem(root.c_str(), system, PathStyle::native);
    if (rule.refusal == PlaceRefusal::noMemory)
        throw std::bad_alloc();
    SystemPlace place{rule.subdirectory != 0 ? systemDirectory(root, rule.subdirectory) : root,
                      {},
                      rule.subdirectory};
    // With a subdirectory in play, either directory's record can be the one refusing, and the
    // message has to name that one.
    const std::string& refusing = rule.refusedBySubdirectory ? place.directory : root;
    if (rule.refusal == PlaceRefusal::unreadableRecord)
        place.refusal = faultText(refusing);
    else if (rule.refusal == PlaceRefusal::otherSystem)
        place.refusal = holdsText(refusing, rule.refusing) + ", not " + gnssSystemName(system) + " files";
    return place;
}

std::string placeForWriting(const std::string& root, char system)
{
    const SystemPlace place = placeOfSystem(root, system);
    if (!place.refusal.empty())
        throw ToolError(place.refusal + "; " + gnssSystemName(system) + " files are not written there");
    return place.directory;
}

std::string newSystemRecordText(const std::string& dir, char system)
{
    // GPS is tested first, so its directory is not read at all.
    return system == gpsSystemLetter || directorySystem(dir).recorded ? std::string()
                                                                      : systemRecordText(system);
}
