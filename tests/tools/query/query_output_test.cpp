/*
 * Checks the text that ResultWriter produces as CSV, JSON and an aligned table, using fixed
 * answers and no orbit files. The helpers build one query and one good answer, and write() sends
 * an answered, a refused and an erroneous row through a single writer, so several tests judge the
 * same rows under different options. CSV is compared as literal text, JSON is read back through
 * parseStrictJson, and the table is judged by the positions at which its cells start and end. The
 * tests share no state, because each makes its own stream and writer.
 */
#include "query_output.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

#include "strict_json.h"

namespace {

OrbitQuery query(int prn, double sow)
{
    // The week is fixed at 2048, so a test varies only the satellite and the seconds. Gps_Time
    // takes the seconds first and the week second.
    OrbitQuery q;
    q.satellite = SatelliteId{gpsSystemLetter, prn};
    q.t = Gps_Time{sow, 2048};
    return q;
}

OrbitAnswer answer()
{
    // Tests rely on these exact values: 0.5 has the short hex form 0x1p-1, and x prints as 12
    // characters, which the table test adds to find the end of its column.
    OrbitAnswer a;
    a.status = AnswerStatus::ok;
    a.pos[0] = 1040338.6722;
    a.pos[1] = -21741715.4326;
    a.pos[2] = 0.5;
    a.velocity[0] = 1088.959799;
    a.clock = 1.141311111111e-06;
    return a;
}

std::string write(const OutputOptions& options)
{
    std::ostringstream out;
    ResultWriter writer(out, options);
    writer.add(query(5, 530000.0), answer());
    // Its status is left as constructed, and the tests expect that to print as "unavailable".
    OrbitAnswer refused;
    refused.reason = "no-file";
    refused.note = "ecf20484.ore is not in the orbit directory";
    writer.add(query(8, 430000.0), refused);
    OrbitAnswer bad;
    bad.status = AnswerStatus::error;
    bad.note = "q.csv:3: bad PRN 'x' (1 to 64)";
    // The default query stands for input that could not be parsed, so satellite and time must come
    // out blank in CSV and null in JSON.
    writer.add(OrbitQuery{}, bad);
    // finish() has to come before the text is read: it completes the output, such as the JSON
    // array.
    writer.finish();
    return out.str();
}

} // namespace

TEST(QueryOutput, CsvHasAHeaderAndOneLinePerQuery)
{
    OutputOptions o;
    o.format = OutputFormat::csv;
    o.columns.clock = true;
    // Empty fields keep their commas, so each row has the header's 12 fields. The refused row has
    // five empty ones between status and reason: x, y, z, clock and clock_source.
    EXPECT_EQ(write(o),
              "sat,prn,gps_week,gps_sow,status,x,y,z,clock,clock_source,reason,note\n"
              "G05,5,2048,530000.000,ok,1040338.6722,-21741715.4326,0.5000,1.141311111111e-06,sp3,,\n"
              "G08,8,2048,430000.000,unavailable,,,,,,no-file,ecf20484.ore is not in the orbit directory\n"
              ",,,,error,,,,,,,q.csv:3: bad PRN 'x' (1 to 64)\n");
}

TEST(QueryOutput, JsonIsStrictJsonWithTypedFieldsAndExactHex)
{
    OutputOptions o;
    o.format = OutputFormat::json;
    o.hex = true;
    o.showTime = true;
    const JsonValue rows = parseStrictJson(write(o));
    // An assertion that stops the test, since the rows are indexed below.
    ASSERT_EQ(rows.items.size(), 3u);
    const JsonValue& ok = rows.items[0];
    EXPECT_EQ(ok["prn"].number(), 5);
    EXPECT_EQ(ok["gps_week"].number(), 2048);
    // 530000 s is 6 days (518400 s) plus 11600 s, or 03:13:20 on the last day of the week that
    // begins on 2019-04-07.
    EXPECT_EQ(ok["gps_time"].text, "2019-04-13T03:13:20");
    EXPECT_EQ(ok["status"].text, "ok");
    // Hex values arrive as JSON strings, since JSON has no hex numbers. They carry every bit of
    // the double, so exact equality holds where decimal text might be rounded.
    EXPECT_EQ(std::strtod(ok["x"].text.c_str(), nullptr), answer().pos[0]);
    EXPECT_EQ(ok["z"].text, "0x1p-1");
    EXPECT_TRUE(ok["reason"].isNull());
    const JsonValue& refused = rows.items[1];
    EXPECT_TRUE(refused["x"].isNull());
    EXPECT_EQ(refused["reason"].text, "no-file");
    EXPECT_EQ(refused["note"].text, "ecf20484.ore is not in the orbit directory");
    const JsonValue& bad = rows.items[2];
    EXPECT_EQ(bad["status"].text, "error");
    EXPECT_TRUE(bad["prn"].isNull());
    EXPECT_TRUE(bad["gps_sow"].isNull());
    EXPECT_TRUE(bad["gps_time"].isNull());
    EXPECT_EQ(bad["note"].text, "q.csv:3: bad PRN 'x' (1 to 64)");

    // No rows at all is still an array.
    std::ostringstream empty;
    ResultWriter(empty, o).finish();
    EXPECT_EQ(parseStrictJson(empty.str()).items.size(), 0u);
}

