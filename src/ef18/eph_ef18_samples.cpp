// The EF18 source's raw samples: exact-epoch positions and clocks, and the
// span of data around a time, joined across neighbouring files.
#include <cmath>

#include "ef18_time.h"
#include "eph_ef18_file.h"

namespace {

constexpr double epochTolerance = 1e-6;

bool servedPrn(int p) { return p >= 1 && p <= ef18MaxPrn; }

bool hasRow(const Ef18Slot& slot, int p) { return slot.rowOf(p) < ef18NoRow; }

Gps_Time firstEpoch(const Ef18Header& h) { return Gps_Time{h.weekSeconds, h.gpsWeek}; }

Gps_Time lastEpoch(const Ef18Header& h) { return Gps_Time{lastEpochSeconds(h), h.gpsWeek}; }

} // namespace

const Ef18Sample* EphEf18File::sampleAt(int prn, const Gps_Time& t)
{
    Gps_Time folded;
    int day = 0;
    if (!normalizeTime(t, folded, day))
        return nullptr;
    const int s = selectKnownSlot(folded, folded.week, day);
    const int p = prn & 0xFF;
    if (s == -1 || !servedPrn(p))
        return nullptr;
    const Ef18Slot& slot = slots[s];
    const unsigned row = slot.rowOf(p);
    if (row >= ef18NoRow)
        return nullptr;

    const Ef18Header& h = slot.header;
    const double weeks = secondsBetweenWeeks(folded.week, h.gpsWeek);
    double k = 0.0;
    // Also refuses what a bad header makes of k (NaN, infinite, huge) before
    // it becomes an index.
    if (!nearestEpoch(weeks + (folded.seconds - h.weekSeconds), h.epochInterval, inverseInterval[s],
                      h.epochCount, k))
        return nullptr;
    if (!(std::fabs(k * h.epochInterval + h.weekSeconds - (weeks + folded.seconds)) <= epochTolerance))
        return nullptr; // not on an epoch of the file
    return &slot.rows[row][static_cast<std::uint32_t>(k)];
}

int EphEf18File::rawPosition(int prn, const Gps_Time& t, const Gps_Time&, const Gps_Time&, double* xyz)
{
    const Ef18Sample* sample = sampleAt(prn, t);
    if (sample == nullptr || sample->posFlag != 0)
        return 0;
    // A wide file may hold any float64: a coordinate that is not a number
    // is no position, whatever its flag says.
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(sample->pos[k]))
            return 0;
    for (int k = 0; k < 3; ++k)
        xyz[k] = sample->pos[k];
    return 1;
}

int EphEf18File::rawClock(int prn, const Gps_Time& t, const Gps_Time&, const Gps_Time&, double* offset)
{
    const Ef18Sample* sample = sampleAt(prn, t);
    if (sample == nullptr || sample->clockFlag != 0)
        return 0;
    *offset = static_cast<double>(sample->clockOffset) * ef18ClockUnit;
    return 1;
}

int EphEf18File::rawPosVelClock(int, const Gps_Time&, const Gps_Time&, const Gps_Time&, double*) { return 0; }

int EphEf18File::rawVelocity(int, const Gps_Time&, const Gps_Time&, const Gps_Time&, double*) { return 0; }

int EphEf18File::rawClockDrift(int, const Gps_Time&, const Gps_Time&, const Gps_Time&, double* drift)
{
    *drift = 0.0;
    return 0;
}

int EphEf18File::rawRelativity(int, const Gps_Time&, const Gps_Time&, const Gps_Time&, double* correction)
{
    *correction = 0.0;
    return 1;
}

int EphEf18File::span(int prn, const Gps_Time& t, Gps_Time* first, Gps_Time* last, double* interval)
{
    Gps_Time folded;
    int day = 0;
    if (!normalizeTime(t, folded, day))
        return 0;
    const int s = selectKnownSlot(t, folded.week, day);
    const int p = prn & 0xFF;
    if (s == -1 || !servedPrn(p) || !hasRow(slots[s], p))
        return 0;

    // Read before the neighbours are looked up: loading one may reuse slot s.
    const Ef18Header& h = slots[s].header;
    const double step = h.epochInterval;
    const int week = h.gpsWeek;
    Gps_Time from = firstEpoch(h);
    Gps_Time to = lastEpoch(h);
    if (family->span == Ef18Span::day)
        extendDaily(p, t, folded, day, step, from, to);
    else if (family->span == Ef18Span::week)
        extendWeekly(p, t, folded, step, week, from, to);
    *first = from;
    *last = to;
    *interval = step;
    return 1;
}

// Joins the previous and the next day's files when they continue the data
// without a gap of more than one interval.
void EphEf18File::extendDaily(int p, const Gps_Time& t, const Gps_Time& folded, int day, double interval,
                              Gps_Time& first, Gps_Time& last)
{
    const auto prevWeek = static_cast<std::uint16_t>(day == 0 ? folded.week - 1 : folded.week);
    const int prevSlot = selectKnownSlot(t, prevWeek, day == 0 ? 6 : day - 1);
    if (prevSlot != -1) {
        const Ef18Header& h = slots[prevSlot].header;
        if (h.epochInterval == interval && h.gpsWeek == prevWeek &&
            secondsBetweenWeeks(prevWeek, first.week) + h.weekSeconds + h.epochCount * h.epochInterval -
                    first.seconds >=
                0 &&
            hasRow(slots[prevSlot], p))
            first = firstEpoch(h);
    }

    const auto nextWeek = static_cast<std::uint16_t>(day == 6 ? folded.week + 1 : folded.week);
    const int nextSlot = selectKnownSlot(t, nextWeek, day == 6 ? 0 : day + 1);
    if (nextSlot != -1) {
        const Ef18Header& h = slots[nextSlot].header;
        if (h.epochInterval == interval && h.gpsWeek == nextWeek &&
            secondsBetweenWeeks(last.week, nextWeek) + last.seconds - (h.weekSeconds - h.epochInterval) >= 0 &&
            hasRow(slots[nextSlot], p))
            last = lastEpoch(h);
    }
}

// Joins the previous and the next week's files when the covering file starts
// at the beginning of its week or ends within one interval of its end.
void EphEf18File::extendWeekly(int p, const Gps_Time& t, const Gps_Time& folded, double interval, int week,
                               Gps_Time& first, Gps_Time& last)
{
    if (first.seconds <= 0) {
        const int prevSlot = selectKnownSlot(t, folded.week - 1, 6);
        if (prevSlot != -1) {
            const Ef18Header& h = slots[prevSlot].header;
            if (h.epochInterval == interval && h.gpsWeek == week - 1 &&
                h.weekSeconds + h.epochCount * h.epochInterval >= secondsPerWeek - interval &&
                hasRow(slots[prevSlot], p))
                first = firstEpoch(h);
        }
    }
    if (last.seconds >= secondsPerWeek - interval) {
        const int nextSlot = selectKnownSlot(t, folded.week + 1, 0);
        if (nextSlot != -1) {
            const Ef18Header& h = slots[nextSlot].header;
            if (h.epochInterval == interval && h.gpsWeek == week + 1 && h.weekSeconds <= 0 &&
                hasRow(slots[nextSlot], p))
                last = lastEpoch(h);
        }
    }
}
