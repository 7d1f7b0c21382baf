#ifndef SARVANE_SP3_ORACLE_H
#define SARVANE_SP3_ORACLE_H

#include <map>
#include <string>
#include <utility>
#include <vector>

// The records of one system in SP3 files as their P lines write them, cut
// out by column: what the tests compare the converter's output with. Only
// the epoch lines and the system's P lines are read; first and last are
// those of the files that hold the system.
struct Sp3Text {
    std::string coordinate[3];
    std::string clock;
};

struct Sp3Oracle {
    std::map<std::pair<long long, int>, Sp3Text> records; // by GPS second and number
    long long first = 0, last = 0;                        // GPS seconds

    const Sp3Text* find(long long second, int prn) const
    {
        const auto it = records.find({second, prn});
        return it == records.end() ? nullptr : &it->second;
    }
    // Satellites with a record at an epoch.
    int countAt(long long second) const;
};

Sp3Oracle readSp3Oracle(const std::vector<std::string>& paths, char system = 'G');

// A field of six decimals as an integer of millionths ("-1.500000": -1500000).
long long millionths(std::string field);
// n / d rounded to nearest, halves away from zero, in integers.
long long roundedQuotient(long long n, long long d);
// What the compact encoding must hold for a coordinate field in km (units
// of 0.05 m), and the clock field for a clock in us (units of 1e-10 s).
inline long long compactUnitsOf(const std::string& km) { return roundedQuotient(millionths(km), 50); }
inline long long clockUnitsOf(const std::string& us) { return roundedQuotient(millionths(us), 100); }

#endif
