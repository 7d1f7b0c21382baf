// SP3 -> EF18 -> the library's loader, on the bundled real data: every
// sample against the SP3 text it came from, read here by a reader of the
// test's own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "convert.h"
#include "ef18_file_name.h"
#include "ef18_slot.h"
#include "gps_time.h"
#include "satellite_id.h"
#include "sp3_oracle.h"
#include "system_record.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

// The value is compared as whole millionths of the field's unit, not as text, so the result does
// not hang on how a zero is padded or written.
bool isZero(const std::string& field) { return millionths(field) == 0; }

// One file the converter must write: week, day and hour are the key it is named and loaded by,
// while `first` and `last` are the epochs it must hold, both inclusive. The two can differ, since
// an orbit arc may begin before its key and is cut to the data.
struct ExpectedFile {
    std::string name;
    int week, day, hour;
    long long first, last; // GPS seconds
};

std::string nameOf(int type, int week, int day, int hour)
{
    char name[ef18FileNameCapacity];
    return formatEf18FileName(name, type, {static_cast<std::uint16_t>(week), day, hour});
}

constexpr long long weekSeconds = 604800, daySeconds = 86400, interval = 900;

// The files each orbit type must give for data from `first` to `last`
// (for the ten days' GPS satellites week 2048 0 s to week 2049 258300 s).
std::vector<ExpectedFile> expectedFiles(int type, long long first, long long last)
{
    std::vector<ExpectedFile> files;
    // Cuts a file's nominal span to the data; both ends stay inclusive, so an epoch count is (last
    // - first) / interval + 1.
    auto clip = [&](long long from, long long to) {
        return std::pair{std::max(from, first), std::min(to, last)};
    };
    if (type == 0 || type == 1) {
        for (int w = static_cast<int>(first / weekSeconds); w <= last / weekSeconds; ++w) {
            // The span stops one interval short of the next week, so the 0 s epoch belongs to the
            // later file alone. For the GPS data, week 2049 is cut to 0 s to 258300 s, which is
            // 288 epochs.
            const auto [a, b] = clip(w * weekSeconds, (w + 1) * weekSeconds - interval);
            files.push_back({nameOf(type, w, 0, 0), w, 0, 0, a, b});
        }
    } else if (type == 2 || type == 4) {
        for (long long d = first / daySeconds; d <= last / daySeconds; ++d) {
            const auto [a, b] = clip(d * daySeconds, (d + 1) * daySeconds - interval);
            // `d` counts days from the start of GPS time, which is also the start of a week: day
            // 14345 gives week 2049, day 2.
            const int w = static_cast<int>(d / 7), dd = static_cast<int>(d % 7);
            files.push_back({nameOf(type, w, dd, 0), w, dd, 0, a, b});
        }
    } else {
        // The keys whose arc, T0 - 3 h to T0 + 27 h, the data reach: week
        // 2047 day 6 0 h to week 2049 day 3 0 h (those that the times of
        // the data are looked up in, that of t - 3 h, and one more at
        // either end).
        const long long halfDay = 43200, before = 10800, after = 97200;
        // Rounds up to the first half day whose arc still reaches `first`: with `first` at week
        // 2048 0 s, -97200 s becomes -86400 s, the key of week 2047 day 6. The loop's limit rounds
        // down: 258300 + 10800 = 269100 s becomes 259200 s, day 3 0 h.
        for (long long t0 = (first - after + halfDay - 1) / halfDay * halfDay;
             t0 <= (last + before) / halfDay * halfDay; t0 += halfDay) {
            // No interval is taken off here, unlike above: arcs overlap and each holds both its
            // end epochs. The first GPS arc is cut to 0 s to 10800 s, 13 epochs.
            const auto [a, b] = clip(t0 - 10800, t0 + 97200);
            const int w = static_cast<int>(t0 / weekSeconds),
                      d = static_cast<int>(t0 % weekSeconds / daySeconds);
            const int h = static_cast<int>(t0 % daySeconds / 3600);
            files.push_back({nameOf(type, w, d, h), w, d, h, a, b});
        }
    }
    return files;
}

// The systems of the ten days: GPS on all of them, the others on the first.
constexpr char tenDaysSystems[] = {'G', 'R', 'E', 'C', 'J'};

// The SP3 texts are read once and shared by the tests of all orbit types, which only look samples
// up in them.
class RoundTrip : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        for (const char system : tenDaysSystems)
            oracles[system] = readSp3Oracle(tenDays(), system);
    }
    static void TearDownTestSuite() { oracles.clear(); }
    static std::map<char, Sp3Oracle> oracles;
};
std::map<char, Sp3Oracle> RoundTrip::oracles;

