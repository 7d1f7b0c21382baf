/*
 * Cuts SP3 records out of text lines by column and keeps the fields as strings, so that tests can
 * derive expected values in integer arithmetic. An epoch line sets the time under which the P
 * lines after it are stored. If a later file repeats an epoch and satellite, its record replaces
 * the earlier one.
 */
#include "sp3_oracle.h"

#include <algorithm>
#include <cstdlib>

#include "gps_time.h"
#include "tool_test_support.h"

int Sp3Oracle::countAt(long long second) const
{
    int n = 0;
    // Keys sort by second first, so the records of one epoch are adjacent.
    for (auto it = records.lower_bound({second, 0}); it != records.end() && it->first.first == second; ++it)
        ++n;
    return n;
}

Sp3Oracle readSp3Oracle(const std::vector<std::string>& paths, char system)
{
    Sp3Oracle o;
    o.first = -1;
    const std::string record = std::string("P") + system;
    for (const std::string& path : paths) {
        long long t = 0, first = -1, last = 0;
        bool holds = false;
        for (const std::string& l : readTextLines(path)) {
            if (l.rfind("*  ", 0) == 0) {
                const int y = std::stoi(l.substr(3, 4)), mo = std::stoi(l.substr(8, 2));
                const int d = std::stoi(l.substr(11, 2)), h = std::stoi(l.substr(14, 2));
                const int mi = std::stoi(l.substr(17, 2));
                t = (daysFromCivil(y, mo, d) - daysFromCivil(1980, 1, 6)) * 86400LL + h * 3600 + mi * 60;
                first = first < 0 ? t : std::min(first, t);
                last = std::max(last, t);
            } else if (l.rfind(record, 0) == 0) {
                Sp3Text r;
                for (int k = 0; k < 3; ++k)
                    r.coordinate[k] = l.substr(4 + 14 * static_cast<std::size_t>(k), 14);
                r.clock = l.size() >= 60 ? l.substr(46, 14) : "";
                o.records[{t, std::stoi(l.substr(2, 2))}] = r;
                holds = true;
            }
        }
        // A file without the system leaves the overall span unchanged.
        if (holds) {
            o.first = o.first < 0 ? first : std::min(o.first, first);
            o.last = std::max(o.last, last);
        }
    }
    return o;
}

long long millionths(std::string field)
{
    // A field without a point makes erase throw std::out_of_range.
    field.erase(field.find('.'), 1);
    return std::stoll(field);
}

long long roundedQuotient(long long n, long long d)
{
    // Expects d > 0. For -75 / 50, q is -1 and r is -25; twice 25 reaches 50, so the result is -2.
    // The sign comes from n because q may be 0.
    const long long q = n / d, r = n % d;
    return 2 * std::llabs(r) >= d ? q + (n < 0 ? -1 : 1) : q;
}
