#include "batch_input.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "tool_error.h"

namespace {

std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, ','))
        fields.push_back(trim(field));
    if (!line.empty() && line.back() == ',')
        fields.push_back("");
    return fields;
}

} // namespace

bool parseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno == 0;
}

bool parseInteger(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() + text.size() && errno == 0;
}

std::vector<OrbitQuery> readBatch(std::istream& in, const std::string& sourceName)
{
    std::vector<OrbitQuery> queries;
    std::string line;
    long lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string text = trim(line);
        if (text.empty() || text[0] == '#' || text.rfind("prn", 0) == 0)
            continue;
        const std::vector<std::string> f = splitFields(text);
        if (f.size() != 3 && f.size() != 7)
            throw errorAt(sourceName, lineNumber,
                          "expected 3 fields (prn,week,sow) or 7 (prn,week,sow,x,y,z,pseudorange), found " +
                              std::to_string(f.size()));
        OrbitQuery q;
        long prn = 0, week = 0;
        if (!parseInteger(f[0], prn) || prn < std::numeric_limits<int>::min() ||
            prn > std::numeric_limits<int>::max())
            throw errorAt(sourceName, lineNumber, "bad PRN '" + f[0] + "'");
        if (!parseInteger(f[1], week) || week < 0 || week > 65535)
            throw errorAt(sourceName, lineNumber, "bad GPS week '" + f[1] + "' (0 to 65535)");
        if (!parseNumber(f[2], q.t.seconds))
            throw errorAt(sourceName, lineNumber, "bad seconds of week '" + f[2] + "'");
        q.prn = static_cast<int>(prn);
        q.t.week = static_cast<std::uint16_t>(week);
        if (f.size() == 7) {
            q.geometry = true;
            for (int k = 0; k < 3; ++k)
                if (!parseNumber(f[3 + k], q.receiver[k]))
                    throw errorAt(sourceName, lineNumber, "bad receiver coordinate '" + f[3 + k] + "'");
            if (!parseNumber(f[6], q.pseudorange))
                throw errorAt(sourceName, lineNumber, "bad pseudorange '" + f[6] + "'");
        }
        if (!queries.empty() && queries.front().geometry != q.geometry)
            throw errorAt(sourceName, lineNumber, "all lines must have the same number of fields");
        queries.push_back(q);
    }
    if (in.bad())
        throw errorIn(sourceName, "read error");
    return queries;
}
