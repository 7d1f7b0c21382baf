#include "eph_ef18_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ef18_time.h"
#include "interpolation_window.h"

namespace {

// A held half-day file answers a request on its own only when it reaches
// more than this beyond it. The rule forms it as 9 h (32400 s) less the
// samples that a window takes after its centre at the shortest step,
// 8 x 300 s. The converter's half-day files reach 27 h past their nominal
// start, so a held file answers until 18 h 40 min after it.
constexpr double halfDayReach = 9 * 3600.0 - windowHalfWidth * minWindowStep;
static_assert(halfDayReach == 30000.0, "32400 - 8 x 300 s");

} // namespace

EphEf18File::EphEf18File(bool allowMissingClock)
    : EphRawInterpol(false), failWeek{}, failDay{}, failHour{}, lastWeek(0), lastDay(0),
      lastHour(0), failTime{}, slotInUse{}, nextVictim(3), orbitType(0), family(&ef18Family(0)), knownSlot{},
      slotsChanged(1), inverseInterval{}, retryInterval(0.0), orbitPath(nullptr)
{
    this->allowMissingClock = allowMissingClock;
}

EphEf18File::~EphEf18File() { std::free(orbitPath); }

void EphEf18File::setOrbitPath(const char* dir)
{
    std::free(orbitPath);
    orbitPath = nullptr;
    directoryRefused = dir != nullptr && directoryTooLong(dir);
    if (dir != nullptr)
        orbitPath = strdup(dir); // stays null when no copy can be made
}

void EphEf18File::releaseSlot(int i)
{
    ++slotsChanged;
    if (slotInUse[i] != 0)
        slots[i].freeRows();
    slotInUse[i] = 0;
}

int EphEf18File::selectAndKnow(const Gps_Time& t, int week, int day)
{
    const int s = selectSlot(t, week, day);
    const auto week16 = static_cast<std::uint16_t>(week);
    const int held = heldSlot(week16, day);
    if (held != -1)
        knownSlot[day] = KnownSlot{slotsChanged, week16, held};
    return s;
}

// The rest of selectSlot, once no held daily or weekly file covers the key:
// a held half-day file that reaches far enough, else the file of the key
// loaded into a free or released slot, unless it failed recently.
int EphEf18File::selectSlotOnMiss(const Gps_Time& t, int week, int day)
{
    ++slotsChanged; // whatever follows may load or release a file
    const Ef18Key key = keyOfRequest(t, week, day);
    const HeldFiles held = scanHeldFiles(t);
    if (family->span == Ef18Span::halfDay && held.best != -1 && held.bestLeft > halfDayReach)
        return held.best;
    // A held file that does not answer its own key (a day's stub of its
    // 24:00 epoch, a half-day near the end of the data, a wide file of
    // another week than its name's) would otherwise be read again on every
    // such request: the slot holding it answers as the reload would.
    const int holding = slotHoldingFileOf(key, held);
    if (holding != -1) {
        noteLastLoad(key);
        return holding;
    }
    if (directoryRefused)
        return held.best;

    // A partly covering half-day file is never the one replaced: it is
    // still the answer when the new file cannot be had.
    const int target = held.free != -1 ? held.free : pickTarget(held.best);
    prepareSlot(target);

    int entry = 0;
    if (rememberedAsFailed(t, key, entry))
        return held.best;
    if (loadWithHalfDayFallback(target, key, held.best))
        return target;
    rememberFailure(entry, key, t);
    return held.best;
}

// The key of the file asked for: for half-day files that of t (the week and
// day passed in are replaced), otherwise the week (low 16 bits) and day given.
Ef18Key EphEf18File::keyOfRequest(const Gps_Time& t, int week, int day) const
{
    if (family->span == Ef18Span::halfDay)
        return ef18HalfDayKey(t);
    Ef18Key key;
    key.week = static_cast<std::uint16_t>(week);
    key.day = day;
    return key;
}

// The free slot, and for half-day files the held file that covers t and
// reaches furthest beyond it (of equal ones the lowest-numbered).
EphEf18File::HeldFiles EphEf18File::scanHeldFiles(const Gps_Time& t) const
{
    HeldFiles held;
    for (int i = 0; i < slotCount; ++i) {
        if (slotInUse[i] == 0) {
            held.free = i;
            continue;
        }
        if (family->span != Ef18Span::halfDay)
            continue;
        const Ef18Header& h = slots[i].header;
        const double start = h.gpsWeek * secondsPerWeek + h.weekSeconds;
        const double end = start + epochsAfterFirst(h) * h.epochInterval;
        const double request = t.week * secondsPerWeek + t.seconds;
        if (start <= request && request <= end && end - request > held.bestLeft) {
            held.best = i;
            held.bestLeft = end - request;
        }
    }
    return held;
}

