/*
 * Checks how lines of comma-separated queries turn into BatchLine results, and how the numbers in
 * them are parsed. Text goes through a string stream into a BatchReader, whose readBlock is called
 * until it returns false; readAll joins the blocks, while one test steps through them by hand. A
 * malformed line yields a result in its own place, with ok false and an exact message, so several
 * tests set it between good lines to see that reading goes on. The first query line settles
 * whether later ones must carry a receiver and pseudorange, unless the reader was given a
 * receiver. parseNumber is called directly.
 */
#include "batch_input.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Collects the results of all blocks in input order, so that a test can pick a block size and
// still index the results from 0. The pseudorange 2.2e7 is handed over even when receiver is null;
// alone it gives a line no geometry, as the first test checks.
std::vector<BatchLine> readAll(const std::string& text, std::size_t block = 4096, bool utc = false,
                               const double* receiver = nullptr)
{
    std::istringstream in(text);
    BatchReader reader(in, "q.csv", utc, receiver, 2.2e7);
    std::vector<BatchLine> all, lines;
    // readBlock replaces what lines held before, so appending after each call repeats nothing.
    while (reader.readBlock(block, lines))
        all.insert(all.end(), lines.begin(), lines.end());
    return all;
}

} // namespace

TEST(Batch, ReadsEveryFormAndSkipsCommentsAndTheHeader)
{
    // The second query has blanks around its fields and a carriage return at its end. The third
    // gives a date under a header that names week and seconds: the form is taken from the line
    // itself, not from the header.
    const auto q = readAll("prn,week,sow\n# a comment\n\n5,2048,530000.5\n 12 , 2049 , -1 \r\n"
                           "7,2019-04-11T12:00:00\n");
    ASSERT_EQ(q.size(), 3u);
    for (const BatchLine& b : q)
        EXPECT_TRUE(b.ok) << b.error;
    EXPECT_EQ(q[0].lineNumber, 4);
    EXPECT_EQ(q[0].query.satellite.number, 5);
    EXPECT_EQ(q[0].query.t.week, 2048);
    EXPECT_EQ(q[0].query.t.seconds, 530000.5);
    EXPECT_FALSE(q[0].query.geometry);
    // Seconds outside the week stay as given: -1 is not turned into 604799 of the week before.
    EXPECT_EQ(q[1].query.t.seconds, -1.0);
    EXPECT_EQ(q[2].query.t.week, 2048);
    // 2019-04-11 is the Thursday of the week that begins on Sunday 2019-04-07, so four whole days
    // and the 43200 s to noon make 388800 s.
    EXPECT_EQ(q[2].query.t.seconds, 4 * 86400.0 + 43200.0);

    const auto g = readAll("5,2048,530000,4075580.4,931853.9,4801568.2,2.2e7\n"
                           "5,2019-04-11T12:00:00.25,-3950071.7,2522415.3,-4311638.3,2.1e7\n");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_TRUE(g[0].query.geometry);
    EXPECT_EQ(g[0].query.receiver[2], 4801568.2);
    EXPECT_EQ(g[0].query.pseudorange, 2.2e7);
    EXPECT_TRUE(g[1].ok) << g[1].error;
    EXPECT_EQ(g[1].query.t.seconds, 4 * 86400.0 + 43200.25);
    EXPECT_EQ(g[1].query.receiver[0], -3950071.7);
    EXPECT_EQ(g[1].query.pseudorange, 2.1e7);
}

TEST(Batch, UtcTimesAreShiftedByTheLeapSeconds)
{
    // The shift depends on the date: 18 s in 2019, 6 s in 1990. The last line is the very moment
    // from which 18 s apply, so it must give second 18 of week 1930 and not 17.
    const auto q = readAll("5,2019-04-11T12:00:00\n5,1990-06-01T00:00:00\n5,2017-01-01T00:00:00\n", 1, true);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].query.t.seconds, 4 * 86400.0 + 43218.0);
    EXPECT_EQ(q[1].query.t.week, 542);
    EXPECT_EQ(q[1].query.t.seconds, 5 * 86400.0 + 6.0);
    EXPECT_EQ(q[2].query.t.week, 1930);
    EXPECT_EQ(q[2].query.t.seconds, 18.0);
}

