/*
 * Turns a RINEX clock file into a list of satellite clock biases, read one line at a time. The
 * header comes first because its version settles where the labels stand and how wide the name
 * field is, and the columns of the body records are worked out from that width. The body loop then
 * branches on the record type: satellite records are parsed in full, the others are counted and
 * their continuation lines stepped over. The reader's methods share one current line, which each
 * read replaces. The first fault throws, so a caller gets either a complete result or none.
 */
#include "rinex_clock.h"

#include <charconv>
#include <string_view>

#include "decompress.h"
#include "fixed_decimal.h"
#include "gps_time.h"
#include "line_reader.h"
#include "tool_error.h"

namespace {

constexpr std::string_view versionLabel = "RINEX VERSION / TYPE";
// Version 3.04 widened the header's text to 65 columns and a record's name
// to 9 characters (station names); earlier versions have 60 and 4.
constexpr std::size_t labelColumn = 61, labelColumn304 = 66;
constexpr std::size_t nameWidth = 4, nameWidth304 = 9;
constexpr int maxValues = 6;         // bias, its sigma, rate, its sigma, acceleration, its sigma
constexpr int valuesOnFirstLine = 2; // the rest on one continuation line

// Takes the 20 columns of a label from the given start. The result is a view into `line` and goes
// stale when the line is replaced.
std::string_view labelAt(const std::string& line, std::size_t column)
{
    return trimField(columns(line, column, column + 19));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "[-]d.dddE+dd" (D or E, as Fortran writes it): one number from `at`,
// leading blanks skipped; false where there is none.
bool scanNumber(std::string_view text, std::size_t& at, double& value)
{
    while (at < text.size() && text[at] == ' ')
        ++at;
    const std::size_t start = at;
    std::size_t i = at;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.')
        ++i;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    // Digits on both sides of the point are counted together, so "5." and ".5" pass, while a lone
    // sign or point does not.
    if (digits == 0)
        return false;
    std::string number(text.substr(start, i - start));
    bool exponent = false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'D' || text[i] == 'e' || text[i] == 'd')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+'))
            ++j;
        const std::size_t exponentStart = j;
        while (j < text.size() && isDigit(text[j]))
            ++j;
        if (j == exponentStart)
            return false;
        // std::from_chars knows no D exponent, so the marker is rewritten: "-1.25D-03" is parsed
        // as "-1.25e-03".
        number += 'e';
        number += text.substr(i + 1, j - i - 1);
        i = j;
        exponent = true;
    }
    // A negative value fills its whole field and may follow the exponent of
    // the one before without a blank; any other text may not.
    if (i < text.size() && text[i] != ' ' && !(exponent && text[i] == '-'))
        return false;
    const char* first = number.data();
    // std::from_chars refuses a leading plus, hence the start one character later. A value outside
    // the range of a double comes back as an error and fails the scan.
    const auto [end, error] = std::from_chars(first + (number[0] == '+'), first + number.size(), value);
    if (error != std::errc() || end != first + number.size())
        return false;
    // `at` is left on the character after the number, so the next call picks up a value joined by
    // its minus sign, as in "1.0E-09-2.0E-10".
    at = i;
    return true;
}

// The seconds of an epoch as their F10.6 field writes them: blanks, then
// digits up to the point in the fourth column, then one to six decimals
// (blanks after them). A number shifted within the field ("00000.300"
// would read as 0.3 s) is not such a field.
bool secondsFieldFits(std::string_view field)
{
    // The index counts from 0: " 30.000000" has its point at index 3 and passes, "30.0000000" has
    // it at index 2 and fails.
    constexpr std::size_t point = 3;
    if (field.size() != 10 || field[point] != '.')
        return false;
    std::size_t i = 0;
    while (i < point && field[i] == ' ')
        ++i;
    // At least one digit must stand before the point. Blanks may only lead, since the loop below
    // wants digits from the first non-blank on.
    if (i == point)
        return false;
    for (; i < point; ++i)
        if (!isDigit(field[i]))
            return false;
    i = point + 1;
    while (i < field.size() && isDigit(field[i]))
        ++i;
    if (i == point + 1)
        return false;
    for (; i < field.size(); ++i)
        if (field[i] != ' ')
            return false;
    return true;
}

// The values a record announces, scanned from the start of `text`: at most
// `wanted` of them, the first into `first`. What follows the last one
// announced is not part of the record (some products end the line with a
// flag): `trailing` says whether there is any. `ok` is false where a value
// does not parse.
int scanValues(std::string_view text, int wanted, double& first, bool& ok, bool& trailing)
{
    std::size_t at = 0;
    int n = 0;
    double v = 0;
    ok = true;
    trailing = false;
    while (true) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        if (at == text.size())
            return n;
        // This test comes before the scan, so text after the last announced value is never parsed
        // and cannot fail. With two wanted, "1.0E-09 2.0E-10 X" returns 2 with `trailing` set.
        if (n == wanted) {
            trailing = true;
            return n;
        }
        if (!scanNumber(text, at, v)) {
            ok = false;
            return n;
        }
        // Later values are scanned for their form and then dropped.
        if (n == 0)
            first = v;
        ++n;
    }
}

