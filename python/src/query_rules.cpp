/*
 * Adapts the tools' rules for refusals, leap seconds and look angles to plain numbers and arrays.
 * Each function packs its arguments into the tools' own types, makes one call and unpacks the
 * answer; only ReasonFinder keeps state, in the finder it owns.
 */
#include "query_rules.h"

#include "gps_time.h"
#include "leap_seconds.h"
#include "refusal_reason.h"
#include "topocentric.h"

ReasonFinder::ReasonFinder(const std::string& root, int orbitType, char system)
    : finder(std::make_unique<RefusalFinder>(root, orbitType, system))
{
}

// Defined here because the header only declares RefusalFinder, and unique_ptr needs the complete
// type to delete it.
ReasonFinder::~ReasonFinder() = default;

ReasonFinder::Found ReasonFinder::reason(QueryKind kind, int prn, int week, double seconds, double pseudorange)
{
    RefusedQuery q;
    q.prn = prn;
    q.t = Gps_Time{seconds, static_cast<std::uint16_t>(week)};
    // state hands out the clock; geometry forms the transmission time with it.
    q.needsClock = kind != QueryKind::position;
    q.geometry = kind == QueryKind::geometry;
    q.pseudorange = pseudorange;
    const RefusalReason why = finder->find(q);
    return Found{why.code(), why.words};
}

std::vector<const char*> reasonCodes()
{
    std::vector<const char*> codes;
    // Walks the enum by number, so its values must stay contiguous, with noDirectory first and
    // unknown last; one placed outside that range would be left out.
    for (int r = static_cast<int>(Refusal::noDirectory); r <= static_cast<int>(Refusal::unknown); ++r)
        codes.push_back(refusalCode(static_cast<Refusal>(r)));
    return codes;
}

bool gpsMinusUtc(std::int64_t utcNanoseconds, int& seconds)
{
    // On false, seconds is left as it was.
    if (utcNanoseconds < 0)
        return false;
    // The table changes at whole seconds, so the tick at or before the
    // instant gives its leap seconds.
    seconds = gpsMinusUtcAtUtc(floorDiv(utcNanoseconds, nanosecondsPerTick));
    return true;
}

void azimuthElevation(const double receiver[3], const double satellite[3], double& azimuth, double& elevation)
{
    const LookAngles a = lookAngles(receiver, satellite);
    azimuth = a.azimuth;
    elevation = a.elevation;
}

void receiverFromGeodetic(double latitude, double longitude, double height, double xyz[3])
{
    Geodetic g;
    g.latitude = latitude;
    g.longitude = longitude;
    g.height = height;
    ecefFromGeodetic(g, xyz);
}