// Numbers that are not finite never reach the output, and text is escaped
// or quoted as each format needs.
TEST(QueryOutput, NonFiniteNumbersAndAwkwardTextStayValid)
{
    OutputOptions o;
    o.format = OutputFormat::json;
    o.columns.clock = true;
    o.geometry = true;
    OrbitAnswer a = answer();
    // JSON has no literal for NaN or infinity, so these must become null for the strict parser to
    // accept the row.
    a.clock = std::numeric_limits<double>::quiet_NaN();
    a.range = std::numeric_limits<double>::infinity();
    a.note = "a \"quoted\", back\\slashed\tnote";
    std::ostringstream out;
    ResultWriter writer(out, o);
    writer.add(query(5, std::numeric_limits<double>::quiet_NaN()), a);
    writer.finish();
    const JsonValue rows = parseStrictJson(out.str());
    ASSERT_EQ(rows.items.size(), 1u);
    EXPECT_TRUE(rows.items[0]["gps_sow"].isNull());
    EXPECT_TRUE(rows.items[0]["clock"].isNull());
    EXPECT_TRUE(rows.items[0]["range"].isNull());
    EXPECT_EQ(rows.items[0]["note"].text, a.note);

    o.format = OutputFormat::csv;
    std::ostringstream csv;
    ResultWriter csvWriter(csv, o);
    csvWriter.add(query(5, 1.0), a);
    csvWriter.finish();
    // The comma and quotes force the field to be quoted, with inner quotes doubled, while
    // backslash and tab stay as they are. The leading comma and final newline in the pattern pin
    // the note as the whole last field.
    EXPECT_NE(csv.str().find(",\"a \"\"quoted\"\", back\\slashed\tnote\"\n"), std::string::npos) << csv.str();
}

// JSON text is UTF-8: well-formed characters pass as they are, and every
// byte that starts none (a stray continuation byte, an overlong form, a
// surrogate, a code point above U+10FFFF, a character cut short) becomes
// U+FFFD, so that a strict parser reads every row.
TEST(QueryOutput, JsonTextIsAlwaysUtf8)
{
    struct Case {
        const char* text;
        // The expected result includes the enclosing quotes, and a replacement is the
        // six-character escape, not the raw character.
        const char* json;
    };
    // One replacement is due per bad byte, not per broken sequence: E2 82 followed by x gives two
    // and then keeps the x. The literal "a\x80" is split from "b" because b is a hex digit and
    // would join the escape.
    for (const Case& c : {
             Case{"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9B\xB0", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9B\xB0\""},
             Case{"\xff", "\"\\ufffd\""},
             Case{"a\x80"
                  "b",
                  "\"a\\ufffdb\""},
             Case{"\xC0\xAF", "\"\\ufffd\\ufffd\""},                       // overlong '/'
             Case{"\xE0\x80\xAF", "\"\\ufffd\\ufffd\\ufffd\""},            // overlong '/'
             Case{"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},            // U+D800
             Case{"\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""}, // above U+10FFFF
             Case{"\xE2\x82", "\"\\ufffd\\ufffd\""},                       // cut short at the end
             Case{"\xE2\x82x", "\"\\ufffd\\ufffdx\""},
             Case{"\xC3\xA9\xC3", "\"\xC3\xA9\\ufffd\""},
         }) {
        EXPECT_EQ(jsonString(c.text), c.json) << c.text;
        EXPECT_NO_THROW(parseStrictJson(jsonString(c.text))) << c.text;
    }
    // The parser that checks the output refuses what is not UTF-8.
    for (const char* bad : {"\"\xff\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xE2\x82\"", "\"\\udc00\""})
        EXPECT_THROW(parseStrictJson(bad), JsonError) << bad;
    // A proper surrogate pair is accepted and joined: D83D DEF0 is U+1F6F0, four bytes in UTF-8.
    EXPECT_EQ(parseStrictJson("\"\\u00e9\\ud83d\\udef0\"").text, "\xC3\xA9\xF0\x9F\x9B\xB0");
}

TEST(QueryOutput, TableAlignsItsColumns)
{
    OutputOptions o;
    o.geometry = true;
    std::istringstream lines(write(o));
    std::string header, available, unavailable;
    std::getline(lines, header);
    std::getline(lines, available);
    std::getline(lines, unavailable);
    // Equal start positions show that status is left-aligned, whatever the length of its text.
    EXPECT_EQ(header.find("status"), available.find("ok"));
    EXPECT_EQ(header.find("status"), unavailable.find("unavailable"));
    // Numbers are right-aligned: the x column ends where its header ends.
    EXPECT_EQ(header.find(" x ") + 2, available.find("1040338.6722") + 12);
    EXPECT_EQ(header.find("reason"), unavailable.find("no-file"));
}

// A table is written at each flush, with the header once; its columns
// widen where a later block needs it, never narrow.
TEST(QueryOutput, TableRowsAreWrittenAtEachFlush)
{
    OutputOptions o;
    std::ostringstream out;
    ResultWriter writer(out, o);
    writer.add(query(5, 1.0), answer());
    writer.flush();
    const std::string first = out.str();
    // Two newlines: the header and the first row, already written before finish().
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 2);
    OrbitAnswer far = answer();
    // Prints as -123456789.5000, 15 characters against 12 for the first row's x, so the column
    // must widen after the header is out.
    far.pos[0] = -123456789.5;
    writer.add(query(6, 2.0), far);
    writer.finish();
    std::istringstream lines(out.str());
    std::string header, row1, row2, extra;
    std::getline(lines, header);
    std::getline(lines, row1);
    std::getline(lines, row2);
    // finish() must write only the pending row, repeating neither the header nor the flushed row.
    EXPECT_FALSE(std::getline(lines, extra));
    EXPECT_EQ(row1.find("ok"), header.find("status"));
    EXPECT_EQ(row2.find("ok"), header.find("status"));
    // x ends 15 characters after its start, and y begins two spaces later, so the wide number
    // neither runs into its neighbour nor gets cut.
    EXPECT_EQ(row2.find("-123456789.5000") + 15, row2.find("-21741715.4326") - 2);
}
