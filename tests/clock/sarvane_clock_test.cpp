#include "sarvane_clock.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#ifndef _WIN32
#  include <sys/stat.h>
#endif

#include "clock_fixture.h"
#include "sarvane_clock_c.h"

namespace {

// A finite number far from the sample values, so that any write to the output shows. A NaN would
// not do, since it never compares equal.
constexpr double untouched = -12345.0;
constexpr double missingValue = std::numeric_limits<double>::quiet_NaN();
constexpr double dayStart = 3 * 86400.0; // day 3 of week 2155

// Seconds may lie outside the week: the tests pass negative values and values above 604800 to name
// an instant from a neighbouring week.
Gps_Time at(double seconds, int week = 2155) { return Gps_Time{seconds, static_cast<std::uint16_t>(week)}; }

// k may run past the 2880 epochs of a day; following days use 2880 + k, so the offsets keep rising
// along one line over midnight. For example, k = 2880, s = 1 gives 2e-4 + 2.88e-6.
double sampleValue(int k, int s) { return ClockDay().value(k, s); }

void writeText(const std::string& path, const std::string& text)
{
    writeFile(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// The documented formula: c0 + (c1 - c0) * ((t - t0) / (t1 - t0)).
double line(double c0, double c1, double d, double span) { return c0 + (c1 - c0) * (d / span); }

// Gives each test its own directory with GPS files for days 3 and 4 of week 2155, and a clock
// object pointed at it.
class ClockQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeClockDay(dir.path(), ClockDay{});
        ClockDay next;
        next.day = 4;
        // Day 4 continues the count, so its samples differ from those of day 3 and an answer taken
        // from the wrong file would be noticed.
        next.value = [](int k, int s) { return sampleValue(2880 + k, s); };
        writeClockDay(dir.path(), next);
        clocks.setOrbitPath(dir.path().c_str());
    }

    // Returns the offset and checks the status on the way; when a refusal is expected, it also
    // checks that the output was left alone. It uses EXPECT because ASSERT can't be used in a
    // function that returns a value.
    double ask(char system, int number, const Gps_Time& t, int expect = 1)
    {
        double out = untouched;
        EXPECT_EQ(clocks.clock(system, number, t, out), expect) << system << number << " " << t.seconds;
        if (expect == 0) {
            EXPECT_EQ(out, untouched);
        }
        return out;
    }

    TempDir dir;
    // Declared after dir and therefore destroyed before it.
    SarvaneClock clocks;
};

} // namespace

TEST_F(ClockQueries, SampleEpochsGiveTheStoredValueAndBetweenThemTheLine)
{
    EXPECT_EQ(ask('G', 1, at(dayStart)), sampleValue(0, 0));
    EXPECT_EQ(ask('G', 5, at(dayStart + 30 * 100)), sampleValue(100, 1));
    // The last sample of day 3, at 86370 s; 30 s later the answer comes from epoch 0 of day 4.
    EXPECT_EQ(ask('G', 5, at(dayStart + 86400 - 30)), sampleValue(2879, 1));
    EXPECT_EQ(ask('G', 5, at(dayStart + 86400)), sampleValue(2880, 1)); // the next day's file
    EXPECT_EQ(clocks.reason(), sarvaneClockAnswered);
    // 10 s after epoch 100, a third of the way to epoch 101. The comparison is exact, so line()
    // has to keep the documented order of operations; an algebraically equal form could round
    // differently.
    EXPECT_EQ(ask('G', 1, at(dayStart + 30 * 100 + 10)),
              line(sampleValue(100, 0), sampleValue(101, 0), 10, 30));
    // Across the two files: the last sample of day 3, the first of day 4.
    EXPECT_EQ(ask('G', 5, at(dayStart + 86400 - 7.5)),
              line(sampleValue(2879, 1), sampleValue(2880, 1), 22.5, 30));
    // The same instant counted from another week.
    EXPECT_EQ(ask('G', 1, at(dayStart + 604800 + 30 * 100 + 10, 2154)),
              ask('G', 1, at(dayStart + 30 * 100 + 10)));
}

