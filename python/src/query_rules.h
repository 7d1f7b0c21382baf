#ifndef SARVANE_PY_QUERY_RULES_H
#define SARVANE_PY_QUERY_RULES_H

// What the package shares with the query tool, adapted to its arrays: why
// a query was refused, the leap seconds between UTC and GPS time, and the
// azimuth and elevation of a satellite seen from a receiver. The rules
// themselves live with the tools (refusal_reason.h, leap_seconds.h,
// topocentric.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class QueryKind { position, state, geometry };

class RefusalFinder;

// The reason codes of refused queries of one system's satellites under an
// orbit directory (the one given, as the query tool's --dir) and of one
// orbit type, as the query tool names them ("no-directory", "no-file",
// ...). Reads each file once per finder.
class ReasonFinder {
public:
    ReasonFinder(const std::string& root, int orbitType, char system);
    ~ReasonFinder();
    struct Found {
        const char* code = ""; // "" for a query that was answered
        std::string note;      // the reason in one sentence
    };
    Found reason(QueryKind kind, int prn, int week, double seconds, double pseudorange);

private:
    std::unique_ptr<RefusalFinder> finder;
};

// Every reason code, in the order of the query tool's list of refusals.
std::vector<const char*> reasonCodes();

// GPS − UTC in seconds at the UTC instant given as nanoseconds since
// 1980-01-06 00:00:00 UTC (read with the calendar alone); false before
// that date.
bool gpsMinusUtc(std::int64_t utcNanoseconds, int& seconds);

// Azimuth (degrees from north through east, 0 to below 360) and elevation
// (degrees above the local horizontal plane) of the Earth-fixed satellite
// position seen from the Earth-fixed receiver position (m).
void azimuthElevation(const double receiver[3], const double satellite[3], double& azimuth, double& elevation);

// The Earth-fixed position (m) of a point at geodetic latitude and
// longitude (degrees) and height above the WGS-84 ellipsoid (m).
void receiverFromGeodetic(double latitude, double longitude, double height, double xyz[3]);

#endif
