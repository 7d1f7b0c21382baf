#include "rinex_clock.h"

#include <cstdio>
#include <gtest/gtest.h>

#include "temp_dir.h"
#include "tool_error.h"
#include "tool_test_support.h"

namespace {

// A header line: the text padded to the label's column (61, or 66 from
// version 3.04 on), then the label.
std::string headerLine(const std::string& text, const std::string& label, bool wide)
{
    // resize also cuts, so the text must fit in 60 or 65 characters. The station line of
    // clockHeader fills its field exactly in both layouts.
    std::string line = text;
    line.resize(wide ? 65 : 60, ' ');
    return line + label;
}

// The two members must agree: the reader refuses version 3.04 when its labels stand in columns
// 61-80.
struct Layout {
    const char* version;
    bool wide; // 3.04: 9-character names, labels in column 66
};

Lines clockHeader(const Layout& v, const std::string& timeSystem = "GPS")
{
    char first[96];
    // The file type C lands in column 22 of the wide layout (4 + 17 before it) and in column 21 of
    // the narrow one (9 + 11).
    if (v.wide)
        std::snprintf(first, sizeof first, "%-4s%17sC%20sM", v.version, "", "");
    else
        std::snprintf(first, sizeof first, "%9s%11sC%19sG", v.version, "", "");
    Lines lines = {headerLine(first, "RINEX VERSION / TYPE", v.wide)};
    if (!timeSystem.empty())
        lines.push_back(headerLine("   " + timeSystem, "TIME SYSTEM ID", v.wide));
    // Lists AR and AS only; the reader still accepts and counts an MS record after this header.
    lines.push_back(headerLine("     2    AR    AS", "# / TYPES OF DATA", v.wide));
    lines.push_back(headerLine("TST  TEST CENTRE", "ANALYSIS CENTER", v.wide));
    // A station list line that starts with the letters of a satellite record.
    lines.push_back(headerLine(v.wide ? "ASCG00SHN 30602M004            6121151562 -1563978954  -872615294"
                                      : "ASCG 30602M004            6121151562 -1563978954  -872615294",
                               "SOLN STA NAME / NUM", v.wide));
    lines.push_back(headerLine("", "END OF HEADER", v.wide));
    return lines;
}

// A record line: type, name, epoch (hh:mm:ss of 2021-04-28), the value
// count and the values' text.
std::string recordLine(const Layout& v, const std::string& type, const std::string& name, int hour, int minute,
                       double second, int count, const std::string& values)
{
    // The count is written as given and not compared with the values, so a test can make the two
    // disagree. Widths are minimums: a type or name too long for its field would push all later
    // columns to the right. The count ends in column 37 (narrow) or 42 (wide), which is why
    // messages about values speak of column 38 or 43.
    char text[160];
    std::snprintf(text, sizeof text, "%-2s %-*s %4d%3d%3d%3d%3d%10.6f%3d   %s", type.c_str(), v.wide ? 9 : 4,
                  name.c_str(), 2021, 4, 28, hour, minute, second, count, values.c_str());
    return text;
}

// 3.00 shares the narrow columns of 2.00; only 3.04 uses the wide ones.
constexpr Layout v200{"2.00", false}, v300{"3.00", false}, v304{"3.04", true};

GpsTicks at(int hour, int minute, int second)
{
    // The last member of CalendarTime is in ticks, not seconds, hence the factor.
    return gpsTicksFromCalendar(CalendarTime{2021, 4, 28, hour, minute, second * ticksPerSecond});
}

// One way to write the same records: the layout, and whether the file is gzipped.
struct ReadCase {
    const char* name;
    Layout layout;
    bool gzip;
};

class RinexClockRead : public ::testing::TestWithParam<ReadCase> {};

} // namespace

