#ifndef SARVANE_EPH_EF18_FILE_H
#define SARVANE_EPH_EF18_FILE_H

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ef18_slot.h"
#include "ef18_time.h"
#include "eph_raw_interpol.h"

// The raw-sample source of EF18 files. It holds up to four files, one per
// slot, chooses for every request the file that answers it (loading it,
// or a neighbour, on demand) and remembers the last ten requests whose file
// could not be loaded, so that they are not tried again meanwhile.
//
// The orbit type chooses the file family (ef18_family.h): 2 and 4 daily
// files keyed by week and day, 3 half-day files keyed by week, day and hour,
// any other value weekly files keyed by week.
class EphEf18File : public virtual EphRawDirect, public virtual EphRawInterpol {
public:
    static constexpr int slotCount = 4;
    static constexpr int failMemorySize = 10;

    // Sets the interpolator's allowMissingClock to its argument.
    explicit EphEf18File(bool allowMissingClock);
    ~EphEf18File() override;
    EphEf18File(const EphEf18File&) = delete;
    EphEf18File& operator=(const EphEf18File&) = delete;

    void SetOrbitType(int type)
    {
        orbitType = type;
        family = &ef18Family(type);
        ++slotsChanged;
    }
    // Keeps its own copy of dir (none when dir is null); loaded files stay.
    // A dir that directoryTooLong refuses is kept, but no file is looked for.
    void setOrbitPath(const char* dir);
    // The source's copy of the orbit directory, or null.
    const char* orbitDirectory() const { return orbitPath; }

    // Raw samples (the window bounds are not used).
    int span(int prn, const Gps_Time& t, Gps_Time* first, Gps_Time* last, double* interval) override;
    int rawPosition(int prn, const Gps_Time& t, const Gps_Time& windowStart, const Gps_Time& windowEnd,
                    double* xyz) override;
    int rawPosVelClock(int prn, const Gps_Time& t, const Gps_Time& windowStart, const Gps_Time& windowEnd,
                       double* state7) override;
    int rawVelocity(int prn, const Gps_Time& t, const Gps_Time& windowStart, const Gps_Time& windowEnd,
                    double* vxyz) override;
    int rawClock(int prn, const Gps_Time& t, const Gps_Time& windowStart, const Gps_Time& windowEnd,
                 double* offset) override;
    int rawClockDrift(int prn, const Gps_Time& t, const Gps_Time& windowStart, const Gps_Time& windowEnd,
                      double* drift) override;
    int rawRelativity(int prn, const Gps_Time& t, const Gps_Time& windowStart, const Gps_Time& windowEnd,
                      double* correction) override;

    // The same instant with its seconds folded into one week, and the day of
    // the week (0 to 6). False, with nothing written, when the seconds are
    // not finite.
    static bool normalizeTime(const Gps_Time& t, Gps_Time& out, int& day);
    // The slot whose file answers a request at t for the key week (low 16
    // bits) and day, loading it when needed; -1 when no file does.
    int selectSlot(const Gps_Time& t, int week, int day);
    void releaseSlot(int i);

    // Read-only views of the cache, for inspection.
    bool slotLoaded(int i) const { return slotInUse[i] != 0; }
    const Ef18Slot& slotAt(int i) const { return slots[i]; }
    int slotReplacedNext() const { return nextVictim; }
    int type() const { return orbitType; }

private:
    // Shared by rawPosition and rawClock: the sample of PRN prn exactly at an
    // epoch of the file that answers t, or null.
    const Ef18Sample* sampleAt(int prn, const Gps_Time& t);
    // Widen [first, last], the covering file's epochs (its interval and
    // week), by the neighbouring files that continue them; folded is t
    // with its seconds folded into the week, day its day.
    void extendDaily(int p, const Gps_Time& t, const Gps_Time& folded, int day, double interval,
                     Gps_Time& first, Gps_Time& last);
    void extendWeekly(int p, const Gps_Time& t, const Gps_Time& folded, double interval, int week,
                      Gps_Time& first, Gps_Time& last);
    bool coversKey(const Ef18Header& h, std::uint16_t week, int day) const;
    // The held-file part of selectSlot: the first slot in use whose file
    // answers the key, or -1 (then, or for half-day files, selectSlot goes
    // on to selectSlotOnMiss).
    int heldSlot(std::uint16_t week, int day) const;
    // selectSlot, where the held files' answer of the key's last request is
    // taken again while nothing has changed the slots or the orbit type
    // since: selectSlot would find the same slot, with no other effect.
    int selectKnownSlot(const Gps_Time& t, int week, int day);
    // The rest of selectKnownSlot: selectSlot, and the held files' answer
    // kept for the key.
    int selectAndKnow(const Gps_Time& t, int week, int day);

