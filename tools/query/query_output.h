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
    // A column with the calendar date and time of each query, in UTC when
    // utc, else in GPS time.
    bool showTime = false;
    bool utc = false;
    // Rows of satellites seen from a receiver (see VisibleRow) instead of
    // answers to queries.
    bool visible = false;
};

// A satellite seen from a receiver at one time: where it stands and the
// Earth-fixed position that it was computed from.
// An epoch at which no satellite could be evaluated is one unavailable row
// without a satellite, with the reason.
struct VisibleRow {
    AnswerStatus status = AnswerStatus::ok;
    char system = 'G'; // of the satellite: its id is system and prn
    int prn = 0;
    Gps_Time t{0.0, 0};
    double azimuth = 0.0;   // degrees from north through east
    double elevation = 0.0; // degrees
    double range = 0.0;     // metres from the receiver to pos
    double pos[3] = {0.0, 0.0, 0.0};
    std::string reason; // empty, or the code of why pos is not xecf3's
    std::string note;
};

// Writes one row per query (or per visible satellite) in the chosen format:
// CSV with a header line, a JSON array of objects (always valid JSON: text
// escaped, null for what is missing), or a table whose columns are aligned
// over each flush. Rows are written as they are added, but for a table's,
// which are held until flush() or finish().
class ResultWriter {
public:
    ResultWriter(std::ostream& out, const OutputOptions& options);
    void add(const OrbitQuery& query, const OrbitAnswer& answer);
    void add(const VisibleRow& row);
    // Writes what is held and flushes the stream.
    void flush();
    void finish();

private:
    std::string number(double value, int decimals, bool scientific = false) const;
    std::vector<std::string> timeCells(const Gps_Time& t, bool known) const;
    // A finished row: held until the table's column widths are known, or
    // written at once in the other formats.
    void addRow(std::vector<std::string> cells);
    void writeRow(const std::vector<std::string>& cells);
    void writeTable();

    std::ostream& out;
    OutputOptions options;
    std::vector<std::string> header;
    std::vector<bool> numeric;
    std::vector<std::vector<std::string>> tableRows;
    std::vector<std::size_t> width;
    bool headerWritten = false;
    bool firstJsonRow = true;
};

// The text of a string as a JSON string literal, quotes included.
std::string jsonString(const std::string& text);

#endif