// The slot in use that holds the file a load of the key would open: the
// same path, formed as the target slot would form it (the names of the
// orbit types differ, so the path also tells the type); -1 when none does.
// The target is found without releasing anything.
int EphEf18File::slotHoldingFileOf(const Ef18Key& key, const HeldFiles& held) const
{
    PathBuffer load = slots[held.free != -1 ? held.free : victimSparing(held.best)].pathBuffer;
    applyDirectory(load);
    char name[ef18FileNameCapacity];
    const char* path = load.compose(formatEf18FileName(name, orbitType, key));
    for (int i = 0; i < slotCount; ++i)
        if (slotInUse[i] != 0 && std::strcmp(slots[i].pathBuffer.path(), path) == 0)
            return i;
    return -1;
}

// The slot reads the files of the current orbit type from the orbit
// directory; without one it keeps the directory it was last given.
void EphEf18File::prepareSlot(int target)
{
    Ef18Slot& slot = slots[target];
    slot.setSlotType(orbitType);
    applyDirectory(slot.pathBuffer);
}

void EphEf18File::applyDirectory(PathBuffer& path) const
{
    if (orbitPath != nullptr && !directoryRefused)
        path.setDirectory(orbitPath);
}

// Loads the key's file into the target; failing that, for half-day files
// with no held file covering t, the half-day before, which may still reach
// beyond t, unless it is the file loaded last.
bool EphEf18File::loadWithHalfDayFallback(int target, const Ef18Key& key, int best)
{
    ErrorStatus status;
    status.clear();
    if (loadInto(target, key, status))
        return true;
    if (family->span != Ef18Span::halfDay || best != -1)
        return false;
    Ef18Key before = key;
    before.hour = 12;
    if (key.hour == 12) {
        before.hour = 0;
    } else if (key.day != 0) {
        before.day = key.day - 1;
    } else {
        before.week = static_cast<std::uint16_t>(key.week - 1);
        before.day = 6;
    }
    return !ef18SameFile(*family, before, lastLoadKey()) && loadInto(target, before, status);
}

namespace {
// The turn goes from slot 3 down to 0 and round again.
int slotAfter(int i) { return i == 0 ? EphEf18File::slotCount - 1 : i - 1; }
} // namespace

// The slot next in turn, passing over `spared`.
int EphEf18File::victimSparing(int spared) const
{
    return nextVictim == spared ? slotAfter(nextVictim) : nextVictim;
}

// Releases the slot next in turn (passing over `spared`) and moves the turn on.
int EphEf18File::pickTarget(int spared)
{
    const int target = victimSparing(spared);
    releaseSlot(target);
    nextVictim = slotAfter(target);
    return target;
}

// Whether the key was remembered as failed recently enough not to be tried
// again. Otherwise entry is where a new failure goes: the first empty entry,
// or else the oldest.
bool EphEf18File::rememberedAsFailed(const Gps_Time& t, const Ef18Key& key, int& entry)
{
    int firstEmpty = -1;
    int oldest = -1;
    double oldestAge = 0.0;
    for (int i = 0; i < failMemorySize; ++i) {
        if (failWeek[i] == 0) {
            if (firstEmpty == -1)
                firstEmpty = i;
            continue;
        }
        const double age = secondsBetweenWeeks(t.week, failTime[i].week) + t.seconds - failTime[i].seconds;
        if (oldest == -1 || age > oldestAge) {
            oldest = i;
            oldestAge = age;
        }
        if (ef18SameFile(*family, failKey(i), key) && (retryInterval == 0.0 || age < retryInterval))
            return true;
    }
    entry = firstEmpty != -1 ? firstEmpty : oldest;
    return false;
}

// The key asked for is remembered, also when the half-day before was tried.
void EphEf18File::rememberFailure(int entry, const Ef18Key& key, const Gps_Time& t)
{
    failWeek[entry] = key.week;
    failDay[entry] = key.day;
    failHour[entry] = key.hour;
    failTime[entry] = t;
}

bool EphEf18File::loadInto(int target, const Ef18Key& key, ErrorStatus& status)
{
    if (slots[target].openAndLoad(key, status) == 0)
        return false;
    slotInUse[target] = 1;
    inverseInterval[target] = 1 / slots[target].header.epochInterval;
    noteLastLoad(key);
    return true;
}

void EphEf18File::noteLastLoad(const Ef18Key& key)
{
    lastWeek = key.week;
    lastDay = key.day;
    lastHour = key.hour;
}