TEST(Batch, ACommandLineReceiverCompletesLinesWithoutOne)
{
    const double receiver[3] = {1.0, 2.0, 3.0};
    // One line lacks coordinates and the next has its own, a mix that is an error when the reader
    // has no receiver. Here the first line takes 1, 2, 3 and 2.2e7 from the reader, and the second
    // keeps its own values.
    const auto q = readAll("5,2048,1\n6,2048,2,4e6,5e6,6e6,7\n", 4096, false, receiver);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_TRUE(q[0].query.geometry);
    EXPECT_EQ(q[0].query.receiver[2], 3.0);
    EXPECT_EQ(q[0].query.pseudorange, 2.2e7);
    EXPECT_TRUE(q[1].ok);
    EXPECT_EQ(q[1].query.receiver[2], 6e6);
    EXPECT_EQ(q[1].query.pseudorange, 7.0);
}

// A bad line becomes a line in error, with its number and fault, and the
// lines after it are read on.
TEST(Batch, MalformedLinesAreErrorsAndReadingGoesOn)
{
    struct Case {
        std::string line;
        std::string message;
    };
    const char* forms = "expected prn,week,sow or prn,time, optionally followed by x,y,z,pseudorange";
    // The texts with a NUL in them are built with an explicit length, since a plain literal would
    // end at the NUL. The literal "1\0" is kept apart from "5" because "\05" would be read as one
    // octal escape.
    for (
        const Case& c : {
            // Two fields are read as prn,time, so the week lands in the place of the time and the
            // fault named is a bad time, not a missing field.
            Case{"5,2048", "q.csv:2: bad time '2048' (YYYY-MM-DDTHH:MM:SS, years 1980 to 2999)"},
            Case{"5", "q.csv:2: EXPECTED, found 1 fields"},
            Case{"5,2048,,", "q.csv:2: EXPECTED, found 4 fields"},
            Case{"5,2048,1,2,3,4,5,6", "q.csv:2: EXPECTED, found 8 fields"},
            Case{
                "x,2048,1",
                "q.csv:2: bad satellite 'x' (an id such as G05 or E11, numbers 1 to 64, or a GPS PRN 1 to 64)"},
            Case{
                "0,2048,1",
                "q.csv:2: bad satellite '0' (an id such as G05 or E11, numbers 1 to 64, or a GPS PRN 1 to 64)"},
            Case{"65,2048,1", "q.csv:2: bad satellite '65' (an id such as G05 or E11, numbers 1 to 64, or a "
                              "GPS PRN 1 to 64)"},
            Case{"257,2048,1", "q.csv:2: bad satellite '257' (an id such as G05 or E11, numbers 1 to 64, or a "
                               "GPS PRN 1 to 64)"},
            Case{"99999999999999999999,2048,1", "q.csv:2: bad satellite '99999999999999999999' (an id such as "
                                                "G05 or E11, numbers 1 to 64, or a GPS PRN 1 to 64)"},
            Case{"G65,2048,1", "q.csv:2: bad satellite 'G65' (an id such as G05 or E11, numbers 1 to 64, or a "
                               "GPS PRN 1 to 64)"},
            Case{"X05,2048,1", "q.csv:2: bad satellite 'X05' (an id such as G05 or E11, numbers 1 to 64, or a "
                               "GPS PRN 1 to 64)"},
            // A header only on line 1: two CSV files joined repeat theirs.
            Case{"prn,week,sow", "q.csv:2: a repeated header line 'prn,week,sow' (a header is read only as the "
                                 "first line)"},
            Case{"5,70000,1", "q.csv:2: bad GPS week '70000' (0 to 65535)"},
            Case{"5,-1,1", "q.csv:2: bad GPS week '-1' (0 to 65535)"},
            Case{"5,2048,12s", "q.csv:2: bad seconds of week '12s'"},
            Case{"5,2048,nan", "q.csv:2: bad seconds of week 'nan'"},
            Case{"5,2048,-inf", "q.csv:2: bad seconds of week '-inf'"},
            Case{"5,2048,1e999", "q.csv:2: bad seconds of week '1e999'"},
            Case{"5,2048,0x10", "q.csv:2: bad seconds of week '0x10'"},
            Case{"5,2048,0x1p4", "q.csv:2: bad seconds of week '0x1p4'"},
            Case{"5,2048,1e", "q.csv:2: bad seconds of week '1e'"},
            // A NUL is shown, and what follows it: the message is a C string.
            Case{std::string("\"E1\0\",2048,1", 9),
                 "q.csv:2: bad satellite '\"E1\\0\"' (an id such as G05 or E11, numbers 1 to 64, or a GPS PRN 1 "
                 "to 64)"},
            Case{std::string("G05,2048,1\0" "5", 12), "q.csv:2: bad seconds of week '1\\05'"},
            Case{"5,1979-12-31T00:00:00",
                 "q.csv:2: bad time '1979-12-31T00:00:00' (YYYY-MM-DDTHH:MM:SS, years 1980 to 2999)"},
            Case{"5,1980-01-05T23:59:59",
                 "q.csv:2: time '1980-01-05T23:59:59' is before the GPS epoch, 1980-01-06"},
            Case{"5,1980-01-01T00:00:00",
                 "q.csv:2: time '1980-01-01T00:00:00' is before the GPS epoch, 1980-01-06"},
            Case{"5,2019-13-01T00:00:00",
                 "q.csv:2: bad time '2019-13-01T00:00:00' (YYYY-MM-DDTHH:MM:SS, years 1980 to 2999)"},
            Case{"5,2048,1,1,2,3,4", "q.csv:2: receiver and pseudorange, unlike the first query line"},
        }) {
        const std::string text = std::string("5,2048,1\n") + c.line + "\n6,2048,2\n";
        const auto q = readAll(text, 2);
        ASSERT_EQ(q.size(), 3u) << c.line;
        EXPECT_TRUE(q[0].ok);
        EXPECT_FALSE(q[1].ok) << c.line;
        std::string message = c.message;
        // EXPECTED stands for the long list of forms and is 8 characters long: "EXPECTED, found 1
        // fields" becomes "expected prn,week,sow or prn,time, ..., found 1 fields". Messages
        // without the word are compared as written.
        if (const auto at = message.find("EXPECTED"); at != std::string::npos)
            message.replace(at, 8, forms);
        EXPECT_EQ(q[1].error, message) << c.line;
        EXPECT_EQ(q[1].lineNumber, 2);
        EXPECT_TRUE(q[2].ok) << c.line;
        EXPECT_EQ(q[2].query.satellite.number, 6);
    }
    // Geometry lines: bad coordinates, and a line without them after them.
    for (const Case& c :
         {Case{"5,2048,1,1,2,z,3", "q.csv:2: bad receiver coordinate 'z'"},
          Case{"5,2048,1,1,nan,3,4", "q.csv:2: bad receiver coordinate 'nan'"},
          Case{"5,2048,1,1,2,3,", "q.csv:2: bad pseudorange ''"},
          Case{"5,2048,1,1,2,3,inf", "q.csv:2: bad pseudorange 'inf'"},
          Case{"5,2048,1", "q.csv:2: no receiver and pseudorange, unlike the first query line"},
          // Kilometres for metres, and a point inside the Earth.
          Case{"5,2048,1,4075.5804,931.8539,4801.5682,2e7",
               "q.csv:2: the receiver 4075.5804, 931.8539, 4801.5682 lies 6.4 km from the Earth's centre, "
               "closer "
               "than 6000 km: give X, Y, Z in metres, not kilometres"},
          Case{"5,2048,1,0,0,5999999.99,2e7", "q.csv:2: the receiver 0, 0, 5999999.99 lies 6000.0 km from the "
                                              "Earth's centre, closer than 6000 km: "
                                              "give X, Y, Z in metres, not kilometres"}}) {
        const auto q = readAll(std::string("5,2048,1,1,2,3,4\n") + c.line + "\n", 1);
        ASSERT_EQ(q.size(), 2u);
        EXPECT_EQ(q[1].error, c.message) << c.line;
    }
}