TEST(ClockAcrossWeeks, TheLastSampleOfTheWeekJoinsTheFirstOfTheNext)
{
    TempDir dir;
    ClockDay saturday;
    saturday.system = 'E';
    saturday.day = 6;
    writeClockDay(dir.path(), saturday);
    // Copied from Saturday to keep system E; week, day and values are then replaced.
    ClockDay sunday = saturday;
    sunday.week = 2156;
    sunday.day = 0;
    sunday.value = [](int k, int s) { return sampleValue(2880 + k, s); };
    writeClockDay(dir.path(), sunday);
    SarvaneClock clocks;
    clocks.setOrbitPath(dir.path().c_str());
    double before = 0, after = 0;
    // 604780 s is 10 s after Saturday's last sample at 604770 s and 20 s before Sunday's first, so
    // both files are needed.
    ASSERT_EQ(clocks.clock('E', 1, at(604800 - 20), before), 1);
    EXPECT_EQ(before, line(sampleValue(2879, 0), sampleValue(2880, 0), 10, 30));
    // The same instant counted from the following week; it must give the identical double.
    ASSERT_EQ(clocks.clock('E', 1, at(-20, 2156), after), 1);
    EXPECT_EQ(after, before);
    // The fixture puts files of systems other than G into a subdirectory named after the system,
    // so the root that is searched for G is empty.
    EXPECT_EQ(clocks.clock('G', 1, at(604800 - 20), before), 0); // GPS has no files here
    EXPECT_EQ(clocks.reason(), sarvaneClockNoFile);
}

namespace {

// The test writes no files of its own, so the files function has to create everything that its
// case needs, day 3 included.
struct RefusalCase {
    const char* name;
    std::function<void(const std::string& root)> files; // beside the default day 3 of G01, G05
    char system;
    int number;
    double seconds;
    int reason;
};

class ClockRefusals : public ::testing::TestWithParam<RefusalCase> {};

// Starts from the default day and lets the change alter it before writing. The change may also
// move it to another day, as the cases with a second file do.
void day3(const std::string& root, const std::function<void(ClockDay&)>& change)
{
    ClockDay d;
    change(d);
    writeClockDay(root, d);
}

} // namespace

