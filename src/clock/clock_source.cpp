/*
 * Answers a satellite clock query by linear interpolation between two samples read from daily
 * files. ClockSource::offset checks the satellite and time, then asks slotOf for the day's file;
 * slotOf returns a held slot or refills one through load, which gets the system's place from
 * placeOf and reads with loadClockFile. A query near a day's edge may need the neighbouring day's
 * slot as well, so the first slot is protected while the second is fetched. A slot's state must be
 * ok before its header, columns or values are used.
 */
#include "clock_source.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "ef18_time.h"
#include "file_open.h"
#include "little_endian.h"
#include "system_place.h"

namespace {

constexpr std::size_t maxHeaderBytes = clockFixedHeaderBytes + clockMaxSatellites + 7;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Used for states other than ok. For a neighbouring day, offset handles missing itself as outside
// the span, so the missing case here concerns the day of the query.
SarvaneClockReason reasonOf(ClockLoad state)
{
    switch (state) {
    case ClockLoad::missing:
        return sarvaneClockNoFile;
    case ClockLoad::rejected:
        return sarvaneClockFileRejected;
    case ClockLoad::noMemory:
        return sarvaneClockNoMemory;
    case ClockLoad::wrongDirectory:
        return sarvaneClockWrongDirectory;
    default:
        return sarvaneClockAnswered;
    }
}

// The day after (step +1) or before (-1) week/day, the week wrapping as a
// 16-bit number.
void stepDay(std::uint16_t& week, int& day, int step)
{
    // Wraps once, so step must be +1 or -1: week 0, day 0 stepped by -1 gives week 65535, day 6.
    day += step;
    if (day > 6) {
        day = 0;
        week = static_cast<std::uint16_t>(week + 1);
    } else if (day < 0) {
        day = 6;
        week = static_cast<std::uint16_t>(week - 1);
    }
}

} // namespace

ClockLoad loadClockFile(const char* path, int week, int day, HeldClockFile& file, ClockFileFault& fault)
{
    fault = ClockFileFault::none;
    // Cleared so that a value left by an earlier call is not taken for the cause of a failed open.
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> in(openForReading(path));
    if (!in) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)
            return ClockLoad::missing;
        fault = ClockFileFault::notOpened;
        return ClockLoad::rejected;
    }
    std::uint64_t size = 0;
    unsigned char head[maxHeaderBytes];
    if (!streamSize(in.get(), size))
        return ClockLoad::missing;
    // A file shorter than the buffer is no error here: the decoder is given the count really read
    // along with the file size.
    const std::size_t got = std::fread(head, 1, sizeof head, in.get());
    ClockFileHeader h;
    fault = decodeClockHeader(head, got, size, h);
    // The week is compared in 16 bits, so a week argument of 67536 matches a header holding 2000.
    if (fault == ClockFileFault::none && (h.week != static_cast<std::uint16_t>(week) || clockFileDay(h) != day))
        fault = ClockFileFault::badEpochs;
    if (fault != ClockFileFault::none)
        return ClockLoad::rejected;
    const std::size_t count = static_cast<std::size_t>(h.satellites) * h.epochs;
    try {
        file.values.resize(count);
    } catch (const std::bad_alloc&) {
        // Assigning a new vector gives up the storage that a slot's earlier file may have left;
        // clear() would keep the capacity.
        file.values = std::vector<double>();
        return ClockLoad::noMemory;
    }
    // The header read takes up to maxHeaderBytes and may have run into the samples, so the
    // position is set back to their start.
    if (std::fseek(in.get(), static_cast<long>(clockHeaderBytes(h.satellites)), SEEK_SET) != 0)
        return ClockLoad::missing;
    // On a little-endian host the stored bytes already are the doubles in memory, so one read
    // fills the whole array; otherwise each value is decoded on its own.
    if constexpr (little_endian::hostIsLittleEndian) {
        if (std::fread(file.values.data(), 8, count, in.get()) != count) {
            fault = ClockFileFault::badSize;
            return ClockLoad::rejected;
        }
    } else {
        unsigned char bytes[8];
        for (double& v : file.values) {
            if (std::fread(bytes, 1, 8, in.get()) != 8) {
                fault = ClockFileFault::badSize;
                return ClockLoad::rejected;
            }
            v = little_endian::decode<double>(bytes);
        }
    }
    // Set only once all values are read. After a failure the header and columns may still describe
    // the slot's previous file.
    file.header = h;
    file.firstSeconds = static_cast<double>(h.firstTicks) / clockTicksPerSecond;
    file.intervalSeconds = static_cast<double>(h.intervalTicks) / clockTicksPerSecond;
    // The slot may have held another file, whose satellites would otherwise keep their columns.
    // Numbers {3, 7} then give column[3] = 0, column[7] = 1 and -1 elsewhere.
    for (std::int8_t& c : file.column)
        c = -1;
    for (std::uint32_t i = 0; i < h.satellites; ++i)
        file.column[h.numbers[i]] = static_cast<std::int8_t>(i);
    return ClockLoad::ok;
}

