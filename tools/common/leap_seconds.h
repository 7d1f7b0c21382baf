#ifndef SARVANE_LEAP_SECONDS_H
#define SARVANE_LEAP_SECONDS_H

#include "gps_time.h"

// GPS time minus UTC, in whole seconds, from the table of leap seconds
// (leap_seconds.cpp). Both forms take ticks since 1980-01-06 00:00:00 read
// with the calendar alone: gpsTicks counts GPS time, utcTicks the UTC date
// and time of the same instant turned into ticks the same way (as though
// UTC had no leap seconds). Both are 0 at the GPS epoch, and 18 s from
// 2017-01-01 00:00:00 UTC (= 00:00:18 GPS) on. Before the GPS epoch they
// give 0; callers refuse such times.
int gpsMinusUtcAtUtc(GpsTicks utcTicks);
int gpsMinusUtcAtGps(GpsTicks gpsTicks);

// The same instant in the other time scale: gps = utc + (GPS - UTC). During
// an inserted leap second (23:59:60 UTC, which these ticks cannot hold)
// utcFromGps gives 00:00:00 of the next day, one second early.
GpsTicks gpsFromUtc(GpsTicks utcTicks);
GpsTicks utcFromGps(GpsTicks gpsTicks);

#endif
