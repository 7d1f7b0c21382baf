#ifndef SARVANE_PY_QUERY_RULES_H
#define SARVANE_PY_QUERY_RULES_H

// What the package shares with the query tool: why a query is not
// available, the leap seconds between UTC and GPS time, and the azimuth and
// elevation of a satellite seen from a receiver. Each has one home, with
// the tools; this file only adapts it to the package.

#include <cstdint>
#include <string>

enum class QueryKind { position, state, geometry };

// Finds the reason codes of refused queries on one directory and orbit
// type, as the query tool names them ("no-directory", "no-file", ...).
class ReasonFinder {
public:
    ReasonFinder(const std::string& directory, int orbitType);
    const char* reason(QueryKind kind, int prn, int week, double seconds);

private:
    std::string directory;
    int orbitType;
};

// GPS − UTC in seconds at the UTC instant given as nanoseconds since
// 1980-01-06 00:00:00 UTC; false before that date.
bool gpsMinusUtc(std::int64_t utcNanoseconds, int& seconds);

// Azimuth and elevation (degrees) of the Earth-fixed satellite position
// seen from the Earth-fixed receiver position (m).
void azimuthElevation(const double receiver[3], const double satellite[3], double& azimuth, double& elevation);

// Whether the three rules above are those of the tools yet.
bool queryRulesAvailable();

#endif
