/*
 * Feeds convertSp3ToEf18 inputs that are damaged or clash with each other, and checks the wording
 * of the refusal and that no output is left. Each BadInput builds its lines from the synthetic
 * base file with a small change, and the one parameterised test writes them to temporary files,
 * puts their paths into the expected message and compares. The line numbers in the messages rest
 * on the fixed layout of that base file, so a header line more or less would shift those of the
 * body.
 */
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "case_name.h"
#include "convert.h"
#include "temp_dir.h"
#include "tool_error.h"
#include "tool_test_support.h"

namespace {

// The base input: G01 to G03, 4 epochs of 900 s from 2019-04-07 00:00.
// Its epochs are at lines 23, 27, 31 and 35, the record of satellite s at
// epoch k at line 24 + 4 k + s, EOF at line 39.
Lines base(SyntheticSp3 sp3 = {}) { return sp3Lines(sp3); }

// Line n (from 1) of `lines` with `text` written from column `column` on.
Lines edit(Lines lines, int n, int column, const std::string& text)
{
    std::string& l = lines[static_cast<std::size_t>(n - 1)];
    // Overwrites in place, so later columns keep their positions. The column must lie within the
    // line or just past its end, else replace throws. For example, edit(base(), 28, 29, "O") turns
    // the Y field -19999.750000 of G01 at the second epoch into -19999.75O000.
    l.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return lines;
}

Lines firstLines(Lines lines, int n)
{
    // Keeping 30 lines ends the file after the last record of the second epoch (24 + 4 + 2), so
    // the epoch is whole and just the EOF line is missed; keeping 10 stops inside the header.
    lines.resize(static_cast<std::size_t>(n));
    return lines;
}

// Moves the start only; the clock and coordinate formulas still count from the file's own first
// epoch. A case whose overlap must agree with the base therefore has to set value too.
SyntheticSp3 startingAt(long long secondsAfterBase, int interval = 900)
{
    SyntheticSp3 sp3;
    sp3.start += secondsAfterBase;
    sp3.interval = interval;
    return sp3;
}

// One refusal: how to build the inputs, and the message they must give. The two trailing members
// have defaults, so a case names them only when it needs another orbit type or a cut file.
struct BadInput {
    const char* what;
    // Called inside the test, so a case builds its lines when it runs, not when the suite is
    // registered. It must return at least one input, as the test reads the first path
    // unconditionally.
    std::function<std::vector<Lines>()> inputs;
    // {0} and {1} stand for the inputs' paths, {line} for any line number.
    const char* message;
    // Selects the kind of output file, and with it which limits and clashes apply: the cases below
    // expect a day file for 4, a half-day arc for 3 and a week file for 0, and the compact
    // encoding's limit for 2.
    int orbitType = 4;
    long cutGzipBytes = 0; // write the first input gzip-compressed, less its last bytes
};

// GoogleTest finds this overload by the argument's type and prints the case by its name instead of
// dumping the bytes of the struct.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.what; }

std::string replaced(std::string text, const std::string& key, const std::string& value)
{
    // Each search starts again at the front of the text, so value must not contain key, or the
    // loop would not end.
    for (std::size_t at; (at = text.find(key)) != std::string::npos;)
        text.replace(at, key.size(), value);
    return text;
}

// Without {line} the texts must be equal. With it, the text before and after must agree exactly
// and what stands between must be a number. Only the first {line} is a wildcard.
bool matches(const std::string& message, const std::string& expected)
{
    const std::size_t at = expected.find("{line}");
    if (at == std::string::npos)
        return message == expected;
    // 6 is the length of "{line}".
    const std::string head = expected.substr(0, at), tail = expected.substr(at + 6);
    // The length test comes first: it keeps head and tail from overlapping in a short message, and
    // the subtraction below from wrapping around.
    if (message.size() < head.size() + tail.size() || message.compare(0, head.size(), head) != 0 ||
        message.compare(message.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    // For a message "in0.sp3.gz:17: compressed data ..." the middle part is "17". An empty part or
    // one with a sign or blank does not match.
    const std::string number = message.substr(head.size(), message.size() - head.size() - tail.size());
    return !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
}

class BadSp3Input : public ::testing::TestWithParam<BadInput> {};

} // namespace

TEST_P(BadSp3Input, StopsWithFileAndLineAndWritesNothing)
{
    const BadInput& c = GetParam();
    TempDir dir;
    ConvertRequest request;
    request.orbitType = c.orbitType;
    // The inputs are written beside this directory, not into it, so the listing at the end shows
    // only what the conversion left.
    request.outDir = dir.file("out");
    const std::vector<Lines> inputs = c.inputs();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // Only the first input can be compressed and cut. The 40 bytes taken off in that case are
        // more than the 8-byte gzip trailer, so the compressed data themselves are damaged and not
        // just the checksum.
        const bool gzip = i == 0 && c.cutGzipBytes > 0;
        request.inputs.push_back(dir.file("in" + std::to_string(i) + (gzip ? ".sp3.gz" : ".sp3")));
        writeLines(request.inputs.back(), inputs[i], gzip);
        if (gzip)
            std::filesystem::resize_file(request.inputs.back(),
                                         std::filesystem::file_size(request.inputs.back()) - c.cutGzipBytes);
    }
    std::string expected = replaced(c.message, "{0}", request.inputs[0]);
    if (request.inputs.size() > 1)
        expected = replaced(expected, "{1}", request.inputs[1]);

    try {
        convertSp3ToEf18(request);
        // Records the failure and goes on, where FAIL would return, so the output directory is
        // still checked. An exception other than ToolError is not caught here and fails the test.
        ADD_FAILURE() << "converted";
    } catch (const ToolError& e) {
        // The predicate form prints both the actual and the expected message when they do not
        // match.
        EXPECT_PRED2(matches, std::string(e.what()), expected);
    }
    EXPECT_EQ(outputNames(request.outDir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSp3Input,
    ::testing::Values(
        BadInput{"empty file", [] { return std::vector<Lines>{{}}; }, "{0}: empty file, not SP3"},
        BadInput{"truncated in the body", [] { return std::vector<Lines>{firstLines(base(), 30)}; },
                 "{0}:30: the file ends without an EOF line (truncated file)"},
        BadInput{"truncated in the header", [] { return std::vector<Lines>{firstLines(base(), 10)}; },
                 "{0}:10: the file ends inside the header (truncated file)"},
        BadInput{"truncated compressed data", [] { return std::vector<Lines>{base()}; },
                 "{0}:{line}: compressed data end unexpectedly (truncated file)", 4, 40},
        BadInput{"not SP3",
                 [] {
                     return std::vector<Lines>{{"hello", "world"}};
                 },
                 "{0}:1: not an SP3 file: the first line does not start with '#'"},
        BadInput{"unknown version", [] { return std::vector<Lines>{edit(base(), 1, 2, "e")}; },
                 "{0}:1: unknown SP3 version 'e' (versions a to d are read)"},
        BadInput{"bad number in a coordinate", [] { return std::vector<Lines>{edit(base(), 28, 29, "O")}; },
                 "{0}:28: bad number ' -19999.75O000' for the Y coordinate (columns 19-32)"},
        BadInput{"bad number in a clock", [] { return std::vector<Lines>{edit(base(), 24, 56, "x")}; },
                 "{0}:24: bad number '      0.0x0000' for the clock (columns 47-60)"},
        BadInput{"bad epoch", [] { return std::vector<Lines>{edit(base(), 27, 9, "13")}; },
                 "{0}:27: bad epoch '*  2019 13  7  0 15  0.00000000'"},
        BadInput{"record too short",
                 [] {
                     Lines l = base();
                     l[23].resize(40);
                     return std::vector<Lines>{l};
                 },
                 "{0}:24: position record too short: X, Y and Z take columns 5 to 46"},
        BadInput{"unequal spacing", [] { return std::vector<Lines>{edit(base(), 31, 18, "35")}; },
                 "{0}:31: unequal spacing: epoch 2019-04-07 00:35:00 lies 1200 s after the epoch of line 27, "
                 "not a multiple of the 900 s interval"},
        BadInput{"epochs out of order", [] { return std::vector<Lines>{edit(base(), 31, 18, "15")}; },
                 "{0}:31: epoch 2019-04-07 00:15:00 is not later than the epoch of line 27"},
        BadInput{"header interval disagrees",
                 [] {
                     Lines l = base();
                     // Takes just the second header line from a 300 s file with the same start;
                     // the epochs in the body stay 900 s apart, so header and body contradict each
                     // other.
                     l[1] = base(startingAt(0, 300))[1];
                     return std::vector<Lines>{l};
                 },
                 "{0}:2: the header gives an epoch interval of 300 s, but the epochs are 900 s apart"},
        BadInput{"header epoch count disagrees", [] { return std::vector<Lines>{edit(base(), 1, 39, "5")}; },
                 "{0}:1: the header announces 5 epochs, the body holds 4"},
        BadInput{"header satellite count disagrees", [] { return std::vector<Lines>{edit(base(), 3, 6, "4")}; },
                 "{0}:3: the header announces 4 satellites but lists 3"},
        BadInput{"more than 85 GPS satellites",
                 [] {
                     SyntheticSp3 sp3;
                     sp3.satellites.clear();
                     // One satellite over the limit of 85. The numbers 65 to 86 are also above the
                     // highest PRN served, so this case further fixes that the count is reported
                     // before any single number.
                     for (int p = 1; p <= 86; ++p)
                         sp3.satellites.push_back((p < 10 ? "G0" : "G") + std::to_string(p));
                     return std::vector<Lines>{sp3Lines(sp3)};
                 },
                 "{0}:3: the header lists 86 GPS satellites; an EF18 file holds at most 85"},
        BadInput{"PRN above 64", [] { return std::vector<Lines>{edit(base(), 3, 16, "G65")}; },
                 "{0}:3: GPS satellite G65: only PRN 1 to 64 are served"},
        BadInput{"satellite not in the header", [] { return std::vector<Lines>{edit(base(), 24, 2, "G09")}; },
                 "{0}:24: satellite G09 is not in the header's satellite list"},
        BadInput{"satellite twice in an epoch", [] { return std::vector<Lines>{edit(base(), 25, 2, "G01")}; },
                 "{0}:25: satellite G01 appears twice in the epoch of line 23"},
        BadInput{"Galileo number above 64", [] { return std::vector<Lines>{edit(base(), 3, 16, "E65")}; },
                 "{0}:3: Galileo satellite E65: only PRN 1 to 64 are served"},
        BadInput{"time system other than GPS", [] { return std::vector<Lines>{edit(base(), 13, 10, "UTC")}; },
                 "{0}:13: time system 'UTC' (columns 10-12): only GPS time is read: the clocks of a file in "
                 "UTC, GPS time less the leap seconds, are offsets from that scale, which differs from GPS "
                 "time by nanoseconds that the file does not give"},
        BadInput{"Galileo time", [] { return std::vector<Lines>{edit(base(), 13, 10, "GAL")}; },
                 "{0}:13: time system 'GAL' (columns 10-12): only GPS time is read: the clocks of a file in "
                 "Galileo System Time, whose epochs are GPS time's, are offsets from that scale, which differs "
                 "from GPS time by nanoseconds that the file does not give"},
        BadInput{"unknown time system", [] { return std::vector<Lines>{edit(base(), 13, 10, "XYZ")}; },
                 "{0}:13: time system 'XYZ' (columns 10-12): only GPS time is read"},
        BadInput{"clock beyond the 32-bit field",
                 [] { return std::vector<Lines>{edit(base(), 24, 47, " 214748.364800")}; },
                 "{0}:24: clock 214748.364800 us does not fit the EF18 clock field (at most 214748.3647 us "
                 "either way)"},
        BadInput{
            "coordinate beyond the compact encoding",
            [] { return std::vector<Lines>{edit(base(), 24, 5, " 107374.182400")}; },
            "{0}:24: X coordinate of G01 does not fit the compact encoding (at most 107374.18 km either way)",
            2},
        BadInput{"two inputs of one span disagree",
                 [] {
                     SyntheticSp3 other;
                     other.value = [](int k, int s) {
                         return sp3Fields(10000.0 + 1000.0 * s + k * 0.5 + (k == 1 && s == 1 ? 0.0001 : 0.0),
                                          -20000.0 + k * 0.25, 15000.0 + s, s - k * 0.125);
                     };
                     return std::vector<Lines>{base(), sp3Lines(other)};
                 },
                 "{0}:29 and {1}:29: G02 at 2019-04-07 00:15:00: the positions differ by 0.100 m, and neither "
                 "is followed by more usable epochs: two products cover the same span (--force takes the later "
                 "input)"},
        BadInput{
            "overlapping inputs more than 1 m apart",
            [] {
                SyntheticSp3 later = startingAt(1800);
                // The second file starts two epochs later, so its epoch k must carry the base's
                // values for k + 2; otherwise the shared epochs 00:30 and 00:45 would differ
                // everywhere and not just where intended.
                later.value = [](int k, int s) {
                    const int g = k + 2; // the base's epoch index
                    return sp3Fields(10000.0 + 1000.0 * s + g * 0.5 + (k == 1 && s == 1 ? 0.002 : 0.0),
                                     -20000.0 + g * 0.25, 15000.0 + s, s - g * 0.125);
                };
                return std::vector<Lines>{base(), sp3Lines(later)};
            },
            "{0}:37 and {1}:29: G02 at 2019-04-07 00:45:00: the positions differ by 2.000 m, more than 1 m: "
            "different products are mixed (--force overrides)",
            2},
        BadInput{
            "overlapping clocks more than 1 us apart",
            [] {
                SyntheticSp3 later = startingAt(1800);
                later.value = [](int k, int s) {
                    const int g = k + 2;
                    // Positions agree throughout the overlap. Only the clock of G01 at 00:45 is
                    // off: the base has 0 - 3 * 0.125 = -0.375 us and this file 1.125 us, which
                    // makes the 1500.0 ns of the message.
                    return sp3Fields(10000.0 + 1000.0 * s + g * 0.5, -20000.0 + g * 0.25, 15000.0 + s,
                                     s - g * 0.125 + (k == 1 && s == 0 ? 1.5 : 0.0));
                };
                return std::vector<Lines>{base(), sp3Lines(later)};
            },
            "{0}:36 and {1}:28: G01 at 2019-04-07 00:45:00: the clocks differ by 1500.0 ns, more than 1 us: "
            "different products are mixed (--force overrides)"},
        // Inputs of two intervals convert in one run unless they reach the
        // same file: its day, its half-day arc, its week.
        BadInput{"inputs of different intervals on one day",
                 [] {
                     // The second input starts at 01:00 of the same day, so both belong in one day
                     // file.
                     return std::vector<Lines>{base(), base(startingAt(3600, 300))};
                 },
                 "{0} (epochs every 900 s) and {1} (every 300 s) both reach ecf20480.ore of 2019-04-07, and a "
                 "file holds one epoch interval: convert them into separate directories, or leave one out"},
        BadInput{"inputs of different intervals in one half-day arc",
                 [] {
                     // The second input starts a full day after the first, and the clash is still
                     // expected in the arc file of 00:00 on the first day: an arc's file is
                     // reached by epochs beyond its own half day.
                     return std::vector<Lines>{base(), base(startingAt(86400, 300))};
                 },
                 "{0} (epochs every 900 s) and {1} (every 300 s) both reach ecf20480_00.orb of 2019-04-07 "
                 "00:00, and a file holds one epoch interval: convert them into separate directories, or leave "
                 "one out",
                 3},
        BadInput{
            "inputs of different intervals in one week",
            [] {
                // The later input comes first here, so the message must name the files in the
                // order given, not in order of time. Both days lie in GPS week 2048, which starts
                // on 2019-04-07.
                return std::vector<Lines>{base(startingAt(86400, 300)), base()};
            },
            "{0} (epochs every 300 s) and {1} (every 900 s) both reach ecf2048.eph of GPS week 2048, and a "
            "file holds one epoch interval: convert them into separate directories, or leave one out",
            0},
        BadInput{"inputs off each other's grid on one day",
                 [] {
                     // Equal intervals are not enough: the second file's epochs fall at 00:07:30,
                     // 00:22:30 and so on, midway between those of the first.
                     return std::vector<Lines>{base(), base(startingAt(450))};
                 },
                 "{0} and {1} (epochs every 900 s, those of the second 450 s off the first's) both reach "
                 "ecf20480.ore of 2019-04-07, and a file holds one grid of epochs: convert them into separate "
                 "directories, or leave one out"}),
    CaseNameFromWhat());