    // The steps of a request that no held daily or weekly file answers.
    struct HeldFiles {
        int free = -1;         // the highest-numbered free slot
        int best = -1;         // half-day files: the held file reaching furthest beyond t
        double bestLeft = 0.0; // how far it reaches, in seconds
    };
    int selectSlotOnMiss(const Gps_Time& t, int week, int day);
    Ef18Key keyOfRequest(const Gps_Time& t, int week, int day) const;
    HeldFiles scanHeldFiles(const Gps_Time& t) const;
    int slotHoldingFileOf(const Ef18Key& key, const HeldFiles& held) const;
    int victimSparing(int spared) const;
    int pickTarget(int spared);
    void prepareSlot(int target);
    void applyDirectory(PathBuffer& path) const;
    void noteLastLoad(const Ef18Key& key);
    bool rememberedAsFailed(const Gps_Time& t, const Ef18Key& key, int& entry);
    // Entry i of the failure memory, and the last-load key, as keys.
    Ef18Key failKey(int i) const { return {failWeek[i], failDay[i], failHour[i]}; }
    Ef18Key lastLoadKey() const { return {static_cast<std::uint16_t>(lastWeek), lastDay, lastHour}; }
    bool loadWithHalfDayFallback(int target, const Ef18Key& key, int best);
    bool loadInto(int target, const Ef18Key& key, ErrorStatus& status);
    void rememberFailure(int entry, const Ef18Key& key, const Gps_Time& t);

    std::uint16_t failWeek[failMemorySize];
    std::int32_t failDay[failMemorySize];
    std::int32_t failHour[failMemorySize];
    std::int32_t lastWeek; // low 16 bits
    std::int32_t lastDay;
    std::int32_t lastHour;
    Gps_Time failTime[failMemorySize];
    Ef18Slot slots[slotCount];
    std::int32_t slotInUse[slotCount];
    std::int32_t nextVictim;
    std::int32_t orbitType;
    const Ef18Family* family; // that of orbitType
    // The held files' answer of the last request for each day of the week,
    // valid while slotsChanged is `since`; counted up wherever a slot, its
    // file or the orbit type may change (64 bits: it never wraps).
    struct KnownSlot {
        std::uint64_t since;
        std::uint16_t week;
        std::int32_t slot;
    };
    KnownSlot knownSlot[7];
    std::uint64_t slotsChanged;
    // 1 / epoch interval of each held file, formed when it was loaded.
    double inverseInterval[slotCount];
    // Seconds of request time after which a remembered failure may be tried
    // again; 0: never.
    double retryInterval;
    char* orbitPath;
    // The directory is longer than the library takes: no file is looked for.
    bool directoryRefused = false;
};

// normalizeTime and the held-file part of selectSlot are inline: every
// exact-epoch sample asks them, and nearly always a held file answers.

inline bool EphEf18File::normalizeTime(const Gps_Time& t, Gps_Time& out, int& day)
{
    return normalizeWeekTime(t, out, day);
}

// Whether a held daily or weekly file answers the key: the same week, and
// for daily files more than 6 h of data within the key's day.
inline bool EphEf18File::coversKey(const Ef18Header& h, std::uint16_t week, int day) const
{
    if (h.gpsWeek != week)
        return false;
    if (family->span != Ef18Span::day)
        return true;
    constexpr double minDayOverlap = 21600.0;
    const double lo = std::max(day * secondsPerDay, h.weekSeconds);
    const double hi = std::min((day + 1) * secondsPerDay, lastEpochSeconds(h));
    return hi - lo > minDayOverlap;
}

inline int EphEf18File::heldSlot(std::uint16_t week, int day) const
{
    if (family->span == Ef18Span::halfDay)
        return -1;
    for (int i = 0; i < slotCount; ++i)
        if (slotInUse[i] != 0 && coversKey(slots[i].header, week, day))
            return i;
    return -1;
}

inline int EphEf18File::selectSlot(const Gps_Time& t, int week, int day)
{
    if (!std::isfinite(t.seconds))
        return -1;
    const int held = heldSlot(static_cast<std::uint16_t>(week), day);
    return held != -1 ? held : selectSlotOnMiss(t, week, day);
}

// day is 0 to 6, as normalizeTime gives it, in every call.
inline int EphEf18File::selectKnownSlot(const Gps_Time& t, int week, int day)
{
    const KnownSlot& known = knownSlot[day];
    const auto week16 = static_cast<std::uint16_t>(week);
    if (known.since == slotsChanged && known.week == week16 && std::isfinite(t.seconds))
        return known.slot;
    return selectAndKnow(t, week, day);
}

#endif
