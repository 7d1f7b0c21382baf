#ifndef SARVANE_GNSS_SYSTEMS_H
#define SARVANE_GNSS_SYSTEMS_H

// The GNSS systems as SP3 and RINEX name them by one letter: the one table
// of the library (a directory's system record names one of them) and of
// the tools (satellite_id.h).
struct GnssSystem {
    char letter;      // 'G', 'R', 'E', 'C', 'J', 'I', 'S', 'L'
    const char* name; // "GPS", "GLONASS", ...
};

constexpr char gpsLetter = 'G';

constexpr int gnssSystemCount = 8;
// GPS first.
inline constexpr GnssSystem gnssSystemTable[gnssSystemCount] = {
    {'G', "GPS"},  {'R', "GLONASS"}, {'E', "Galileo"}, {'C', "BeiDou"},
    {'J', "QZSS"}, {'I', "NavIC"},   {'S', "SBAS"},    {'L', "LEO"},
};

// The system of a letter; null for a letter that names none.
constexpr const GnssSystem* findGnssSystem(char letter)
{
    for (const GnssSystem& s : gnssSystemTable)
        if (s.letter == letter)
            return &s;
    return nullptr;
}

#endif
