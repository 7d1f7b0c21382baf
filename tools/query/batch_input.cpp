/*
 * Turns CSV text into satellite queries, one physical line at a time, without ever holding more
 * than a bounded part of a line. readBlock counts and filters the lines and hands each remaining
 * one to parse, which splits it into fields and checks them with the parse functions, also called
 * on their own for command-line values. A malformed line becomes a BatchLine with an error text,
 * while a failing stream throws. Two pieces of state last across blocks: lineNumber, and
 * firstForm, which the first line with an accepted field count fixes for the rest of the batch.
 */
#include "batch_input.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "ef18_slot.h"
#include "gps_time.h"
#include "leap_seconds.h"
#include "tool_error.h"
#include "topocentric.h"
#include "week_seconds.h"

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
    // getline yields nothing after a final comma, so the empty last field is added here: "a,b,"
    // gives three fields, not two. An empty line gives none.
    if (!line.empty() && line.back() == ',')
        fields.push_back("");
    return fields;
}

// The next line of `in` without its '\n', of which at most
// maxBatchLineBytes bytes are kept in `line`; `length` is the whole line's.
// False at the end of the input. Reads the stream buffer directly: an
// over-long line is skipped without being held.
bool readBoundedLine(std::istream& in, std::string& line, std::uint64_t& length)
{
    using Traits = std::istream::traits_type;
    line.clear();
    length = 0;
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    for (;;) {
        const Traits::int_type c = buffer->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            // Only eofbit is set, so a last line without '\n' still comes back as a line, and the
            // next call returns false.
            in.setstate(std::ios::eofbit);
            return any;
        }
        any = true;
        if (Traits::to_char_type(c) == '\n')
            return true;
        if (line.size() < maxBatchLineBytes)
            line.push_back(Traits::to_char_type(c));
        // Counts the bytes that are dropped too, which is how the caller recognises an over-long
        // line. A '\r' before the '\n' counts as well.
        ++length;
    }
}

bool parseFinite(const std::string& text, double& value)
{
    return parseNumber(text, value) && std::isfinite(value);
}

// A header line, as the tool's own CSV output begins: "prn,week,sow".
bool isHeaderLine(const std::string& text) { return text.rfind("prn", 0) == 0; }

constexpr const char* formsText = "expected prn,week,sow or prn,time, optionally followed by x,y,z,pseudorange";

// A NUL as the two characters \0: a message is passed on as a C string,
// which would end at the NUL.
std::string visibleNuls(std::string text)
{
    // The search resumes after the two characters just written.
    for (std::size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 2))
        text.replace(at, 1, "\\0");
    return text;
}

// [sign]digits[.digits][e[sign]digits], digits on at least one side of the
// point: strtod alone would also take blanks before the number, "0x10" (16),
// "inf" and "nan".
bool isDecimalNumber(const std::string& text)
{
    // The position is shared with the lambda, which moves it past a run of digits and returns how
    // many there were. So "5." and ".5" pass, while "." and "1e" fail.
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == text.size();
}

} // namespace

std::string quotedExcerpt(const std::string& text, std::uint64_t length)
{
    if (length <= maxQuotedBytes && text.size() == length)
        return "'" + visibleNuls(text) + "'";
    // True for a UTF-8 continuation byte, whose top two bits are 10.
    const auto continuation = [&](std::size_t at) {
        return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    };
    // The cut moves back until it stands before a character's first byte. With a three-byte
    // character starting at offset 39, the cut goes from 40 to 39 and the character is left out
    // whole.
    std::size_t cut = std::min(text.size(), maxQuotedBytes);
    // A UTF-8 character has at most three bytes after its first.
    for (int k = 0; k < 3 && cut > 0 && cut < text.size() && continuation(cut); ++k)
        --cut;
    return "'" + visibleNuls(text.substr(0, cut)) + "...' of " + std::to_string(length) + " bytes";
}