// Pins the reader to a full product: the total counts, then single records from the start, the
// first change of epoch and the end.
TEST(RinexClockRealFile, ReadsEverySatelliteRecordAndSkipsReceiversAndStationLists)
{
    const RinexClockFile f = readRinexClockFile(testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz"));
    EXPECT_EQ(f.version, "3.04");
    EXPECT_EQ(f.agency, "COM");
    // grep -c '^AS ' and '^AR ' of the published text.
    EXPECT_EQ(f.records.size(), 14036u);
    EXPECT_EQ(f.receiverRecords, 1863);
    EXPECT_EQ(f.otherRecords, 0);
    struct Expected {
        std::size_t index;
        SatelliteId satellite;
        GpsTicks time;
        double offset;
        long line;
    };
    const Expected expected[] = {
        {0, {'C', 6}, at(19, 30, 0), 0.326868022879E-03, 307},
        {61, {'G', 1}, at(19, 30, 0), 0.703906926273E-03, 368},
        {115, {'R', 24}, at(19, 30, 0), 0.406236809234E-04, 422},
        {116, {'C', 6}, at(19, 30, 30), 0.326869268221E-03, 424}, // one value
        {14035, {'R', 24}, at(20, 30, 0), 0.406289793706E-04, 16070},
    };
    for (const Expected& e : expected) {
        const RinexClockRecord& r = f.records[e.index];
        EXPECT_EQ(r.satellite, e.satellite) << e.index;
        EXPECT_EQ(r.time, e.time) << e.index;
        // Compared exactly, without a tolerance: the parsed text must give the same double as the
        // literal.
        EXPECT_EQ(r.offset, e.offset) << e.index;
        EXPECT_EQ(r.line, e.line) << e.index;
    }
}

// The same list of records is read in each version, plain or gzipped, and must give the same
// result. It mixes receiver, satellite and other types with the irregular forms a reader has to
// cope with.
TEST_P(RinexClockRead, ReadsSatelliteRecordsOfBothLayouts)
{
    const Layout v = GetParam().layout;
    Lines lines = clockHeader(v);
    lines.push_back(recordLine(v, "AR", v.wide ? "ABMF00GLP" : "ABMF", 19, 30, 0, 2,
                               "-0.243088894647E-03  0.457884998920E-10"));
    // No blank separates the two values: the minus sign of the second directly follows the
    // exponent of the first.
    lines.push_back(recordLine(v, "AS", "G01", 19, 30, 0, 2, "-0.123456789012E-03-0.100000000000E-10"));
    // A Fortran exponent, D in place of E, must be read as the same number.
    lines.push_back(recordLine(v, "AS", "E11", 19, 30, 0, 1, "0.326868022879D-03"));
    lines.push_back("");
    // Four values take two lines. The second line belongs to this record and must not be taken for
    // a record of its own.
    lines.push_back(recordLine(v, "AS", "R24", 19, 30, 30, 4, "0.1E-03  0.2E-11"));
    lines.push_back("    0.300000000000E-13  0.400000000000E-13");
    // Receiver records are only counted, yet their continuation line has to be consumed too, or it
    // would be read as a record with an unknown type.
    lines.push_back(recordLine(v, "AR", v.wide ? "ABMF00GLP" : "ABMF", 19, 30, 30, 3, "0.1E-03  0.2E-11"));
    lines.push_back("    0.300000000000E-13");
    // A known type that is neither a satellite nor a receiver: it goes into otherRecords.
    lines.push_back(recordLine(v, "MS", v.wide ? "ABMF00GLP" : "ABMF", 19, 30, 30, 1, "0.1E-03"));
    TempDir dir;
    const std::string path = dir.file(GetParam().gzip ? "clk.gz" : "clk");
    writeLines(path, lines, GetParam().gzip);

    const RinexClockFile f = readRinexClockFile(path);
    EXPECT_EQ(f.version, v.version);
    EXPECT_EQ(f.agency, "TST");
    EXPECT_EQ(f.receiverRecords, 2);
    EXPECT_EQ(f.otherRecords, 1);
    ASSERT_EQ(f.records.size(), 3u);
    EXPECT_EQ(f.records[0].satellite, (SatelliteId{'G', 1}));
    EXPECT_EQ(f.records[0].offset, -0.123456789012E-03);
    EXPECT_EQ(f.records[0].time, at(19, 30, 0));
    EXPECT_EQ(f.records[0].line, 8);
    EXPECT_EQ(f.records[1].satellite, (SatelliteId{'E', 11}));
    EXPECT_EQ(f.records[1].offset, 0.326868022879E-03);
    EXPECT_EQ(f.records[2].satellite, (SatelliteId{'R', 24}));
    EXPECT_EQ(f.records[2].offset, 0.1E-03);
    EXPECT_EQ(f.records[2].time, at(19, 30, 30));
    EXPECT_EQ(f.records[2].line, 11);
}

// The dots of the versions become underscores because GoogleTest does not allow dots in test
// names.
INSTANTIATE_TEST_SUITE_P(Versions, RinexClockRead,
                         ::testing::Values(ReadCase{"v2_00", v200, false}, ReadCase{"v3_00", v300, true},
                                           ReadCase{"v3_04", v304, false}, ReadCase{"v3_04_gzip", v304, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A RINEX 2.00 file made of the CODE 30-second values of G01 to G05 (as
// the 3.04 file writes their digits), two of its records with a flag after
// their values as the CODE 2.00 products of 2017 write it.
TEST(RinexClockTrailingText, IsNotPartOfTheRecordAndIsCounted)
{
    const RinexClockFile f = readRinexClockFile(testDataPath("COD_rinex200_flagged.clk"));
    EXPECT_EQ(f.version, "2.00");
    EXPECT_EQ(f.agency, "COD");
    EXPECT_EQ(f.trailingTextRecords, 2);
    ASSERT_EQ(f.records.size(), 25u);
    const RinexClockFile real = readRinexClockFile(testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz"));
    // Counts the pairs found. Without it, a record with no counterpart in the 3.04 file would skip
    // the comparison and pass unseen.
    std::size_t matched = 0;
    for (const RinexClockRecord& r : f.records)
        for (const RinexClockRecord& q : real.records)
            if (q.satellite == r.satellite && q.time == r.time) {
                EXPECT_EQ(r.offset, q.offset) << r.satellite.text() << " at line " << r.line;
                ++matched;
            }
    EXPECT_EQ(matched, 25u);
    // The flagged records: G02 at 19:30:00 (two values), G04 at 19:31:00 (one).
    EXPECT_EQ(f.records[1].line, 10);
    EXPECT_EQ(f.records[1].offset, -0.599721550314E-03);
    EXPECT_EQ(f.records[13].line, 22);
    EXPECT_EQ(f.records[13].offset, -0.194023952043E-03);
}

// What follows the announced values is passed over and counted once for its record, while the
// offset is still read.
TEST(RinexClockTrailingText, AfterAnyCountOfValuesAndOnTheContinuationLine)
{
    const Layout v = v304;
    Lines lines = clockHeader(v);
    // One value is announced, so the second number counts as trailing text although it is well
    // formed.
    lines.push_back(recordLine(v, "AS", "G01", 19, 30, 0, 1, "0.1E-03  0.2E-11"));
    lines.push_back(recordLine(v, "AS", "G02", 19, 30, 0, 2, "0.3E-03  0.2E-11  E"));
    lines.push_back(recordLine(v, "AS", "G03", 19, 30, 0, 3, "0.4E-03  0.2E-11"));
    // The third value completes the record; the word after it is trailing text of the record, not
    // of a new one.
    lines.push_back("    0.300000000000E-13  flag");
    // Holds just what it announces, so the count stays at three for four records.
    lines.push_back(recordLine(v, "AS", "G04", 19, 30, 0, 2, "0.5E-03  0.2E-11"));
    TempDir dir;
    writeLines(dir.file("clk"), lines);
    const RinexClockFile f = readRinexClockFile(dir.file("clk"));
    EXPECT_EQ(f.trailingTextRecords, 3);
    ASSERT_EQ(f.records.size(), 4u);
    EXPECT_EQ(f.records[0].offset, 0.1E-03);
    EXPECT_EQ(f.records[1].offset, 0.3E-03);
    EXPECT_EQ(f.records[2].offset, 0.4E-03);
    EXPECT_EQ(f.records[3].offset, 0.5E-03);
}

// Checked in both layouts, with the header line left out altogether and not merely blank.
TEST(RinexClockTimeSystem, AbsentMeansGps)
{
    for (const Layout& v : {v200, v304}) {
        Lines lines = clockHeader(v, "");
        lines.push_back(recordLine(v, "AS", "G01", 19, 30, 0, 1, "0.1E-03"));
        TempDir dir;
        writeLines(dir.file("clk"), lines);
        EXPECT_EQ(readRinexClockFile(dir.file("clk")).records.size(), 1u) << v.version;
    }
}

namespace {

// One fault put into a valid file, and where and how the reader must report it. The message is a
// fragment that may stand anywhere in the error, so a case can quote only the part that matters.
struct MalformedCase {
    const char* name;
    Layout layout;
    // Changes the lines of a valid file (header, then one AS record).
    std::function<void(Lines&, const Layout&)> change;
    long line;
    const char* message;
};

class RinexClockMalformed : public ::testing::TestWithParam<MalformedCase> {};

// Overwrites the last line, which is the record only until something is appended: a continuation
// line has to be added after this call.
void replaceRecord(Lines& lines, const std::string& record) { lines.back() = record; }

} // namespace

// Starts from a file that reads correctly and applies a single change, so the error can only come
// from that change.
TEST_P(RinexClockMalformed, NamesFileAndLine)
{
    const MalformedCase& c = GetParam();
    Lines lines = clockHeader(c.layout);
    lines.push_back(recordLine(c.layout, "AS", "G01", 19, 30, 0, 2, "0.1E-03  0.2E-11"));
    c.change(lines, c.layout);
    TempDir dir;
    const std::string path = dir.file("bad.clk");
    writeLines(path, lines);
    try {
        readRinexClockFile(path);
        FAIL() << "accepted";
    } catch (const ToolError& e) {
        const std::string expected = path + ":" + std::to_string(c.line) + ": ";
        // rfind with position 0 matches only at the start, so the error must begin with the path
        // and line, as in "bad.clk:7: " after its directory.
        EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, RinexClockMalformed,
    ::testing::Values(
        MalformedCase{"UnknownType", v304,
                      [](Lines& l, const Layout& v) {
                          replaceRecord(l, recordLine(v, "XS", "G01", 19, 30, 0, 1, "0.1"));
                      },
                      7, "unknown record type 'XS'"},
        MalformedCase{"UnknownSystem", v200,
                      [](Lines& l, const Layout& v) {
                          // The message quotes the whole name field with its padding: four
                          // characters here, nine in the wide layout.
                          replaceRecord(l, recordLine(v, "AS", "A01", 19, 30, 0, 1, "0.1"));
                      },
                      7, "bad satellite 'A01 '"},
        MalformedCase{"SatelliteZero", v304,
                      [](Lines& l, const Layout& v) {
                          // The system letter is valid, but satellite numbers start at 1.
                          replaceRecord(l, recordLine(v, "AS", "G00", 19, 30, 0, 1, "0.1"));
                      },
                      7, "bad satellite"},
        MalformedCase{"NameTooLong", v304,
                      [](Lines& l, const Layout& v) {
                          // The name fits the nine-character field, so it is the fourth character
                          // that is refused; it is not cut down to G01.
                          replaceRecord(l, recordLine(v, "AS", "G01X", 19, 30, 0, 1, "0.1"));
                      },
                      7, "bad satellite 'G01X     '"},
        MalformedCase{"BadMinute", v200,
                      [](Lines& l, const Layout& v) {
                          // Well-formed digits in the right columns: only the range of the minute
                          // is wrong.
                          replaceRecord(l, recordLine(v, "AS", "G01", 19, 61, 0, 1, "0.1"));
                      },
                      7, "bad epoch"},
        MalformedCase{
            "NoValues", v304,
            [](Lines& l, const Layout& v) { replaceRecord(l, recordLine(v, "AS", "G01", 19, 30, 0, 0, "")); },
            7, "bad number of values '  0'"},
        MalformedCase{"MalformedValue", v304,
                      [](Lines& l, const Layout& v) {
                          // The quoted text starts at the first value, while the column given is
                          // where the field starts, blanks included: 43, just after the count.
                          replaceRecord(l, recordLine(v, "AS", "G01", 19, 30, 0, 2, "0.1E-03  0.2E-1X"));
                      },
                      7, "a malformed value in '0.1E-03  0.2E-1X' (from column 43)"},
        MalformedCase{"FlagGluedToTheLastValue", v200,
                      [](Lines& l, const Layout& v) {
                          // The same letter set off by blanks is accepted as trailing text; joined
                          // to the number it makes the value malformed.
                          replaceRecord(l, recordLine(v, "AS", "G01", 19, 30, 0, 2, "0.1E-03  0.2E-11E"));
                      },
                      7, "a malformed value in '0.1E-03  0.2E-11E' (from column 38)"},
        MalformedCase{"FlagInPlaceOfAnAnnouncedValue", v200,
                      [](Lines& l, const Layout& v) {
                          // Text counts as trailing only after all announced values. Here the
                          // second of two is still due, so the letter is read as a value and
                          // refused.
                          replaceRecord(l, recordLine(v, "AS", "G01", 19, 30, 0, 2, "0.1E-03  E"));
                      },
                      7, "a malformed value in '0.1E-03  E' (from column 38)"},
        MalformedCase{"ThirdValueOnTheFirstLine", v304,
                      [](Lines& l, const Layout& v) {
                          // A first line holds two values at most. Surplus text is passed over
                          // when one or two values are announced, but with three the rest belongs
                          // on the next line, so a third value here is an error.
                          replaceRecord(l,
                                        recordLine(v, "AS", "G01", 19, 30, 0, 3, "0.1E-03  0.2E-11  0.3E-13"));
                          // Makes the file otherwise complete, so that the error is about the
                          // first line and not about a missing second one.
                          l.push_back("    0.300000000000E-13");
                      },
                      7, "the record announces 3 values and its first line holds more than 2 (from column 43"},
        MalformedCase{"FewerValuesThanAnnounced", v200,
                      [](Lines& l, const Layout& v) {
                          // A count of two calls for no second line, so the message speaks of the
                          // record's one line.
                          replaceRecord(l, recordLine(v, "AS", "G01", 19, 30, 0, 2, "0.1E-03"));
                      },
                      7, "announces 2 values and its line holds 1"},
        MalformedCase{"ContinuationMissing", v304,
                      [](Lines& l, const Layout& v) {
                          // The error names the record's own line, 7, and not the end of the file
                          // where the lack is noticed.
                          replaceRecord(l, recordLine(v, "AS", "G01", 19, 30, 0, 4, "0.1E-03  0.2E-11"));
                      },
                      7, "the file ends before its second line"},
        MalformedCase{"ReceiverContinuationMissing", v200,
                      [](Lines& l, const Layout& v) {
                          // Receiver values are not kept, but a missing continuation is refused
                          // just as for a satellite.
                          replaceRecord(l, recordLine(v, "AR", "ABMF", 19, 30, 0, 3, "0.1E-03  0.2E-11"));
                      },
                      7, "the file ends before its second line"},
        MalformedCase{
            "TimeSystemGalileo", v304, [](Lines& l, const Layout&) { l[1].replace(3, 3, "GAL"); }, 2,
            "time system 'GAL' (columns 4-6): only GPS time is read: the clocks of a file in Galileo System "
            "Time, whose epochs are GPS time's, are offsets from that scale, which differs from GPS time "
            "by nanoseconds that the file does not give"},
        MalformedCase{"NoEndOfHeader", v200, [](Lines& l, const Layout&) { l.erase(l.begin() + 5, l.end()); },
                      5, "the header ends without END OF HEADER"},
        MalformedCase{"NotAClockFile", v304,
                      [](Lines& l, const Layout&) {
                          l[0] = "#dP2021  4 28 18  0  0.00000000      73 d+D   IGb14 FIT AIUB";
                      },
                      1, "not a RINEX clock file"},
        MalformedCase{"VersionFour", v304, [](Lines& l, const Layout&) { l[0].replace(0, 4, "4.00"); }, 1,
                      "RINEX clock version 4.00: only versions 2.x and 3.0x are read"},
        MalformedCase{"OldLabelsInVersion304", v300,
                      [](Lines& l, const Layout&) { l[0].replace(5, 4, "3.04"); }, 1,
                      "version 3.04 with its header labels in columns 61-80"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct SecondsCase {
    const char* name;
    // Must be exactly ten characters long: it replaces the field in place, and any other length
    // would shift the count and values.
    const char* field;      // the ten columns of the epoch's seconds
    long long microseconds; // of the epoch after 19:30; -1: refused
};

class RinexClockSeconds : public ::testing::TestWithParam<SecondsCase> {};

} // namespace

// The seconds of an epoch are F10.6, the point in the field's fourth
// column: a number shifted within the field is refused, never read (" 00000.300"
// was 0.3 s), in both layouts.
TEST_P(RinexClockSeconds, FitTheirColumnsOrAreRefused)
{
    const SecondsCase& c = GetParam();
    for (const Layout& v : {v200, v304}) {
        Lines lines = clockHeader(v);
        std::string record = recordLine(v, "AS", "G01", 19, 30, 0, 2, "0.1E-03  0.2E-11");
        // Type and blank take 3 columns, the name 4 or 9, then a blank and the step to the next
        // column make 2, and year to minute take 4 + 4 * 3 = 16. The seconds start in column 25
        // (narrow) or 30 (wide).
        const std::size_t first = 3 + (v.wide ? 9 : 4) + 2 + 16; // column, from 1
        record.replace(first - 1, 10, c.field);
        lines.push_back(record);
        TempDir dir;
        const std::string path = dir.file("clk");
        writeLines(path, lines);
        if (c.microseconds >= 0) {
            const RinexClockFile f = readRinexClockFile(path);
            ASSERT_EQ(f.records.size(), 1u) << v.version;
            // One microsecond is taken as a whole number of ticks, so this needs ticksPerSecond to
            // be a multiple of a million. For 59999999 the time is 19:30:59.999999.
            EXPECT_EQ(f.records[0].time, at(19, 30, 0) + c.microseconds * (ticksPerSecond / 1000000))
                << v.version;
            // Goes on to the other layout; the rest of the loop is for refused fields.
            continue;
        }
        try {
            readRinexClockFile(path);
            // Records the failure and continues, where FAIL would return and leave the second
            // layout untried.
            ADD_FAILURE() << c.field << " accepted in " << v.version;
        } catch (const ToolError& e) {
            // The whole message is compared, not a fragment, so it also fixes the columns printed:
            // 25-34 or 30-39.
            EXPECT_EQ(std::string(e.what()), path + ":7: bad seconds '" + c.field + "' of the epoch (columns " +
                                                 std::to_string(first) + "-" + std::to_string(first + 9) +
                                                 ", written ss.ssssss)");
        }
    }
}

// Decimals may be fewer than six if blanks follow, as in "  0.3     ", but at least one digit is
// needed on each side of the point. "   0.00000" is refused for its point in the fifth column;
// "0x0.000000" has the point in the right place and is refused for what stands before it.
INSTANTIATE_TEST_SUITE_P(
    Fields, RinexClockSeconds,
    ::testing::Values(SecondsCase{"Zero", "  0.000000", 0}, SecondsCase{"Thirty", " 30.000000", 30000000},
                      SecondsCase{"Fraction", " 59.999999", 59999999}, SecondsCase{"FewerDecimals", "  0.3     ", 300000},
                      SecondsCase{"Shifted", " 00000.300", -1}, SecondsCase{"ShiftedRight", "   0.00000", -1},
                      SecondsCase{"NoPoint", "        30", -1},
                      SecondsCase{"NoIntegerDigit", "   .000000", -1}, SecondsCase{"NoDecimals", " 30.      ", -1},
                      SecondsCase{"Signed", " +0.000000", -1}, SecondsCase{"Hexadecimal", "0x0.000000", -1},
                      SecondsCase{"InnerBlank", "  0.00 000", -1}, SecondsCase{"Blank", "          ", -1}),
    [](const auto& info) { return std::string(info.param.name); });