// Good for one call of read(), which moves the collected result out of the object.
class RinexClockReader {
public:
    explicit RinexClockReader(const std::string& path) : in(path) { file.path = inputName(path); }

    RinexClockFile read()
    {
        readHeader();
        readBody();
        return std::move(file);
    }

private:
    // Names the line read last. Where reading has already gone past the faulty record, errorAt is
    // called with a saved number instead.
    ToolError error(const std::string& what) const { return errorAt(file.path, in.lineNumber(), what); }

    void readHeader()
    {
        if (!in.next(line) || !isRinexClockHeaderLine(line))
            throw errorAt(file.path, in.lineNumber(),
                          "not a RINEX clock file (no RINEX VERSION / TYPE line of type C)");
        // The layout is told from where the label stands and then checked against the version, so
        // a file in which the two disagree is refused rather than read at the wrong columns.
        const bool wide = labelAt(line, labelColumn304) == versionLabel;
        file.version = std::string(trimField(columns(line, 1, 9)));
        FixedDecimal v;
        // Two decimals are demanded so that the mantissa is the version in hundredths: "3.04"
        // gives 304, while "3.0" is refused.
        if (!parseFixedDecimal(file.version, v) || v.decimals != 2)
            throw error("bad RINEX version " + quoted(file.version));
        const long hundredths = static_cast<long>(v.mantissa);
        if (hundredths < 200 || hundredths >= 310)
            throw error("RINEX clock version " + file.version + ": only versions 2.x and 3.0x are read");
        const bool expectWide = hundredths >= 304;
        if (wide != expectWide)
            throw error("version " + file.version + " with its header labels in columns " +
                        (wide ? "66-85" : "61-80"));
        label = wide ? labelColumn304 : labelColumn;
        width = wide ? nameWidth304 : nameWidth;
        // Labels other than those tested below are passed over. A repeated ANALYSIS CENTER line
        // replaces the earlier value.
        while (true) {
            if (!in.next(line))
                throw errorAt(file.path, in.lineNumber(), "the header ends without END OF HEADER");
            const std::string_view what = labelAt(line, label);
            if (what == "END OF HEADER")
                return;
            if (what == "TIME SYSTEM ID") {
                const std::string system(trimField(columns(line, 4, 6)));
                if (!system.empty() && system != "GPS")
                    throw error("time system " + quoted(system) + " (columns 4-6): only GPS time is read" +
                                whyTimeScaleIsNotTakenOver(system));
            } else if (what == "ANALYSIS CENTER") {
                file.agency = std::string(trimField(columns(line, 1, 3)));
            }
        }
    }

    void readBody()
    {
        while (in.next(line)) {
            if (isBlank(line))
                continue;
            // The type is compared together with the blank after it, so a line starting "ASX" is
            // an unknown type and not a satellite record.
            const std::string_view type = columns(line, 1, 3);
            if (type == "AS ") {
                readSatelliteRecord();
            } else if (type == "AR " || type == "CR " || type == "DR " || type == "MS ") {
                (type == "AR " ? file.receiverRecords : file.otherRecords) += 1;
                // Even a record that is only counted needs a valid number of values, since that
                // number tells whether the next line belongs to it.
                skipContinuation(valueCount());
            } else {
                throw error("unknown record type " + quoted(columns(line, 1, 2)) +
                            " (AS, AR, CR, DR or MS expected)");
            }
        }
    }

    // The number of values a record announces (columns after its epoch).
    int valueCount()
    {
        // The epoch fills 26 columns and the count the three after it: columns 35-37 with
        // 4-character names, 40-42 with 9-character names.
        const std::size_t at = epochColumn() + 26;
        long n = 0;
        if (!parseInteger(columns(line, at, at + 2), n) || n < 1 || n > maxValues)
            throw error("bad number of values " + quoted(columns(line, at, at + 2)) + " (1 to 6)");
        return static_cast<int>(n);
    }

    // Replaces `line` with the continuation line when more than two values are announced, without
    // looking at its content. Views into the record's first line must not be used afterwards.
    void skipContinuation(int values)
    {
        if (values <= valuesOnFirstLine)
            return;
        // Kept before reading on, so that the message points at the record and not at the end of
        // the file.
        const long record = in.lineNumber();
        if (!in.next(line))
            throw errorAt(file.path, record,
                          "the record announces " + std::to_string(values) +
                              " values, but the file ends before its second line");
    }

    // The type and a blank take columns 1-3, the name follows, then one more blank: the epoch
    // starts in column 9 or 14.
    std::size_t epochColumn() const { return 3 + width + 2; }