bool parseNumber(const std::string& text, double& value)
{
    if (!isDecimalNumber(text))
        return false;
    char* end = nullptr;
    // strtod reports overflow only through errno and does not clear it on success, so an old value
    // would refuse a good number. On overflow, value has been written although the result is
    // false.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno == 0;
}

bool parseInteger(const std::string& text, long& value)
{
    // For empty text strtol stops at the start, which is also the end, and the test below would
    // accept it as 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() + text.size() && errno == 0;
}

bool takeUtcMark(std::string& text)
{
    if (text.empty() || (text.back() != 'Z' && text.back() != 'z'))
        return false;
    text.pop_back();
    return true;
}

bool parseServedSatellite(const std::string& text, SatelliteId& id, std::string& fault)
{
    const std::optional<SatelliteId> typed = parseSatelliteId(text);
    if (!typed || typed->number < 1 || typed->number > ef18MaxPrn) {
        fault = "bad satellite " + quotedExcerpt(text) +
                " (an id such as G05 or E11, numbers 1 to 64, or a GPS PRN 1 to 64)";
        return false;
    }
    id = *typed;
    return true;
}

bool parseTimeText(const std::string& text, bool utc, Gps_Time& t, std::string& fault)
{
    std::string plain = text;
    // The mark can only turn UTC on; a text without one keeps the caller's choice.
    utc = takeUtcMark(plain) || utc;
    CalendarTime c;
    if (!parseIsoTime(plain, c)) {
        fault = "bad time " + quotedExcerpt(text) + " (YYYY-MM-DDTHH:MM:SS, years 1980 to 2999)";
        return false;
    }
    const GpsTicks given = gpsTicksFromCalendar(c);
    if (given < 0) { // in either scale: UTC began after GPS time
        fault = "time " + quotedExcerpt(text) + " is before the GPS epoch, 1980-01-06";
        return false;
    }
    const GpsTicks ticks = utc ? gpsFromUtc(given) : given;
    // Whole weeks and the rest of the week, split in integer ticks so that only the final division
    // is in floating point. 2019-04-11T12:00:00 GPS time becomes week 2048 and 388800 s.
    t.week = static_cast<std::uint16_t>(ticks / ticksPerWeek); // below 65535 for years up to 2999
    t.seconds = static_cast<double>(ticks % ticksPerWeek) / static_cast<double>(ticksPerSecond);
    return true;
}

BatchReader::BatchReader(std::istream& in, std::string sourceName, bool utc, const double* receiver,
                         double pseudorange)
    : in(in), sourceName(std::move(sourceName)), utc(utc), haveReceiver(receiver != nullptr),
      pseudorange(pseudorange)
{
    // The values are copied, so the caller's array need not outlive the constructor; a null
    // pointer is never read.
    for (int k = 0; haveReceiver && k < 3; ++k)
        this->receiver[k] = receiver[k];
}

bool BatchReader::readBlock(std::size_t count, std::vector<BatchLine>& lines)
{
    lines.clear();
    std::string line;
    std::uint64_t length = 0;
    while (lines.size() < count) {
        try {
            if (!readBoundedLine(in, line, length))
                break;
        } catch (const std::exception&) { // the stream buffer's read error
            throw errorIn(sourceName, "read error");
        }
        ++lineNumber;
        const std::string text = trim(line);
        if (!text.empty() && text[0] == '#')
            continue;
        // Tested after comments, so an over-long comment is just skipped, but before blank lines,
        // because the unread rest of a line that starts with 4096 blanks is unknown.
        if (length > maxBatchLineBytes) {
            BatchLine b;
            b.lineNumber = lineNumber;
            b.error = errorAt(sourceName, lineNumber,
                              "a line longer than " + std::to_string(maxBatchLineBytes) +
                                  " bytes: " + quotedExcerpt(line, length))
                          .what();
            lines.push_back(std::move(b));
            continue;
        }
        if (text.empty() || (lineNumber == 1 && isHeaderLine(text)))
            continue;
        lines.push_back(parse(text));
    }
    if (in.bad())
        throw errorIn(sourceName, "read error");
    return !lines.empty();
}

