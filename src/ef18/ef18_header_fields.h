#ifndef SARVANE_EF18_HEADER_FIELDS_H
#define SARVANE_EF18_HEADER_FIELDS_H

#include "ef18_header.h"

// Visits the fields of an EF18 header in file order, one call per field or
// run of like elements: visit(pointer to the first element, element count).
// Stops and returns false as soon as a call returns false. The one place
// that knows the compact header layout; readers and writers share it.
template <class Header, class Visitor> bool visitHeaderFields(Header& h, Visitor&& visit)
{
    bool ok = visit(&h.startYear, 1) && visit(&h.startMonth, 1) && visit(&h.startDay, 1) &&
              visit(&h.startHour, 1) && visit(&h.startMinute, 1) && visit(&h.startSecond, 1) &&
              visit(&h.epochCount, 1) && visit(h.dataUsed, 5) && visit(h.coordSystem, 5) &&
              visit(h.orbitLabel, 3) && visit(h.agency, 4) && visit(h.reserved35, 1) && visit(&h.gpsWeek, 1) &&
              visit(&h.weekSeconds, 1) && visit(&h.epochInterval, 1) && visit(&h.startMjd, 1) &&
              visit(&h.startDayFraction, 1) && visit(&h.satCount, 1) && visit(h.reserved67, 5) &&
              visit(h.prnList, ef18PrnListSize) && visit(h.reserved157, 5) &&
              visit(h.accuracy, ef18PrnListSize) && visit(h.reserved247, 5) && visit(h.reserved252, 108);
    for (auto& group : h.floatGroups)
        ok = ok && visit(group.values, 2) && visit(group.tail, 2);
    for (auto& group : h.integerGroups)
        ok = ok && visit(&group.first, 1) && visit(group.values, 8) && visit(group.tail, 2);
    return ok && visit(h.reserved504, 288);
}

#endif
