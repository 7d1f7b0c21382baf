#ifndef SARVANE_INTERPOLATION_WINDOW_H
#define SARVANE_INTERPOLATION_WINDOW_H

#include <cmath>

#include "eph_poly16.h"
#include "sarvane_gps_time.h"
#include "week_seconds.h"

// Where the interpolator puts the window that serves a time: the rule that
// EphRawInterpol::buildWindow builds by and that the query tool's refusal
// finder explains by, so that the two never part.

// Samples on each side of a window's centre epoch: the polynomial's 17
// samples are the centre and this many steps before and after it.
constexpr int windowHalfWidth = (EphPoly16::sampleCount - 1) / 2;
static_assert(windowHalfWidth == 8, "eight samples either side of the centre");

// Window steps, s. The shortest is also the shortest epoch interval served
// (5-minute products); a source without an interval gets an eighth of its
// half-span, at most 2400 s, so a window of 16 steps spans at most 10.7 h.
constexpr double minWindowStep = 300.0;
constexpr double maxWindowStep = 2400.0;
// A step from a half-span H, as H (1/8): exact, 1/8 being a power of two.
constexpr double inverseHalfWidth = 1.0 / windowHalfWidth;
static_assert(inverseHalfWidth == 0.125, "1/8");

// The epoch at or before `seconds` on the grid of `step` through `first`,
// all in seconds of one week (or all since one epoch): a true division,
// then one rounding per operation in the order written.
inline double windowGridEpoch(double seconds, double first, double step)
{
    return std::floor((seconds - first) / step) * step + first;
}

// Whether a source's epoch interval (s) is one that windows are built on;
// false also for NaN.
inline bool intervalServed(double interval) { return interval >= minWindowStep; }

enum class WindowPlacement {
    placed,
    intervalTooShort, // the source's epoch interval is below minWindowStep
    spanTooShort,     // the data reach less than windowHalfWidth minimum steps on one side of the centre
};

// The centre (seconds of t's week; may lie outside 0 to 604800) and step
// (s) of the window that serves t, from the span of the data around t
// (first and last epoch) and the source's epoch interval (0: none):
//   C = t on the grid of the interval through first, when there is one
//   H = min(C - first, last - C);  s = H / 8, refused below 300 s
//   s = interval when the source has one (refused below 300 s), else
//       min(s, 2400 s) with C on the grid of s through first
// Only seconds of week enter the grids; the weeks enter H. With
// spanTooShort, centre holds C as it stood (t itself without an interval)
// and step the interval. The two refusals are independent: the interval's
// is told first, as no other span would mend it.
inline WindowPlacement placeWindow(const Gps_Time& t, const Gps_Time& first, const Gps_Time& last,
                                   double interval, double& centre, double& step)
{
    centre = t.seconds;
    step = interval;
    if (interval != 0.0) {
        if (!intervalServed(interval))
            return WindowPlacement::intervalTooShort;
        centre = windowGridEpoch(centre, first.seconds, interval);
    }

    // The shorter of the times from the first epoch to the centre and from
    // the centre to the last epoch.
    const double toLast = secondsBetweenWeeks(last.week, t.week) + last.seconds - centre;
    const double fromFirst = secondsBetweenWeeks(t.week, first.week) + centre - first.seconds;
    const double halfSpan = fromFirst < toLast ? fromFirst : toLast;

    // Written so that a NaN refuses like a short span does.
    const double spanStep = halfSpan * inverseHalfWidth;
    if (!(spanStep >= minWindowStep))
        return WindowPlacement::spanTooShort;
    if (interval == 0.0) {
        step = spanStep > maxWindowStep ? maxWindowStep : spanStep;
        centre = windowGridEpoch(centre, first.seconds, step);
    }
    return WindowPlacement::placed;
}

#endif