// Checks one loaded sample against its SP3 record, or against the filler for a satellite without
// one. Position and clock are judged separately, so a bad clock must not flag a good position.
void expectSample(const Ef18Sample& x, const Sp3Text* sp3, int type, const std::string& where)
{
    SCOPED_TRACE(where);
    if (sp3 == nullptr) { // satellite absent at this epoch
        EXPECT_EQ(x.posFlag, 1);
        EXPECT_EQ(x.clockFlag, 1);
        EXPECT_EQ(x.pos[0], 0.0);
        EXPECT_EQ(x.pos[1], 0.0);
        EXPECT_EQ(x.pos[2], 0.0);
        EXPECT_EQ(x.clockOffset, 0);
        return;
    }
    // A single zero coordinate makes the whole position bad; the coordinates are then not
    // compared, only the flag.
    const bool posBad = isZero(sp3->coordinate[0]) || isZero(sp3->coordinate[1]) || isZero(sp3->coordinate[2]);
    EXPECT_EQ(x.posFlag, posBad ? 1 : 0);
    for (int k = 0; k < 3 && !posBad; ++k) {
        // Appending the exponent lets strtod turn kilometres into metres in one rounding
        // ("12345.678901e3" gives 12345678.901). Multiplying by 1000 afterwards would round twice
        // and could miss the exact comparison for type 4.
        const double metres = std::strtod((sp3->coordinate[k] + "e3").c_str(), nullptr);
        if (type == 4) {
            EXPECT_EQ(x.pos[k], metres);
        } else {
            const long long units = compactUnitsOf(sp3->coordinate[k]);
            EXPECT_EQ(x.pos[k], static_cast<double>(units) * 0.05);
            // Half of a 0.05 m step, with a little room for floating-point error.
            EXPECT_LE(std::fabs(x.pos[k] - metres), 0.025 + 1e-8);
        }
    }
    const std::size_t digits = sp3->clock.find_first_not_of(' ');
    // The blank test must come first: substr would throw if given npos.
    const bool clockBad = digits == std::string::npos || sp3->clock.substr(digits) == "999999.999999";
    EXPECT_EQ(x.clockFlag, clockBad ? 1 : 0);
    EXPECT_EQ(x.clockOffset, clockBad ? 0 : clockUnitsOf(sp3->clock));
}

} // namespace

TEST_P(RoundTrip, EverySampleOfEveryFileIsTheSp3ValueWithinItsRounding)
{
    const int type = GetParam();
    TempDir dir;
    ConvertRequest request{type, dir.file("out"), tenDays()};
    const ConvertSummary summary = convertSp3ToEf18(request);
    std::size_t files = 0;
    for (const char system : tenDaysSystems) {
        SCOPED_TRACE(system);
        const Sp3Oracle* oracle = &oracles.at(system);
        const std::string out = systemDirectory(request.outDir, system);
        const std::vector<ExpectedFile> expected = expectedFiles(type, oracle->first, oracle->last);
        files += expected.size();
        std::vector<std::string> names;
        for (const ExpectedFile& e : expected)
            names.push_back(e.name);
        // Only the directories of the systems other than GPS are expected to hold a system record.
        if (system != 'G')
            names.push_back(systemRecordName);
        std::vector<std::string> written = outputNames(out);
        std::sort(names.begin(), names.end());
        ASSERT_EQ(written, names);

        for (const ExpectedFile& e : expected) {
            SCOPED_TRACE(e.name);
            Ef18Slot slot;
            slot.setSlotType(type);
            slot.pathBuffer.setDirectory(out.c_str());
            ErrorStatus status{};
            ASSERT_EQ(slot.openAndLoad({static_cast<std::uint16_t>(e.week), e.day, e.hour}, status), 1);
            const Ef18Header& h = slot.header;
            // The header's times are those of the first epoch held, not of the file's key: the
            // type 3 file keyed week 2047 day 6 must say week 2048, 0 s for GPS.
            EXPECT_EQ(h.gpsWeek, e.first / weekSeconds);
            EXPECT_EQ(h.weekSeconds, static_cast<double>(e.first % weekSeconds));
            EXPECT_EQ(h.epochInterval, 900.0);
            ASSERT_EQ(h.epochCount, static_cast<std::uint32_t>((e.last - e.first) / interval + 1));
            // 44244 is the MJD of the first day of GPS time, so week 2048 day 0 gives 44244 +
            // 14336 = 58580, which is 2019-04-07.
            EXPECT_EQ(h.startMjd, 44244 + e.first / daySeconds);
            EXPECT_EQ(h.startDayFraction, static_cast<double>(e.first % daySeconds) / 86400.0);
            const CalendarTime c = calendarFromGpsTicks(e.first * ticksPerSecond);
            // Year, month, minute and second are fixed because the data lie within April 2019 and
            // the files start on whole hours; other input days would need other values.
            EXPECT_EQ(h.startYear, 2019);
            EXPECT_EQ(h.startMonth, 4);
            EXPECT_EQ(h.startDay, c.day);
            EXPECT_EQ(h.startHour, c.hour);
            EXPECT_EQ(h.startMinute, 0);
            EXPECT_EQ(h.startSecond, 0.0);
            EXPECT_EQ(std::string(h.agency, 4), "WHU ");

            // The satellites: every PRN with a record within the file's epochs.
            std::set<int> prns;
            // A satellite seen at only one epoch of the file still gets a row, with its other
            // epochs flagged. The set is ordered, so the header's list must be ascending.
            for (long long t = e.first; t <= e.last; t += interval)
                for (int p = 1; p <= 64; ++p)
                    if (oracle->find(t, p) != nullptr)
                        prns.insert(p);
            ASSERT_EQ(h.satCount, prns.size());
            EXPECT_TRUE(std::equal(prns.begin(), prns.end(), h.prnList));

            for (std::uint32_t j = 0; j < h.epochCount; ++j)
                for (unsigned i = 0; i < h.satCount; ++i) {
                    const long long t = e.first + j * interval;
                    expectSample(slot.rows[i][j], oracle->find(t, h.prnList[i]), type,
                                 "PRN " + std::to_string(h.prnList[i]) + " at " + std::to_string(t));
                    // Stops at the first bad sample instead of reporting thousands. It also sees
                    // earlier failures, such as one in the header checks.
                    if (HasFailure())
                        return;
                }
        }
    }
    // The summary must count the files of all the systems together, without the system records.
    EXPECT_EQ(summary.files.size(), files);
}

