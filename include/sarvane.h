// Sarvane: GPS satellite positions, velocities and clocks interpolated from
// precise orbits in EF18 files, and the satellite geometry seen by a receiver.
#ifndef SARVANE_H
#define SARVANE_H

#include <cstdint>

#include "sarvane_version.h"

#if defined(_WIN32)
#  if defined(SARVANE_BUILDING)
#    define SARVANE_API __declspec(dllexport)
#  else
#    define SARVANE_API __declspec(dllimport)
#  endif
#else
#  define SARVANE_API __attribute__((visibility("default")))
#endif

// A GPS time as the host passes it: seconds of the GPS week, then the week.
// The library reads only these two fields and never changes them.
struct Gps_Time {
    double seconds;
    std::uint16_t week;
};

class EphEcf;
class EphEf18Ecf;

class SARVANE_API Sarvane {
public:
    // orbitType chooses the file family: 1 weekly ".prc", 2 daily ".orb",
    // 3 half-day ".orb", 4 daily ".ore" (wide encoding); 0 and any other
    // value weekly ".eph".
    Sarvane(int orbitType = 4);
    Sarvane(const Sarvane& other);
    ~Sarvane();
    Sarvane& operator=(const Sarvane& other);

    void SetOrbitType(int orbitType);
    // The directory that holds the EF18 files; null for none. The library
    // keeps its own copy.
    void setOrbitPath(const char* directory);

    // Each query returns 1 when done and 0 when the satellite or the time
    // cannot be served; on 0 the outputs stay untouched, except that xecf3
    // and xecf7 write -0.5 as sine of elevation when the satellite cannot be
    // evaluated at transmission time.
    int xsat3(int prn, const Gps_Time& t, double pos[3]);
    int xsat7(int prn, const Gps_Time& t, double state[7]);
    int xecf3(double pseudorange, const double receiver[3], int prn, const Gps_Time& t,
              double& range, double& sinElevation, double pos[3]);
    int xecf7(double pseudorange, const double receiver[3], int prn, const Gps_Time& t,
              double& range, double& sinElevation, double state[7]);

private:
    int orbitType;
    EphEcf* geometry;   // the engine's geometry view; not owning
    EphEf18Ecf* engine; // owned
};

#endif
