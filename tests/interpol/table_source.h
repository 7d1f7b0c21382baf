/*
 * Answers the interpolator's raw calls from closed-form functions, so a test can predict each
 * sample exactly. A test sets the public fields or calls setGrid, runs the interpolator, then
 * reads the logs of calls. Position and clock samples exist only at grid epochs and can be removed
 * one by one through the missing sets, while the other raw quantities answer at any time with
 * fixed numbers. Calls are logged before any refusal, so failed requests appear in the logs too.
 */
#ifndef SARVANE_TEST_TABLE_SOURCE_H
#define SARVANE_TEST_TABLE_SOURCE_H

#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "eph_raw_interpol.h"
#include "same_time.h"

// An interpolator over a raw source in memory: span as configured, samples
// from functions of time at the epochs of a grid (or at any time when the
// grid interval is 0), with every raw call recorded.
class TableSource : public EphRawInterpol {
public:
    // One raw call as received. The span call has no window, so it stores the request time in all
    // three time fields.
    struct Call {
        int prn;
        Gps_Time t, windowStart, windowEnd;
    };

    explicit TableSource(bool allowMissingClock = false) : EphRawInterpol(allowMissingClock) {}

    // The epochs firstSeconds + k interval of `week` up to lastSeconds.
    void setGrid(std::uint16_t gridWeek, double firstSeconds, double lastSeconds, double gridInterval)
    {
        week = gridWeek;
        first = firstSeconds;
        last = lastSeconds;
        interval = gridInterval;
    }

    int span(int prn, const Gps_Time& t, Gps_Time* f, Gps_Time* l, double* i) override
    {
        spans.push_back({prn, t, t, t});
        if (!hasSpan)
            return 0;
        *f = spanFirst ? *spanFirst : Gps_Time{first, week};
        *l = spanLast ? *spanLast : Gps_Time{last, week};
        *i = interval;
        return 1;
    }

    int rawPosition(int prn, const Gps_Time& t, const Gps_Time& ws, const Gps_Time& we, double* xyz) override
    {
        positions.push_back({prn, t, ws, we});
        // Missing epochs are matched by exact double equality in seconds from the grid week, so a
        // test must enter the same value that the interpolator computes, such as 45000.0 + k *
        // 900.0.
        if (!onGrid(t) || missingPositions.count(secondsFromGridWeek(t)))
            return 0;
        const double s = secondsFromGridWeek(t);
        for (int k = 0; k < 3; ++k)
            xyz[k] = trajectory(s, k);
        return 1;
    }

    int rawClock(int prn, const Gps_Time& t, const Gps_Time& ws, const Gps_Time& we, double* offset) override
    {
        clocks.push_back({prn, t, ws, we});
        if (!onGrid(t) || missingClocks.count(secondsFromGridWeek(t)))
            return 0;
        *offset = clockOf(secondsFromGridWeek(t));
        return 1;
    }

    int rawPosVelClock(int prn, const Gps_Time& t, const Gps_Time& ws, const Gps_Time& we, double* out) override
    {
        return forwarded(prn, t, ws, we, out, 7);
    }
    int rawVelocity(int prn, const Gps_Time& t, const Gps_Time& ws, const Gps_Time& we, double* out) override
    {
        return forwarded(prn, t, ws, we, out, 3);
    }
    int rawClockDrift(int prn, const Gps_Time& t, const Gps_Time& ws, const Gps_Time& we, double* out) override
    {
        return forwarded(prn, t, ws, we, out, 1);
    }
    int rawRelativity(int prn, const Gps_Time& t, const Gps_Time& ws, const Gps_Time& we, double* out) override
    {
        return forwarded(prn, t, ws, we, out, 1);
    }

    double secondsFromGridWeek(const Gps_Time& t) const
    {
        // Weeks are subtracted as doubles, so an earlier week gives a negative result: week 1299,
        // second 604000 against week 1300 is -800.
        return (static_cast<double>(t.week) - week) * 604800.0 + t.seconds;
    }

    void clearLog()
    {
        spans.clear();
        positions.clear();
        clocks.clear();
        others.clear();
    }

    // Configuration.
    bool hasSpan = true;
    // Borrowed pointers: the pointed-to times must outlive their use here. They change only what
    // span() reports, while onGrid() still goes by first and last.
    const Gps_Time* spanFirst = nullptr; // override the span reported
    const Gps_Time* spanLast = nullptr;
    std::uint16_t week = 1300;
    // 603900 is 604800 - 900, so the default grid holds the 672 epochs of one week.
    double first = 0.0, last = 603900.0, interval = 900.0;
    std::set<double> missingPositions, missingClocks;
    // Linear, with another slope on each axis, so swapped axes show: at s = 900 the values are
    // 2800, 4700 and 6600.
    std::function<double(double seconds, int axis)> trajectory = [](double s, int axis) {
        return 1000.0 * (axis + 1) + s * (axis + 2);
    };
    std::function<double(double seconds)> clockOf = [](double s) { return 1e-4 + s * 1e-9; };

    // Log.
    std::vector<Call> spans, positions, clocks, others;

private:
    bool onGrid(const Gps_Time& t) const
    {
        const double s = secondsFromGridWeek(t);
        if (s < first || s > last)
            return false;
        // The zero test comes first because fmod by zero gives NaN, which would refuse every time.
        return interval == 0.0 || std::fmod(s - first, interval) == 0.0;
    }

    int forwarded(int prn, const Gps_Time& t, const Gps_Time& ws, const Gps_Time& we, double* out, int n)
    {
        others.push_back({prn, t, ws, we});
        for (int k = 0; k < n; ++k)
            out[k] = 42.0 + k;
        return 7; // distinct, to show the raw result is passed through
    }
};

#endif
