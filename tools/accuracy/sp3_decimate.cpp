/*
 * Filters the lines in one pass, then overwrites the epoch count and interval in the first two
 * lines at fixed columns.
 */
#include "sp3_decimate.h"

#include <cstdio>

std::vector<std::string> decimateSp3Lines(const std::vector<std::string>& lines, double interval, int keepEvery)
{
    std::vector<std::string> out;
    int epoch = -1;
    int kept = 0;
    for (const std::string& line : lines) {
        if (line.rfind("* ", 0) == 0)
            ++epoch;
        // Header lines pass because epoch is still -1; with keepEvery 2, epochs 0, 2, 4 stay with
        // their records.
        if (epoch >= 0 && epoch % keepEvery != 0 && line.rfind("EOF", 0) != 0)
            continue;
        if (line.rfind("* ", 0) == 0)
            ++kept;
        out.push_back(line);
    }
    char field[32];
    std::snprintf(field, sizeof field, "%7d", kept);
    out[0].replace(32, 7, field);
    std::snprintf(field, sizeof field, "%14.8f", keepEvery * interval);
    out[1].replace(24, 14, field);
    return out;
}
