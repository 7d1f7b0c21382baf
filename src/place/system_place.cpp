/*
 * Decides whether a system's files belong in an orbit directory itself or in its one-letter
 * subdirectory, and refuses when what lies there belongs to another system. placeSystem reads
 * root's record first and goes on to the subdirectory only when root counts as GPS and the system
 * has one. The files of that subdirectory are examined only when it has no record. Nothing is kept
 * between calls, so each answer reflects the disk as it was read then.
 */
#include "system_place.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "clock_file.h"
#include "directory_list.h"
#include "ef18_family.h"
#include "file_open.h"
#include "system_directory.h"

const char systemRecordName[] = ".sarvane-system";

namespace {

constexpr std::size_t recordLimit = 256; // a record is one short line

// unique_ptr calls its deleter only for a non-null pointer, so a failed open never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

char separatorOf(PathStyle style) { return style == PathStyle::backslash ? '\\' : '/'; }

// dir, a separator unless dir ends in one, and name; null without memory.
std::unique_ptr<char[]> joinPath(const char* dir, const char* name, PathStyle style)
{
    const std::size_t d = std::strlen(dir), n = std::strlen(name);
    // The 2 extra bytes are for a possible separator and the terminating NUL.
    std::unique_ptr<char[]> path(new (std::nothrow) char[d + n + 2]);
    if (!path)
        return path;
    std::memcpy(path.get(), dir, d);
    std::size_t at = d;
    // An empty dir gets no separator, which would turn the name into a path from the root. A final
    // '/' counts in both styles: "orbits" and "orbits/" with "E" both give "orbits/E" in native
    // style.
    if (at > 0 && dir[at - 1] != separatorOf(style) && dir[at - 1] != '/')
        path[at++] = separatorOf(style);
    std::memcpy(path.get() + at, name, n + 1);
    return path;
}

struct Listing {
    const char* dir;
    PathStyle style;
};

// A regular file opened for reading, the path taken as `style` says.
std::FILE* openIn(const char* path, PathStyle style)
{
    return style == PathStyle::backslash ? openForReading(path) : openRegularFile(path);
}

// Whether the clock file's header names GPS; a file that is no clock file
// names no system.
bool clockFileOfGps(const char* path, PathStyle style)
{
    const std::unique_ptr<std::FILE, FileCloser> in(openIn(path, style));
    // One byte longer than the magic, as the system letter follows it directly; a file too short
    // to hold both fails the count below.
    unsigned char head[sizeof clockFileMagic + 1];
    return in && std::fread(head, 1, sizeof head, in.get()) == sizeof head &&
           std::memcmp(head, clockFileMagic, sizeof clockFileMagic) == 0 &&
           head[sizeof clockFileMagic] == gpsLetter;
}

bool isGpsFile(const char* name, void* context)
{
    // An EF18 name settles the matter without opening the file, while a clock file's name only
    // leads to a look at its header.
    if (ef18OrbitTypeOfName(name) != -1)
        return true;
    int week = 0, day = 0;
    if (!parseClockFileName(name, week, day))
        return false;
    const Listing& listing = *static_cast<const Listing*>(context);
    const std::unique_ptr<char[]> path = joinPath(listing.dir, name, listing.style);
    return path && clockFileOfGps(path.get(), listing.style);
}

} // namespace

DirectoryRecord readDirectoryRecord(const char* dir, PathStyle style)
{
    DirectoryRecord r;
    const std::unique_ptr<char[]> path = joinPath(dir, systemRecordName, style);
    if (!path) {
        r.readable = false;
        r.noMemory = true;
        return r;
    }
    // Cleared so that an ENOENT left by an earlier call cannot make a failed open look like an
    // absent record.
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> in(openIn(path.get(), style));
    if (!in) {
        // Not there (nor its directory): no record. Anything else there (a
        // directory, a file that cannot be opened) is a record unread.
        r.recorded = errno != ENOENT && errno != ENOTDIR;
        r.readable = !r.recorded;
        return r;
    }
    r.recorded = true;
    char text[recordLimit];
    const std::size_t got = std::fread(text, 1, sizeof text, in.get());
    const GnssSystem* system = got > 0 ? findGnssSystem(text[0]) : nullptr;
    // Only the first two bytes are judged: "E" and "E Galileo" both give E, "EG" is refused, and
    // an empty file has no letter to look up.
    r.readable = !std::ferror(in.get()) && system != nullptr && (got == 1 || text[1] == ' ' || text[1] == '\n');
    if (r.readable)
        r.system = system->letter;
    return r;
}

bool holdsGpsFiles(const char* dir, PathStyle style)
{
    Listing listing{dir, style};
    return directoryHoldsName(dir, style == PathStyle::backslash, &isGpsFile, &listing);
}

SystemPlaceRule placeSystem(const char* root, char system, PathStyle style)
{
    SystemPlaceRule place;
    const DirectoryRecord top = readDirectoryRecord(root, style);
    // Tested before readable, which is false in this case too and would report a bad record
    // instead.
    if (top.noMemory) {
        place.refusal = PlaceRefusal::noMemory;
        return place;
    }
    if (!top.readable) {
        place.refusal = PlaceRefusal::unreadableRecord;
        place.refusing = top;
        return place;
    }
    // A root with another system's record serves that system alone: one recording E takes E with
    // subdirectory 0 and refuses even GPS.
    if (top.system != gpsLetter) {
        if (top.system != system) {
            place.refusal = PlaceRefusal::otherSystem;
            place.refusing = top;
        }
        return place;
    }
    if (!systemHasSubdirectory(system))
        return place;
    place.subdirectory = system;
    const char name[2] = {system, '\0'};
    const std::unique_ptr<char[]> own = joinPath(root, name, style);
    if (!own) {
        place.refusal = PlaceRefusal::noMemory;
        return place;
    }
    const DirectoryRecord below = readDirectoryRecord(own.get(), style);
    if (below.noMemory) {
        place.refusal = PlaceRefusal::noMemory;
        return place;
    }
    // A record must name the very system asked for. A subdirectory that does not exist reads as
    // unrecorded and holds no GPS files, so it passes.
    if (below.readable && (below.recorded ? below.system == system : !holdsGpsFiles(own.get(), style)))
        return place;
    place.refusal = below.readable ? PlaceRefusal::otherSystem : PlaceRefusal::unreadableRecord;
    place.refusedBySubdirectory = true;
    place.refusing = below;
    return place;
}