    void readSatelliteRecord()
    {
        const std::string_view name = columns(line, 4, 3 + width);
        const std::string_view id = name.substr(0, name.size() < 3 ? name.size() : 3);
        const GnssSystem* system = id.size() == 3 ? gnssSystemOf(id[0]) : nullptr;
        // The order of these tests matters: `system` is non-null only for an id of three
        // characters, which makes the indexing and name.substr(3) valid. Number 00 is refused, and
        // the rest of the name field and the column after it must be blank.
        if (system == nullptr || !isDigit(id[1]) || !isDigit(id[2]) || (id[1] == '0' && id[2] == '0') ||
            !isBlank(name.substr(3)) || columns(line, 4 + width, 4 + width) != " ")
            throw error("bad satellite " + quoted(name) + " (columns 4-" + std::to_string(3 + width) +
                        ": a system letter and two digits)");
        RinexClockRecord r;
        r.satellite = SatelliteId{system->letter, (id[1] - '0') * 10 + (id[2] - '0')};
        // Taken now, because a continuation line moves the reader on.
        r.line = in.lineNumber();
        r.time = readEpoch();
        const int values = valueCount();
        const std::size_t valuesAt = epochColumn() + 29;
        bool ok = true, trailing = false, trailingAfter = false;
        const int expected = values < valuesOnFirstLine ? values : valuesOnFirstLine;
        // The scan runs to the end of the line and not over fixed value columns. A line that ends
        // early yields fewer values than expected, which is reported below.
        const int found = scanValues(columns(line, valuesAt, line.size()), expected, r.offset, ok, trailing);
        if (!ok)
            throw error("a malformed value in " + quoted(trimField(columns(line, valuesAt, line.size()))) +
                        " (from column " + std::to_string(valuesAt) + ")");
        if (found != expected)
            throw error("the record announces " + std::to_string(values) + " values and its line holds " +
                        std::to_string(found) + " (" + std::to_string(expected) + " expected from column " +
                        std::to_string(valuesAt) + ")");
        // The record's last value is on its continuation line: text after
        // the first line's values is no flag but a value out of place.
        if (values > valuesOnFirstLine && trailing)
            throw error("the record announces " + std::to_string(values) + " values and its first line holds " +
                        "more than " + std::to_string(valuesOnFirstLine) + " (from column " +
                        std::to_string(valuesAt) + "; the rest belong on its second line)");
        // Five announced values mean two on the first line and three here. The further ones are
        // checked for form and number but not kept.
        if (values > valuesOnFirstLine) {
            skipContinuation(values);
            double ignored = 0;
            const int further = values - valuesOnFirstLine;
            if (scanValues(line, further, ignored, ok, trailingAfter) != further || !ok)
                throw error("the continuation line does not hold the " + std::to_string(further) +
                            " further values its record announces");
        }
        // Surplus text on the first line of a longer record has already thrown, so at most one of
        // the two flags is set here.
        file.trailingTextRecords += trailing || trailingAfter ? 1 : 0;
        file.records.push_back(r);
    }

    GpsTicks readEpoch()
    {
        // With 4-character names the fields are year 9-12, month 13-15, day 16-18, hour 19-21,
        // minute 22-24 and seconds 25-34.
        const std::size_t a = epochColumn();
        const std::size_t at[6][2] = {{a, a + 3},       {a + 4, a + 6},   {a + 7, a + 9},
                                      {a + 10, a + 12}, {a + 13, a + 15}, {a + 16, a + 25}};
        const std::string_view seconds = columns(line, at[5][0], at[5][1]);
        if (!secondsFieldFits(seconds))
            throw error("bad seconds " + quoted(seconds) + " of the epoch (columns " + std::to_string(at[5][0]) +
                        "-" + std::to_string(at[5][1]) + ", written ss.ssssss)");
        CalendarTime c;
        if (!parseEpochFields(line, at, c))
            throw error("bad epoch " + quoted(columns(line, a, a + 25)));
        const GpsTicks t = gpsTicksFromCalendar(c);
        // The calendar check admits the whole year 1980, but tick 0 is 6 January, so 1 to 5
        // January give negative ticks and are refused here.
        if (t < 0)
            throw error("epoch " + formatCalendar(c) + " lies before the start of GPS time");
        return t;
    }

    LineReader in;
    // The current line; the views that columns() returns point into it.
    std::string line;
    RinexClockFile file;
    // This and `width` hold defaults until readHeader has settled the version.
    std::size_t label = labelColumn;
    std::size_t width = nameWidth;
};

} // namespace

// The file type letter moves with the label: column 21 beside a label at 61, column 22 beside one
// at 66.
bool isRinexClockHeaderLine(const std::string& line)
{
    if (labelAt(line, labelColumn) == versionLabel)
        return columns(line, 21, 21) == "C";
    if (labelAt(line, labelColumn304) == versionLabel)
        return columns(line, 22, 22) == "C";
    return false;
}

RinexClockFile readRinexClockFile(const std::string& path) { return RinexClockReader(path).read(); }