TEST(Batch, BlocksHoldAtMostTheirCountOfQueryLines)
{
    std::istringstream in("# start\n1,2048,1\n2,2048,1\n\n3,2048,1\n# end\n");
    BatchReader reader(in, "q.csv", false);
    std::vector<BatchLine> lines;
    ASSERT_TRUE(reader.readBlock(2, lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].query.satellite.number, 2);
    ASSERT_TRUE(reader.readBlock(2, lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].lineNumber, 5);
    EXPECT_FALSE(reader.readBlock(2, lines));
    EXPECT_TRUE(lines.empty());
}

// A line may hold maxBatchLineBytes bytes: a longer one is an error that
// quotes its start and length, and a field that an error names is quoted
// by its start when long, so that no error keeps what it was given.
TEST(Batch, LongLinesAndFieldsAreQuotedByTheirStartAndLength)
{
    // The query takes 8 bytes, so the padding brings the line exactly to the limit, and one more
    // blank makes it too long.
    const std::string longest = "5,2048,1" + std::string(maxBatchLineBytes - 8, ' ');
    const std::string x40(40, 'x');
    struct Case {
        std::string line;
        std::string message; // empty: the line is a good query
    };
    // Quotes hold up to 40 bytes. A field of 40 is shown whole, one of 41 as its first 40 with
    // "..." and its length; a long line likewise, as "5,2048," and 33 more bytes. The line of 10
    // MiB of commas is refused for its length, before its fields are counted.
    for (const Case& c : {
             Case{longest, ""},
             Case{longest + " ", "q.csv:2: a line longer than 4096 bytes: '5,2048,1" + std::string(32, ' ') +
                                     "...' of 4097 bytes"},
             Case{"5,2048," + std::string(1 << 20, 'x'), "q.csv:2: a line longer than 4096 bytes: '5,2048," +
                                                             std::string(33, 'x') + "...' of 1048583 bytes"},
             Case{std::string(10 << 20, ','), "q.csv:2: a line longer than 4096 bytes: '" +
                                                  std::string(40, ',') + "...' of 10485760 bytes"},
             Case{"#" + std::string(1 << 20, 'x'), "-"}, // a comment, however long: skipped
             Case{"5,2048," + x40, "q.csv:2: bad seconds of week '" + x40 + "'"},
             Case{"5,2048,1" + x40,
                  "q.csv:2: bad seconds of week '1" + std::string(39, 'x') + "...' of 41 bytes"},
             // Cut before a character of two bytes that would straddle the end.
             Case{"5,2048," + std::string(39, 'x') + "\xC3\xA9",
                  "q.csv:2: bad seconds of week '" + std::string(39, 'x') + "...' of 41 bytes"},
             Case{"5," + std::string(100, '2') + ",1",
                  "q.csv:2: bad GPS week '" + std::string(40, '2') + "...' of 100 bytes (0 to 65535)"},
             Case{"5,2019-04-11T12:00:00" + x40,
                  "q.csv:2: bad time '2019-04-11T12:00:00" + std::string(21, 'x') +
                      "...' of 59 bytes (YYYY-MM-DDTHH:MM:SS, years 1980 to 2999)"},
         }) {
        const auto q = readAll("5,2048,1\n" + c.line + "\n6,2048,2\n", 2);
        // Failure output names the case by its first 20 bytes, since some lines are megabytes
        // long.
        const std::string start = c.line.substr(0, 20);
        // The "-" marks a line that must leave no result at all, so only the two good lines around
        // it remain.
        if (c.message == "-") {
            ASSERT_EQ(q.size(), 2u) << start;
            continue;
        }
        ASSERT_EQ(q.size(), 3u) << start;
        EXPECT_EQ(q[1].ok, c.message.empty()) << start;
        EXPECT_EQ(q[1].error, c.message) << start;
        EXPECT_EQ(q[1].lineNumber, 2);
        EXPECT_TRUE(q[2].ok) << start;
        EXPECT_EQ(q[2].lineNumber, 3);
    }
}

