#include "query_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double degreesPerRadian = 180.0 / M_PI;

// Every column holds numbers but status (4th) and note (last).
bool numericColumn(std::size_t i, std::size_t columns) { return i != 3 && i + 1 != columns; }

} // namespace

ResultWriter::ResultWriter(std::ostream& out, const OutputOptions& options) : out(out), options(options)
{
    header = {"prn", "week", "sow", "status", "x", "y", "z"};
    if (options.columns.velocity)
        header.insert(header.end(), {"vx", "vy", "vz"});
    if (options.columns.clock)
        header.push_back("clock");
    if (options.geometry)
        header.insert(header.end(), {"range", "sin_elevation"});
    // The elevation is the tool's own arcsine, whose last bit differs
    // between C runtimes: not part of the exact output.
    if (options.geometry && !options.hex)
        header.push_back("elevation_deg");
    header.push_back("note");
    if (options.format == OutputFormat::csv)
        writeRow(header);
    else if (options.format == OutputFormat::json)
        out << "[";
}

std::string ResultWriter::number(double value, int decimals, bool scientific) const
{
    char text[64];
    if (options.hex)
        std::snprintf(text, sizeof text, "%a", value);
    else
        std::snprintf(text, sizeof text, scientific ? "%.*e" : "%.*f", decimals, value);
    return text;
}

void ResultWriter::add(const OrbitQuery& q, const OrbitAnswer& a)
{
    std::vector<std::string> cells = {std::to_string(q.prn), std::to_string(q.t.week),
                                      number(q.t.seconds, 3), a.available ? "ok" : "unavailable"};
    const std::size_t valueCount = header.size() - cells.size() - 1;
    if (a.available) {
        for (double v : a.pos)
            cells.push_back(number(v, 4));
        if (options.columns.velocity)
            for (double v : a.velocity)
                cells.push_back(number(v, 6));
        if (options.columns.clock)
            cells.push_back(number(a.clock, 12, true));
        if (options.geometry) {
            cells.push_back(number(a.range, 4));
            cells.push_back(number(a.sinElevation, 9));
            if (!options.hex)
                cells.push_back(number(std::asin(std::clamp(a.sinElevation, -1.0, 1.0)) * degreesPerRadian, 4));
        }
        cells.push_back("");
    } else {
        cells.insert(cells.end(), valueCount, "");
        const std::string file = fileForRequest(options.orbitType, q.t);
        cells.push_back(file.empty() ? "" : "from " + file);
    }
    if (options.format == OutputFormat::table)
        tableRows.push_back(std::move(cells));
    else
        writeRow(cells);
}

void ResultWriter::writeRow(const std::vector<std::string>& cells)
{
    if (options.format == OutputFormat::csv) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            out << (i ? "," : "") << cells[i];
        out << '\n';
        return;
    }
    // JSON: numbers as numbers (hex floats as strings), empty cells as null.
    out << (firstJsonRow ? "\n  {" : ",\n  {");
    firstJsonRow = false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        out << (i ? ", " : "") << '"' << header[i] << "\": ";
        const std::string& c = cells[i];
        const bool quoted = !numericColumn(i, cells.size()) || (options.hex && c.find('x') != std::string::npos);
        if (c.empty())
            out << "null";
        else if (quoted)
            out << '"' << c << '"';
        else
            out << c;
    }
    out << '}';
}

void ResultWriter::finish()
{
    if (options.format == OutputFormat::json) {
        out << "\n]\n";
        return;
    }
    if (options.format != OutputFormat::table)
        return;
    std::vector<std::size_t> width(header.size());
    for (std::size_t i = 0; i < header.size(); ++i) {
        width[i] = header[i].size();
        for (const auto& row : tableRows)
            width[i] = std::max(width[i], row[i].size());
    }
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::size_t pad = width[i] - cells[i].size();
            const bool right = numericColumn(i, cells.size());
            text += (i ? "  " : "") + (right ? std::string(pad, ' ') + cells[i] : cells[i] + std::string(pad, ' '));
        }
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        out << text << '\n';
    };
    line(header);
    for (const auto& row : tableRows)
        line(row);
}
