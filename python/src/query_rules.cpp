// Placeholders until the query tool's reason finder, leap-second table and
// visibility rule are reusable functions: reasons read "unknown", and the
// time-scale and direction rules are reported as not available, so that
// nothing here becomes a second copy of those rules.
#include "query_rules.h"

#include <limits>

ReasonFinder::ReasonFinder(const std::string& directory, int orbitType) : directory(directory), orbitType(orbitType)
{
}

const char* ReasonFinder::reason(QueryKind, int, int, double) { return "unknown"; }

bool gpsMinusUtc(std::int64_t, int&) { return false; }

void azimuthElevation(const double*, const double*, double& azimuth, double& elevation)
{
    azimuth = elevation = std::numeric_limits<double>::quiet_NaN();
}

bool queryRulesAvailable() { return false; }