INSTANTIATE_TEST_SUITE_P(OrbitTypes, RoundTrip, ::testing::Values(0, 1, 2, 3, 4),
                         [](const auto& info) { return "type" + std::to_string(info.param); });

// The bundled IGS file announces 2 epochs for its 96; with the header put
// right, its bad clocks (G04 throughout) become flagged samples.
TEST(RoundTripRealFlags, BadClocksOfTheIgsFileAreFlagged)
{
    TempDir dir;
    Lines lines = readTextLines(testDataPath("igs19362.sp3.gz"));
    // Makes sure the fault is still in the bundled file; the replacement keeps the field's width
    // so that the columns after it stay in place.
    ASSERT_EQ(lines[1].substr(32, 7), "      2");
    lines[1].replace(32, 7, "     96");
    writeLines(dir.file("igs19362.sp3"), lines);

    ConvertRequest request{2, dir.file("out"), {dir.file("igs19362.sp3")}};
    const ConvertSummary summary = convertSp3ToEf18(request);
    ASSERT_EQ(summary.files.size(), 1u);
    EXPECT_EQ(summary.files[0].name, "ecf19362.orb");
    // One flag for each of the 96 epochs: G04 accounts for all of them, so no other satellite may
    // have a flagged clock.
    EXPECT_EQ(summary.files[0].clockFlags, 96u);
    EXPECT_EQ(summary.files[0].posFlags, 0u);

    const Sp3Oracle igs = readSp3Oracle({dir.file("igs19362.sp3")});
    Ef18Slot slot;
    slot.setSlotType(2);
    slot.pathBuffer.setDirectory(request.outDir.c_str());
    ErrorStatus status{};
    ASSERT_EQ(slot.openAndLoad({1936, 2, 0}, status), 1);
    ASSERT_EQ(slot.header.satCount, 32u);
    ASSERT_EQ(slot.header.epochCount, 96u);
    EXPECT_EQ(slot.header.weekSeconds, 172800.0);
    for (std::uint32_t j = 0; j < 96; ++j)
        for (unsigned i = 0; i < 32; ++i) {
            const long long t = 1936 * weekSeconds + 172800 + j * interval;
            expectSample(slot.rows[i][j], igs.find(t, slot.header.prnList[i]), 2, std::to_string(t));
        }
    // Rows follow the ascending PRN list, so with all 32 satellites present G04 is at index 3.
    // This states the flag outright, apart from the oracle's reading; the epoch is arbitrary.
    EXPECT_EQ(slot.rows[3][50].clockFlag, 1); // G04
}