// A new directory and a new clock object per case, so that no file or reason carries over from
// another. Times are seconds of week 2155.
TEST_P(ClockRefusals, ReturnZeroWithTheReasonAndTheOutputUntouched)
{
    const RefusalCase& c = GetParam();
    TempDir dir;
    c.files(dir.path());
    SarvaneClock clocks;
    clocks.setOrbitPath(dir.path().c_str());
    double out = untouched;
    EXPECT_EQ(clocks.clock(c.system, c.number, at(c.seconds), out), 0);
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(clocks.reason(), c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockRefusals,
    ::testing::Values(
        RefusalCase{"LowerCaseSystem", [](const std::string& r) { day3(r, [](ClockDay&) {}); }, 'g', 1, dayStart,
                    sarvaneClockBadSatellite},
        RefusalCase{"NumberZero", [](const std::string& r) { day3(r, [](ClockDay&) {}); }, 'G', 0, dayStart,
                    sarvaneClockBadSatellite},
        RefusalCase{"Number100", [](const std::string& r) { day3(r, [](ClockDay&) {}); }, 'G', 100, dayStart,
                    sarvaneClockBadSatellite},
        RefusalCase{"TimeNotFinite", [](const std::string& r) { day3(r, [](ClockDay&) {}); }, 'G', 1, missingValue,
                    sarvaneClockBadTime},
        RefusalCase{"NoFileForTheDay", [](const std::string& r) { day3(r, [](ClockDay&) {}); }, 'G', 1,
                    dayStart - 10, sarvaneClockNoFile},
        RefusalCase{"NotListed", [](const std::string& r) { day3(r, [](ClockDay&) {}); }, 'G', 2, dayStart + 10,
                    sarvaneClockNotListed},
        RefusalCase{"AfterTheLastSample",
                    [](const std::string& r) { day3(r, [](ClockDay& d) { d.epochs = 121; }); }, 'G', 1,
                    dayStart + 3600 + 1, sarvaneClockOutsideSpan},
        RefusalCase{"BeforeTheFirstSample",
                    [](const std::string& r) { day3(r, [](ClockDay& d) {
                            d.firstSecond = 70200;
                            d.epochs = 100;
                        }); }, 'G', 1,
                    dayStart + 70200 - 1, sarvaneClockOutsideSpan},
        RefusalCase{"MissingSampleBefore",
                    [](const std::string& r) {
                        day3(r, [](ClockDay& d) { d.value = [](int k, int s) { return k == 10 ? missingValue : sampleValue(k, s); }; });
                    },
                    'G', 1, dayStart + 300 + 1, sarvaneClockMissingSample},
        RefusalCase{"MissingSampleAfter",
                    [](const std::string& r) {
                        day3(r, [](ClockDay& d) { d.value = [](int k, int s) { return k == 11 ? missingValue : sampleValue(k, s); }; });
                    },
                    'G', 1, dayStart + 300 + 1, sarvaneClockMissingSample},
        RefusalCase{"MissingAtItsOwnEpoch",
                    [](const std::string& r) {
                        day3(r, [](ClockDay& d) { d.value = [](int k, int s) { return k == 10 ? missingValue : sampleValue(k, s); }; });
                    },
                    'G', 1, dayStart + 300, sarvaneClockMissingSample},
        RefusalCase{"InfiniteSample",
                    [](const std::string& r) {
                        day3(r, [](ClockDay& d) {
                            d.value = [](int k, int s) { return k == 11 ? HUGE_VAL : sampleValue(k, s); };
                        });
                    },
                    'G', 1, dayStart + 300 + 1, sarvaneClockMissingSample},
        RefusalCase{"GapBetweenFiles",
                    [](const std::string& r) {
                        day3(r, [](ClockDay&) {});
                        day3(r, [](ClockDay& d) {
                            d.day = 4;
                            d.firstSecond = 30;
                            d.epochs = 2879;
                        });
                    },
                    'G', 1, dayStart + 86400 - 10, sarvaneClockGap},
        RefusalCase{"NextFileWithoutTheSatellite",
                    [](const std::string& r) {
                        day3(r, [](ClockDay&) {});
                        day3(r, [](ClockDay& d) {
                            d.day = 4;
                            d.numbers = {5};
                        });
                    },
                    'G', 1, dayStart + 86400 - 10, sarvaneClockNotListed},
        RefusalCase{"FileRejected",
                    [](const std::string& r) {
                        std::vector<unsigned char> bytes = clockDayBytes(ClockDay{});
                        bytes.pop_back();
                        char name[clockFileNameCapacity];
                        writeFile(r + "/" + formatClockFileName(name, 2155, 3), bytes);
                    },
                    'G', 1, dayStart, sarvaneClockFileRejected},
        RefusalCase{"FileOfAnotherDay",
                    [](const std::string& r) {
                        char name[clockFileNameCapacity];
                        ClockDay d;
                        d.day = 2;
                        writeFile(r + "/" + formatClockFileName(name, 2155, 3), clockDayBytes(d));
                    },
                    'G', 1, dayStart, sarvaneClockFileRejected},
        RefusalCase{"FileOfAnotherSystem",
                    [](const std::string& r) {
                        char name[clockFileNameCapacity];
                        ClockDay d;
                        d.system = 'R';
                        writeFile(r + "/" + formatClockFileName(name, 2155, 3), clockDayBytes(d));
                    },
                    'G', 1, dayStart, sarvaneClockFileRejected},
        // Where each system's files lie: a directory of another system is
        // refused before any file of it is read.
        RefusalCase{"GpsOfAGalileoDirectory",
                    [](const std::string& r) {
                        writeText(r + "/.sarvane-system", "E Galileo\n");
                        day3(r, [](ClockDay&) {});
                    },
                    'G', 1, dayStart, sarvaneClockWrongDirectory},
        RefusalCase{"GalileoOverGpsFiles",
                    [](const std::string& r) {
                        char name[clockFileNameCapacity];
                        writeFile(r + "/E/" + formatClockFileName(name, 2155, 3), clockDayBytes(ClockDay{}));
                    },
                    'E', 1, dayStart, sarvaneClockWrongDirectory},
        RefusalCase{"GalileoInAGlonassDirectory",
                    [](const std::string& r) {
                        writeText(r + "/E/.sarvane-system", "R GLONASS\n");
                        day3(r, [](ClockDay& d) { d.system = 'E'; });
                    },
                    'E', 1, dayStart, sarvaneClockWrongDirectory},
        RefusalCase{"UnreadableRecord",
                    [](const std::string& r) {
                        writeText(r + "/.sarvane-system", "Galileo\n");
                        day3(r, [](ClockDay&) {});
                    },
                    'G', 1, dayStart, sarvaneClockWrongDirectory}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// A file that is there but no regular file is refused for what it is, not
// taken for an absent one, and never waited on.
INSTANTIATE_TEST_SUITE_P(
    NoRegularFile, ClockRefusals,
    ::testing::Values(
        RefusalCase{"FileIsAFifo",
                    [](const std::string& r) {
                        char name[clockFileNameCapacity];
                        ASSERT_EQ(mkfifo((r + "/" + formatClockFileName(name, 2155, 3)).c_str(), 0600), 0);
                    },
                    'G', 1, dayStart, sarvaneClockFileRejected},
        RefusalCase{"FileIsALinkThatLoops",
                    [](const std::string& r) {
                        char name[clockFileNameCapacity];
                        std::filesystem::create_symlink(formatClockFileName(name, 2155, 3), r + "/loop");
                        std::filesystem::create_symlink("loop", r + "/" + name);
                    },
                    'G', 1, dayStart, sarvaneClockFileRejected},
        RefusalCase{"FileIsADirectory",
                    [](const std::string& r) {
                        char name[clockFileNameCapacity];
                        std::filesystem::create_directory(r + "/" + formatClockFileName(name, 2155, 3));
                    },
                    'G', 1, dayStart, sarvaneClockFileRejected}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

struct PlaceCase {
    const char* name;
    const char* record;      // of the root, or null for none
    const char* below;       // the directory below the root that holds the Galileo file ("" for the root)
    const char* belowRecord; // of that directory, or null
};

class ClockPlaces : public ::testing::TestWithParam<PlaceCase> {};

// Galileo clocks are found where the converter places them: in E/ of a
// plain root (recorded or not, as written before records), in a root that
// records Galileo itself; the class and the C calls alike.
TEST_P(ClockPlaces, GalileoClocksAreFoundWhereTheirSystemLies)
{
    const PlaceCase& c = GetParam();
    TempDir dir;
    if (c.record != nullptr)
        writeText(dir.file(".sarvane-system"), c.record);
    ClockDay d;
    d.system = 'E';
    char name[clockFileNameCapacity];
    const std::string below = *c.below != '\0' ? dir.file(c.below) + "/" : dir.path() + "/";
    writeFile(below + formatClockFileName(name, 2155, 3), clockDayBytes(d));
    if (c.belowRecord != nullptr)
        writeText(below + ".sarvane-system", c.belowRecord);

    SarvaneClock clocks;
    clocks.setOrbitPath(dir.path().c_str());
    double out = untouched;
    EXPECT_EQ(clocks.clock('E', 5, at(dayStart + 30), out), 1);
    EXPECT_EQ(out, sampleValue(1, 1));

    SarvaneClockHandle* h = sarvane_clock_new();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(sarvane_clock_set_orbit_path(h, dir.path().c_str()), 1);
    out = untouched;
    EXPECT_EQ(sarvane_clock_offset(h, 'E', 5, 2155, dayStart + 30, &out), 1);
    EXPECT_EQ(out, sampleValue(1, 1));
    sarvane_clock_free(h);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockPlaces,
                         ::testing::Values(PlaceCase{"PlainRootWithE", nullptr, "E", nullptr},
                                           PlaceCase{"GpsRecordWithE", "G GPS\n", "E", "E Galileo\n"},
                                           PlaceCase{"GalileoRoot", "E Galileo\n", "", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClockObject, CopiesKeepTheDirectoryAndNoDirectoryAnswersNothing)
{
    TempDir dir;
    writeClockDay(dir.path(), ClockDay{});
    SarvaneClock clocks;
    double out = untouched;
    EXPECT_EQ(clocks.clock('G', 1, at(dayStart), out), 0);
    EXPECT_EQ(clocks.reason(), sarvaneClockNoFile);
    clocks.setOrbitPath(dir.path().c_str());
    // After a query, as before it: a copy takes the directory, not the
    // path of the file last read.
    EXPECT_EQ(clocks.clock('G', 1, at(dayStart), out), 1);
    const SarvaneClock copy(clocks);
    SarvaneClock assigned;
    assigned = copy;
    for (SarvaneClock* c : {&clocks, const_cast<SarvaneClock*>(&copy), &assigned}) {
        out = untouched;
        EXPECT_EQ(c->clock('G', 1, at(dayStart), out), 1);
        EXPECT_EQ(out, sampleValue(0, 0));
    }
    clocks.setOrbitPath(nullptr);
    EXPECT_EQ(clocks.clock('G', 1, at(dayStart), out), 0);
}

struct ClockDirectoryCase {
    char system;
    std::size_t length;
    SarvaneClockReason reason;
};

class ClockDirectoryLengths : public ::testing::TestWithParam<ClockDirectoryCase> {};

// Every system's files are found under the longest directory the library
// takes; one byte more (and the 243 bytes whose GPS file paths would have
// been cut) is refused with its own reason, by the class and the C calls.
TEST_P(ClockDirectoryLengths, TheLongestDirectoryAnswersAndOneByteMoreIsRefused)
{
    const ClockDirectoryCase& c = GetParam();
    TempDir dir;
    ClockDay d;
    d.system = c.system;
    writeClockDay(dir.path(), d);
    const std::string path = directoryOfLength(dir.path(), c.length);
    const int answered = c.reason == sarvaneClockAnswered ? 1 : 0;
    SarvaneClock clocks;
    clocks.setOrbitPath(path.c_str());
    const SarvaneClock copy(clocks);
    double out = untouched;
    EXPECT_EQ(clocks.clock(c.system, 5, at(dayStart + 30), out), answered);
    EXPECT_EQ(clocks.reason(), c.reason);
    EXPECT_EQ(out, answered == 1 ? sampleValue(1, 1) : untouched);
    EXPECT_EQ(const_cast<SarvaneClock&>(copy).clock(c.system, 5, at(dayStart + 30), out), answered);

    SarvaneClockHandle* h = sarvane_clock_new();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sarvane_clock_set_orbit_path(h, path.c_str()), answered);
    EXPECT_EQ(sarvane_clock_offset(h, c.system, 5, 2155, dayStart + 30, &out), answered);
    EXPECT_EQ(sarvane_clock_reason(h), c.reason);
    sarvane_clock_free(h);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockDirectoryLengths,
    ::testing::Values(ClockDirectoryCase{'G', SARVANE_MAX_DIRECTORY_BYTES, sarvaneClockAnswered},
                      ClockDirectoryCase{'G', SARVANE_MAX_DIRECTORY_BYTES + 1, sarvaneClockLongDirectory},
                      ClockDirectoryCase{'G', 243, sarvaneClockLongDirectory},
                      ClockDirectoryCase{'E', SARVANE_MAX_DIRECTORY_BYTES, sarvaneClockAnswered},
                      ClockDirectoryCase{'E', SARVANE_MAX_DIRECTORY_BYTES + 1, sarvaneClockLongDirectory}),
    [](const auto& info) {
        return std::string(1, info.param.system) + "Of" + std::to_string(info.param.length) + "Bytes";
    });
