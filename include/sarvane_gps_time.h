// Sarvane: the GPS time the library's queries take.
#ifndef SARVANE_GPS_TIME_PUBLIC_H
#define SARVANE_GPS_TIME_PUBLIC_H

#include <cstdint>

// A GPS time as the host passes it: seconds of the GPS week, then the week.
// The library reads only these two fields and never changes them. The
// layout is part of the library's binary interface.
struct Gps_Time {
    double seconds;
    std::uint16_t week;
};

#endif
