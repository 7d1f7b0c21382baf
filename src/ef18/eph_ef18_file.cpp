#include "eph_ef18_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ef18_time.h"

namespace {

constexpr double halfDayLead = 10800.0; // a half-day file is chosen by the time 3 h before t
// A held half-day file answers on its own only when it reaches this far
// beyond the request: the eight samples after a window's centre plus the
// step it serves.
constexpr double halfDayReach = 32400.0 - 8 * 300.0;

} // namespace

EphEf18File::EphEf18File(bool allowMissingClock)
    : EphRawInterpol(false), failWeek{}, failDay{}, failHour{}, lastWeek(0), lastDay(0), lastHour(0),
      failTime{}, slotInUse{}, nextVictim(3), orbitType(0), retryInterval(0.0), orbitPath(nullptr)
{
    this->allowMissingClock = allowMissingClock;
}

EphEf18File::~EphEf18File() { std::free(orbitPath); }

void EphEf18File::setOrbitPath(const char* dir)
{
    std::free(orbitPath);
    orbitPath = nullptr;
    if (dir != nullptr)
        orbitPath = strdup(dir); // stays null when no copy can be made
}

void EphEf18File::releaseSlot(int i)
{
    if (slotInUse[i] != 0)
        slots[i].freeRows();
    slotInUse[i] = 0;
}

// The rest of selectSlot, once no held daily or weekly file covers the key:
// the half-day choice, then loading the file into a free or released slot.
int EphEf18File::selectSlotOnMiss(const Gps_Time& t, int week, int day)
{
    if (orbitType == ef18HalfDayOrbitType) {
        const double before = t.seconds - halfDayLead;
        week = t.week + low16(std::floor(before * perWeek));
        day = mod7(std::floor(before * perDay));
    }
    const auto week16 = static_cast<std::uint16_t>(week);

    int free = -1;
    int best = -1; // half-day files: the held file that reaches furthest beyond t
    double bestLeft = 0.0;
    for (int i = 0; i < slotCount; ++i) {
        if (slotInUse[i] == 0) {
            free = i;
            continue;
        }
        if (orbitType != ef18HalfDayOrbitType)
            continue;
        const Ef18Header& h = slots[i].header;
        const double start = h.gpsWeek * secondsPerWeek + h.weekSeconds;
        const double end = start + epochsAfterFirst(h) * h.epochInterval;
        const double request = t.week * secondsPerWeek + t.seconds;
        if (start <= request && request <= end && end - request > bestLeft) {
            best = i;
            bestLeft = end - request;
        }
    }

    int hour = 0;
    if (orbitType == ef18HalfDayOrbitType) {
        if (best != -1 && bestLeft > halfDayReach)
            return best;
        hour = std::fmod(std::floor((t.seconds + 75600.0) * perHalfDay), 2.0) != 0.0 ? 12 : 0;
    }

    // A partly covering half-day file is never the one replaced: it is
    // still the answer when the new file cannot be had.
    const int target = free != -1 ? free : pickTarget(best);
    ErrorStatus status;
    status.clear();
    Ef18Slot& slot = slots[target];
    slot.slotType = orbitType;
    if (orbitPath != nullptr)
        slot.pathBuffer.setDirectory(orbitPath);

    int entry = 0;
    if (rememberedAsFailed(t, week16, day, hour, entry))
        return best;
    if (loadInto(target, week, day, hour, status))
        return target;

    if (orbitType == ef18HalfDayOrbitType && best == -1) {
        // The half-day before may still reach beyond t.
        int prevWeek = week16, prevDay = day, prevHour = 12;
        if (hour == 12)
            prevHour = 0;
        else if (day != 0)
            prevDay = day - 1;
        else {
            prevWeek = static_cast<std::uint16_t>(week16 - 1);
            prevDay = 6;
        }
        const bool sameAsLastLoad = prevWeek == lastWeek && prevDay == lastDay && prevHour == lastHour;
        if (!sameAsLastLoad && loadInto(target, prevWeek, prevDay, prevHour, status))
            return target;
    }

    failWeek[entry] = week16;
    failDay[entry] = day;
    failHour[entry] = hour;
    failTime[entry] = t;
    return best;
}

// Releases the slot next in turn (passing over `spared`) and moves the turn on.
int EphEf18File::pickTarget(int spared)
{
    const auto advance = [this] { nextVictim = nextVictim == 0 ? slotCount - 1 : nextVictim - 1; };
    if (nextVictim == spared)
        advance();
    const int target = nextVictim;
    releaseSlot(target);
    advance();
    return target;
}

// Whether the key was remembered as failed recently enough not to be tried
// again. Otherwise entry is where a new failure goes: the first empty entry,
// or else the oldest.
bool EphEf18File::rememberedAsFailed(const Gps_Time& t, std::uint16_t week, int day, int hour, int& entry)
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
        const bool matches = failWeek[i] == week &&
                             (!(isDailyType() || orbitType == ef18HalfDayOrbitType) || failDay[i] == day) &&
                             (orbitType != ef18HalfDayOrbitType || failHour[i] == hour);
        if (matches && (retryInterval == 0.0 || age < retryInterval))
            return true;
    }
    entry = firstEmpty != -1 ? firstEmpty : oldest;
    return false;
}

bool EphEf18File::loadInto(int target, int week, int day, int hour, ErrorStatus& status)
{
    if (slots[target].openAndLoad(week, day, hour, status) == 0)
        return false;
    slotInUse[target] = 1;
    lastWeek = static_cast<std::uint16_t>(week);
    lastDay = day;
    lastHour = hour;
    return true;
}
