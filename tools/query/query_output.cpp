/*
 * Turns each added answer or visible satellite into a list of text cells, one per column, and
 * writes it as CSV, JSON or an aligned table. The constructor fixes the columns from the options,
 * and both add() overloads must push their cells in that same order, since cells are matched to
 * names and number flags by index alone. CSV and JSON rows go out at once through writeRow();
 * table rows wait in tableRows until flush() or finish() has writeTable() measure and print them.
 * JSON output is complete only after finish() closes the array.
 */
#include "query_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gps_time.h"
#include "leap_seconds.h"

namespace {

constexpr double degreesPerRadian = 180.0 / M_PI;

const char* statusText(AnswerStatus s)
{
    // With no default label, a compiler that checks enum switches can report an enumerator that
    // has no case here.
    switch (s) {
    case AnswerStatus::ok:
        return "ok";
    case AnswerStatus::error:
        return "error";
    case AnswerStatus::unavailable:
        break;
    }
    return "unavailable";
}

// A CSV field, quoted when it holds a comma, a quote or a line end.
std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    // An inner quote is doubled: a"b becomes "a""b".
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

namespace {

// The length of the well-formed UTF-8 character at text[at] (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF); 0 when the bytes
// there are none.
std::size_t utf8Length(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    // Leads 0xC0 and 0xC1 could only begin overlong forms, and 0x80 to 0xBF are continuation
    // bytes, so all of these fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 to E0 9F would be overlong, and ED A0 upwards would encode surrogates. The second
        // byte alone tells these cases apart, so later bytes need just the general continuation
        // test.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 80 to F0 8F would be overlong; F4 90 upwards would pass U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    // The size test must come first: it keeps byte(at + 1) and the loop below inside the text when
    // a character is cut off at its end.
    if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

} // namespace

std::string jsonString(const std::string& text)
{
    std::string s = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            s += escape;
        } else if (c >= 0x80) {
            // JSON is UTF-8: a byte that starts no character (input echoed
            // from a line in error) becomes U+FFFD, the replacement character.
            const std::size_t length = utf8Length(text, at);
            if (length == 0) {
                s += "\\ufffd";
                // Steps over one byte only, so that a good character right after a bad byte is
                // kept. A text ending in the cut-off pair E2 82 yields two replacement characters.
                ++at;
                continue;
            }
            s.append(text, at, length);
            at += length;
            continue;
        } else {
            s += static_cast<char>(c);
        }
        ++at;
    }
    return s + "\"";
}

// Keeps a reference to the stream, which must outlive the writer, but its own copy of the options.
// The order of the column() calls is the contract for both add() overloads: a column added or
// moved here needs the same change there.
ResultWriter::ResultWriter(std::ostream& out, const OutputOptions& options) : out(out), options(options)
{
    // Grows header and numeric together, so that one index serves both.
    const auto column = [this](const char* name, bool isNumber) {
        header.push_back(name);
        numeric.push_back(isNumber);
    };
    column("sat", false); // the id, "E11": prn is the number within its system
    column("prn", true);
    column("gps_week", true); // the names say the time scale: week and seconds are GPS time
    column("gps_sow", true);
    if (options.showTime)
        column(options.utc ? "utc_time" : "gps_time", false);
    column("status", false);
    if (options.visible) {
        for (const char* name : {"azimuth", "elevation", "range", "x", "y", "z"})
            column(name, true);
    } else {
        for (const char* name : {"x", "y", "z"})
            column(name, true);
        if (options.columns.velocity)
            for (const char* name : {"vx", "vy", "vz"})
                column(name, true);
        if (options.columns.clock) {
            column("clock", true);
            column("clock_source", false);
        }
        if (options.columns.relativity)
            column("relativity", true);
        if (options.geometry) {
            column("range", true);
            column("sin_elevation", true);
        }
        // The elevation is the tool's own arcsine, whose last bit differs
        // between C runtimes: not part of the exact output.
        if (options.geometry && !options.hex)
            column("elevation_deg", true);
    }
    column("reason", false);
    column("note", false);
    width.assign(header.size(), 0);
    if (options.format == OutputFormat::csv) {
        writeRow(header);
        headerWritten = true;
    } else if (options.format == OutputFormat::json) {
        out << "[";
    }
}

// In hex mode decimals and scientific have no effect: 3.0 gives 0x1.8p+1.
std::string ResultWriter::number(double value, int decimals, bool scientific) const
{
    if (!std::isfinite(value))
        return ""; // no number: null in JSON, an empty cell elsewhere
    char text[64];
    if (options.hex)
        std::snprintf(text, sizeof text, "%a", value);
    else
        std::snprintf(text, sizeof text, scientific ? "%.*e" : "%.*f", decimals, value);
    return text;
}

// week, sow and the calendar time when shown; empty cells when unknown.
std::vector<std::string> ResultWriter::timeCells(const Gps_Time& t, bool known) const
{
    std::vector<std::string> cells = {known ? std::to_string(t.week) : "", known ? number(t.seconds, 3) : ""};
    if (options.showTime) {
        std::string text;
        // NaN fails this comparison too, so seconds that are not finite or are huge leave the
        // calendar cell empty, but still present.
        if (known && std::fabs(t.seconds) < 1e10) {
            const double ticks = std::round(t.seconds * static_cast<double>(ticksPerSecond));
            // Seconds may be negative or exceed a week, as the sum carries over: week 2000 with -1
            // s is the last second of week 1999.
            const GpsTicks gps = t.week * ticksPerWeek + static_cast<GpsTicks>(ticks);
            if (gps >= 0)
                text = formatIsoTime(calendarFromGpsTicks(options.utc ? utcFromGps(gps) : gps));
        }
        cells.push_back(text);
    }
    return cells;
}