// A number of seconds (and every other number the tools read) is decimal:
// strtod would also read blanks before it, hexadecimal ("0x10" is 16),
// "inf" and "nan".
TEST(Batch, NumbersAreDecimalAndFillTheirText)
{
    struct Case {
        const char* text;
        double value;
    };
    // HUGE_VAL marks the text that must be refused because its value is beyond the range of a
    // double; the others must give the exact value beside them.
    for (const Case& c : {Case{"16", 16.0}, Case{"-1.5", -1.5}, Case{"+2.", 2.0}, Case{".5", 0.5},
                          Case{"43200.25", 43200.25}, Case{"1e3", 1000.0}, Case{"2.2E+7", 2.2e7},
                          Case{"1e-3", 1e-3}, Case{"007", 7.0}, Case{"1e999", HUGE_VAL}}) {
        double value = 0.0;
        EXPECT_EQ(parseNumber(c.text, value), c.value != HUGE_VAL) << c.text; // 1e999: out of range
        if (c.value != HUGE_VAL) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    // Several of these begin with a good number, such as "5 ", "1.2.3" and "5e3.5": the whole text
    // has to be used up, or the number is refused. A comma is no decimal point.
    for (const char* text : {"0x10", "0X10", "0x1p4", "-0x10", " 5", "5 ", "\t5", "inf", "-inf", "nan",
                             "infinity", "1e", "1e+", ".", "-", "+", "", "1.2.3", "1,5", "e5", "5e3.5"}) {
        double value = -7.0;
        EXPECT_FALSE(parseNumber(text, value)) << '"' << text << '"';
    }
}