BatchLine BatchReader::parse(const std::string& text)
{
    BatchLine b;
    b.lineNumber = lineNumber;
    // Returns a copy of b with ok still false; its query may be partly filled.
    const auto fail = [&](const std::string& fault) {
        b.error = errorAt(sourceName, lineNumber, fault).what();
        return b;
    };
    if (isHeaderLine(text))
        return fail("a repeated header line " + quotedExcerpt(text) +
                    " (a header is read only as the first line)");
    const std::vector<std::string> f = splitFields(text);
    const std::size_t n = f.size();
    if (n < 2 || n > 7 || n == 4 || n == 5)
        return fail(std::string(formsText) + ", found " + std::to_string(n) + " fields");
    // 2 and 6 fields: an ISO time; 3 and 7: week and seconds.
    const bool iso = n == 2 || n == 6;
    // The first line of a known form sets whether the batch has geometry.
    const int form = n >= 6 || haveReceiver ? 1 : 0;
    // 1 stands for geometry, 0 for none. The form is settled before the fields are checked, so a
    // line with a bad satellite still fixes it. With a command-line receiver the form is 1 for
    // lines of 3 and 7 fields alike, and they may be mixed.
    if (firstForm == -1)
        firstForm = form;
    else if (form != firstForm)
        return fail(firstForm == 1 ? "no receiver and pseudorange, unlike the first query line"
                                   : "receiver and pseudorange, unlike the first query line");
    // The receiver fields start right after the time: at f[2] for an ISO time, at f[3] for week
    // and seconds.
    const std::size_t timeFields = iso ? 1 : 2;
    OrbitQuery& q = b.query;
    std::string fault;
    if (!parseServedSatellite(f[0], q.satellite, fault))
        return fail(fault);
    if (iso) {
        if (!parseTimeText(f[1], utc, q.t, fault))
            return fail(fault);
    } else {
        long week = 0;
        // The range is checked while week is still a long, before the narrowing to 16 bits below.
        if (!parseInteger(f[1], week) || !isGpsWeek(week))
            return fail("bad GPS week " + quotedExcerpt(f[1]) + " (0 to 65535)");
        // Any finite value passes, including negative ones and those beyond the end of the week.
        if (!parseFinite(f[2], q.t.seconds))
            return fail("bad seconds of week " + quotedExcerpt(f[2]));
        q.t.week = static_cast<std::uint16_t>(week);
    }
    if (n > timeFields + 1) {
        q.geometry = true;
        for (int k = 0; k < 3; ++k)
            if (!parseFinite(f[timeFields + 1 + k], q.receiver[k]))
                return fail("bad receiver coordinate " + quotedExcerpt(f[timeFields + 1 + k]));
        if (!parseFinite(f[timeFields + 4], q.pseudorange))
            return fail("bad pseudorange " + quotedExcerpt(f[timeFields + 4]));
        fault = receiverRadiusFault(q.receiver);
        if (!fault.empty())
            return fail(fault);
    } else if (haveReceiver) {
        // Reached only when the line has no receiver of its own, so a line's own fields take
        // precedence over the command line's.
        q.geometry = true;
        std::copy(receiver, receiver + 3, q.receiver);
        q.pseudorange = pseudorange;
    }
    b.ok = true;
    return b;
}

bool BatchReader::settleGeometry()
{
    // Storing the choice binds later lines to it. If the first block holds only lines with a wrong
    // field count and there is no command-line receiver, 0 is settled, and a later 7-field line is
    // in error rather than changing the form midway.
    if (firstForm == -1)
        firstForm = haveReceiver ? 1 : 0;
    return firstForm == 1;
}