void ResultWriter::add(const OrbitQuery& q, const OrbitAnswer& a)
{
    // A query in error has no satellite or time to show; an unavailable one still names both.
    const bool known = a.status != AnswerStatus::error;
    std::vector<std::string> cells = {known ? q.satellite.text() : "",
                                      known ? std::to_string(q.satellite.number) : ""};
    for (std::string& c : timeCells(q.t, known))
        cells.push_back(std::move(c));
    cells.push_back(statusText(a.status));
    // The number of cells between status and the closing reason and note. With x, y, z, velocity
    // and clock it is 3 + 3 + 2 = 8, and each branch below must push exactly that many.
    const std::size_t valueCount = header.size() - cells.size() - 2;
    if (a.available()) {
        for (double v : a.pos)
            cells.push_back(number(v, 4));
        if (options.columns.velocity)
            for (double v : a.velocity)
                cells.push_back(number(v, 6));
        if (options.columns.clock) {
            cells.push_back(number(a.clock, 12, true));
            cells.push_back(a.clockSource);
        }
        if (options.columns.relativity)
            cells.push_back(number(a.relativity, 12, true));
        if (options.geometry) {
            cells.push_back(number(a.range, 4));
            cells.push_back(number(a.sinElevation, 9));
            // The clamp keeps a sine that rounding has pushed just past 1 from giving NaN, and so
            // an empty cell. The hex test must match the one in the constructor.
            if (!options.hex)
                cells.push_back(number(std::asin(std::clamp(a.sinElevation, -1.0, 1.0)) * degreesPerRadian, 4));
        }
    } else if (a.clockOnly && options.columns.clock) {
        // Blanks for the position, and the velocity if shown, put the clock under its own heading;
        // the remaining columns are blanked after it.
        const std::size_t before = options.columns.velocity ? 6 : 3;
        cells.insert(cells.end(), before, "");
        cells.push_back(number(a.clock, 12, true));
        cells.push_back(a.clockSource);
        cells.insert(cells.end(), valueCount - before - 2, "");
    } else {
        cells.insert(cells.end(), valueCount, "");
    }
    cells.push_back(a.reason);
    cells.push_back(a.note);
    addRow(std::move(cells));
}

// Fills the columns that the constructor sets up when options.visible is true. A row that is not
// ok shows just the system letter as its satellite.
void ResultWriter::add(const VisibleRow& r)
{
    const bool available = r.status == AnswerStatus::ok;
    std::vector<std::string> cells = {available ? SatelliteId{r.system, r.prn}.text()
                                                : std::string(1, r.system),
                                      available ? std::to_string(r.prn) : ""};
    for (std::string& c : timeCells(r.t, true))
        cells.push_back(std::move(c));
    cells.push_back(statusText(r.status));
    if (available) {
        cells.push_back(number(r.azimuth, 4));
        cells.push_back(number(r.elevation, 4));
        cells.push_back(number(r.range, 4));
        for (double v : r.pos)
            cells.push_back(number(v, 4));
    } else {
        // One blank for each of azimuth, elevation, range, x, y and z.
        cells.insert(cells.end(), 6, "");
    }
    cells.push_back(r.reason);
    cells.push_back(r.note);
    addRow(std::move(cells));
}

void ResultWriter::addRow(std::vector<std::string> cells)
{
    if (options.format == OutputFormat::table)
        tableRows.push_back(std::move(cells));
    else
        writeRow(cells);
}

void ResultWriter::writeRow(const std::vector<std::string>& cells)
{
    if (options.format == OutputFormat::csv) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            out << (i ? "," : "") << csvField(cells[i]);
        out << '\n';
        return;
    }
    // JSON: numbers as numbers (hex floats as strings), empty cells as null.
    out << (firstJsonRow ? "\n  {" : ",\n  {");
    firstJsonRow = false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        out << (i ? ", " : "") << '"' << header[i] << "\": ";
        const std::string& c = cells[i];
        if (c.empty())
            out << "null";
        else if (!numeric[i] || c.find('x') != std::string::npos) // text, or a hex float
            out << jsonString(c);
        else
            out << c;
    }
    out << '}';
}

// The held rows, aligned: each column as wide as its widest cell so far.
void ResultWriter::writeTable()
{
    // Widths only grow and are kept between flushes, so later blocks never get narrower than
    // earlier ones.
    for (std::size_t i = 0; i < header.size(); ++i) {
        width[i] = std::max(width[i], header[i].size());
        for (const auto& row : tableRows)
            width[i] = std::max(width[i], row[i].size());
    }
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // Cannot wrap below zero, as the loop above has measured the header and every held
            // row.
            const std::size_t pad = width[i] - cells[i].size();
            text += (i ? "  " : "") +
                    (numeric[i] ? std::string(pad, ' ') + cells[i] : cells[i] + std::string(pad, ' '));
        }
        // On an all-blank line the search gives npos, and npos + 1 is 0, which erases the whole
        // text.
        text.erase(text.find_last_not_of(' ') + 1);
        out << text << '\n';
    };
    if (!headerWritten)
        line(header);
    headerWritten = true;
    for (const auto& row : tableRows)
        line(row);
    tableRows.clear();
}

void ResultWriter::flush()
{
    // With no rows held, nothing is printed, not even the header; finish() sees to that for an
    // empty table.
    if (options.format == OutputFormat::table && !tableRows.empty())
        writeTable();
    out.flush();
}

// Call it once, after the last row: a second call would close the JSON array again. With no rows,
// JSON gives [] and a table its header line.
void ResultWriter::finish()
{
    if (options.format == OutputFormat::json)
        out << (firstJsonRow ? "]\n" : "\n]\n");
    else if (options.format == OutputFormat::table && (!tableRows.empty() || !headerWritten))
        writeTable();
    out.flush();
}