void ClockSource::setDirectory(const char* directory)
{
    // With a null directory no load is tried and slots stay missing, so a valid query ends in
    // sarvaneClockNoFile.
    hasDirectory = directory != nullptr;
    directoryRefused = hasDirectory && directoryTooLong(directory);
    root.setDirectory(directory != nullptr ? directory : "");
    dir.setDirectory(root.path());
    for (Slot& s : slots) {
        s.used = false;
        s.file.values = std::vector<double>();
    }
    nextVictim = 0;
    for (Place& p : places)
        p = Place();
}

const ClockSource::Place& ClockSource::placeOf(char system)
{
    // Requires system 'A' to 'Z', which offset checks before any slot is asked for.
    Place& p = places[system - 'A'];
    if (p.known)
        return p;
    const SystemPlaceRule rule = placeSystem(root.path(), system, PathStyle::backslash);
    if (rule.refusal == PlaceRefusal::noMemory)
        return p; // not kept: looked up again at the next load
    p.known = true;
    p.subdirectory = rule.subdirectory;
    p.refusal = rule.refusal == PlaceRefusal::none ? ClockLoad::ok : ClockLoad::wrongDirectory;
    return p;
}

int ClockSource::slotOf(char system, std::uint16_t week, int day, int keep)
{
    for (int i = 0; i < slotCount; ++i) {
        Slot& s = slots[i];
        if (s.used && s.system == system && s.week == week && s.day == day) {
            // A file missing at an earlier query may have been converted
            // since: looked for again, one failed open while it stays away.
            if (s.state == ClockLoad::missing && hasDirectory)
                load(s);
            return i;
        }
    }
    // Slots are replaced in turn, and a hit does not change the turn. With keep = 5 and nextVictim
    // = 5, slot 0 is refilled and nextVictim becomes 1.
    if (nextVictim == keep)
        nextVictim = (nextVictim + 1) % slotCount;
    const int target = nextVictim;
    nextVictim = (nextVictim + 1) % slotCount;
    Slot& s = slots[target];
    s.used = true;
    s.system = system;
    s.week = week;
    s.day = day;
    // The old samples are released before the load, so that both files' values are not held at
    // once.
    s.file.values = std::vector<double>();
    s.state = ClockLoad::missing;
    if (hasDirectory)
        load(s);
    return target;
}

void ClockSource::load(Slot& s)
{
    const Place& place = placeOf(s.system);
    // An unknown place here means that the lookup ran out of memory; its refusal still has the
    // default value and must not be reported.
    if (!place.known || place.refusal != ClockLoad::ok) {
        s.state = place.known ? place.refusal : ClockLoad::noMemory;
        return;
    }
    // The subdirectory and backslash take two characters before the file name. The copy loop below
    // leaves out the terminator, which the zero fill supplies.
    char name[4 + clockFileNameCapacity] = {};
    char* at = name;
    if (place.subdirectory != 0) {
        *at++ = place.subdirectory;
        *at++ = '\\';
    }
    char file[clockFileNameCapacity];
    formatClockFileName(file, s.week, s.day);
    for (const char* c = file; *c != '\0'; ++c)
        *at++ = *c;
    ClockFileFault fault;
    s.state = loadClockFile(dir.compose(name), s.week, s.day, s.file, fault);
    // loadClockFile checks week and day but not the system, so a file of another system is turned
    // away here.
    if (s.state == ClockLoad::ok && s.file.header.system != s.system)
        s.state = ClockLoad::rejected;
}

