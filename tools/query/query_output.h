#ifndef SARVANE_QUERY_OUTPUT_H
#define SARVANE_QUERY_OUTPUT_H

#include <ostream>
#include <string>
#include <vector>

#include "orbit_query.h"

enum class OutputFormat { csv, json, table };

struct OutputOptions {
    OutputFormat format = OutputFormat::table;
    bool hex = false; // doubles as C hexadecimal floats, exact to the bit (no elevation angle)
    QueryColumns columns;
    bool geometry = false;
    int orbitType = 4;
};

// Writes one row per query, with a header, in the chosen format. Rows of a
// table are held until finish() to align the columns.
class ResultWriter {
public:
    ResultWriter(std::ostream& out, const OutputOptions& options);
    void add(const OrbitQuery& query, const OrbitAnswer& answer);
    void finish();

private:
    std::string number(double value, int decimals, bool scientific = false) const;
    void writeRow(const std::vector<std::string>& cells);

    std::ostream& out;
    OutputOptions options;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> tableRows;
    bool firstJsonRow = true;
};

#endif