SarvaneClockReason ClockSource::offset(char system, int number, const Gps_Time& t, double& out)
{
    if (system < 'A' || system > 'Z' || number < 1 || number > clockMaxSatelliteNumber)
        return sarvaneClockBadSatellite;
    Gps_Time n;
    int day = 0;
    if (!normalizeWeekTime(t, n, day))
        return sarvaneClockBadTime;
    if (directoryRefused)
        return sarvaneClockLongDirectory;

    // The sample at or before t: in the file of t's day, or the last of the
    // day before when t precedes that file's first epoch.
    int lower = slotOf(system, n.week, day, -1);
    if (slots[lower].state != ClockLoad::ok)
        return reasonOf(slots[lower].state);
    double x = n.seconds - slots[lower].file.firstSeconds;
    double k = 0;
    if (x < 0) {
        std::uint16_t week = n.week;
        int before = day;
        stepDay(week, before, -1);
        // Today's slot is kept because the search for the following sample below comes back to it.
        const int earlier = slotOf(system, week, before, lower);
        if (slots[earlier].state == ClockLoad::missing)
            return sarvaneClockOutsideSpan;
        if (slots[earlier].state != ClockLoad::ok)
            return reasonOf(slots[earlier].state);
        lower = earlier;
        const HeldClockFile& f = slots[lower].file;
        // On day 0 the earlier file belongs to the previous week, so a week is added to t. With t
        // = 10 s and a file starting at 518415 s, x = 604810 - 518415 = 86395 s.
        x = (n.seconds + (day == 0 ? secondsPerWeek : 0.0)) - f.firstSeconds;
        k = static_cast<double>(f.header.epochs - 1);
    } else {
        const HeldClockFile& f = slots[lower].file;
        k = std::floor(x / f.intervalSeconds);
        // The rounded quotient can reach the next whole number just before an epoch; stepping back
        // keeps the sample at or before t.
        if (x - k * f.intervalSeconds < 0)
            k -= 1;
        // Past the last epoch k stays on it, and d may then exceed one interval; the span test
        // below decides.
        k = std::fmin(k, static_cast<double>(f.header.epochs - 1));
    }
    const HeldClockFile& f = slots[lower].file;
    const int col = f.column[number];
    if (col < 0)
        return sarvaneClockNotListed;
    const double d = x - k * f.intervalSeconds;
    // After a step to the day before, k is that file's last epoch, which may lie after t if the
    // files overlap.
    if (d < 0)
        return sarvaneClockGap;
    const auto kk = static_cast<std::uint32_t>(k);
    const double c0 = f.value(col, kk);
    if (!std::isfinite(c0))
        return sarvaneClockMissingSample;
    // Exactly on an epoch no second sample is needed, so the last epoch held can be answered
    // without a next day's file.
    if (d == 0) {
        out = c0;
        return sarvaneClockAnswered;
    }

    // The sample after it: the next epoch of the file, or the first of the
    // next day's file, at most one interval later.
    double c1 = 0, span = f.intervalSeconds;
    if (kk + 1 < f.header.epochs) {
        c1 = f.value(col, kk + 1);
    } else {
        std::uint16_t week = slots[lower].week;
        int after = slots[lower].day;
        stepDay(week, after, +1);
        // f still refers to the lower slot, so that slot must not be refilled by this call.
        const int later = slotOf(system, week, after, lower);
        if (slots[later].state == ClockLoad::missing)
            return sarvaneClockOutsideSpan;
        if (slots[later].state != ClockLoad::ok)
            return reasonOf(slots[later].state);
        const HeldClockFile& g = slots[later].file;
        const int col1 = g.column[number];
        if (col1 < 0)
            return sarvaneClockNotListed;
        // Whole ticks, below two weeks: exact.
        const std::int64_t lastTicks =
            f.header.firstTicks + static_cast<std::int64_t>(kk) * f.header.intervalTicks;
        // A next file on day 0 starts a new week, hence the added week. A last epoch at 604785 s
        // and a first at 15 s are 30 s apart.
        const std::int64_t apart = g.header.firstTicks + (after == 0 ? clockTicksPerWeek : 0) - lastTicks;
        if (apart > f.header.intervalTicks)
            return sarvaneClockGap;
        span = static_cast<double>(apart) / clockTicksPerSecond;
        c1 = g.value(col1, 0);
    }
    // Files may lie closer than one interval, or overlap. As d is above 0 here, this also turns
    // away a zero or negative span before the division.
    if (d >= span)
        return sarvaneClockGap;
    if (!std::isfinite(c1))
        return sarvaneClockMissingSample;
    // With d = 25 s and span = 30 s the result lies 5/6 of the way from c0 to c1.
    const double value = c0 + (c1 - c0) * (d / span);
    if (!std::isfinite(value))
        return sarvaneClockMissingSample; // samples so far apart in value that their difference overflows
    out = value;
    return sarvaneClockAnswered;
}
