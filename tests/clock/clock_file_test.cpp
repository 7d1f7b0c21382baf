/*
 * Checks the names and the headers of clock files. Names are formatted and parsed back, and a
 * header made by the fixture's writer is decoded and compared field by field. The parameterized
 * test then damages a valid file in one way per case and expects the decoder to name that fault
 * and leave the caller's header alone. The cases patch fixed byte offsets, so they depend on the
 * file layout.
 */
#include "clock_file.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include "clock_fixture.h"
#include "little_endian.h"

TEST(ClockFileName, FormatAndParseAreInverse)
{
    char name[clockFileNameCapacity];
    // The week is padded to at least four digits and followed by one digit for the day: week 7,
    // day 0 gives 00070, while week 65535 takes five digits.
    EXPECT_STREQ(formatClockFileName(name, 2155, 3), "ecf21553.clk");
    EXPECT_STREQ(formatClockFileName(name, 7, 0), "ecf00070.clk");
    EXPECT_STREQ(formatClockFileName(name, 65535, 6), "ecf655356.clk");
    int week = -1, day = -1;
    EXPECT_TRUE(parseClockFileName("ecf655356.clk", week, day));
    EXPECT_EQ(week, 65535);
    EXPECT_EQ(day, 6);
    // In order: day 7, a digit too few, a five-digit week with a leading zero, a wrong extension,
    // upper case, a letter among the digits, and week 65536.
    for (const char* bad : {"ecf21557.clk", "ecf2155.clk", "ecf021553.clk", "ecf21553.ore", "ECF21553.clk",
                            "ecf2a553.clk", "ecf655366.clk"})
        EXPECT_FALSE(parseClockFileName(bad, week, day)) << bad;
}

TEST(ClockFileHeader, DecodesWhatTheWriterWrites)
{
    ClockDay d;
    d.system = 'E';
    d.numbers = {2, 11, 36};
    d.epochs = 5;
    d.firstSecond = 70200;
    const std::vector<unsigned char> bytes = clockDayBytes(d);
    // Values start at byte 48, satellite after satellite, so with 5 epochs the value of satellite
    // s at epoch k is at 48 + 8 * (5 * s + k); satellite 1, epoch 1 is the seventh value.
    ASSERT_EQ(bytes.size(), 48u + 8 * 3 * 5);
    ClockFileHeader h;
    ASSERT_EQ(decodeClockHeader(bytes.data(), bytes.size(), bytes.size(), h), ClockFileFault::none);
    EXPECT_EQ(h.system, 'E');
    EXPECT_EQ(h.week, 2155);
    EXPECT_EQ(h.satellites, 3u);
    EXPECT_EQ(h.numbers[2], 36);
    // Ticks count from the start of the week, not of the day: 259200 + 70200 = 329400 s. That is
    // how the day can be recovered from the header below.
    EXPECT_EQ(h.firstTicks, (3 * 86400 + 70200) * clockTicksPerSecond);
    EXPECT_EQ(h.intervalTicks, 30 * clockTicksPerSecond);
    EXPECT_EQ(h.epochs, 5u);
    EXPECT_EQ(clockFileDay(h), 3);
    // Values satellite by satellite; a NaN as the documented quiet NaN.
    EXPECT_EQ(little_endian::decode<double>(bytes.data() + 48 + 8 * 6), d.value(1, 1));
    ClockDay gap = d;
    gap.value = [](int, int) { return std::numeric_limits<double>::quiet_NaN(); };
    // Compared as raw bits, because a NaN is unequal even to itself.
    EXPECT_EQ(little_endian::decode<std::uint64_t>(clockDayBytes(gap).data() + 48), clockMissingBits);
}

namespace {

// One way to damage a valid file. The change edits the bytes in place and may resize them; the
// name becomes part of the test's name, so it must be unique and alphanumeric.
struct HostileHeader {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> change;
    ClockFileFault fault;
};

class ClockFileRejects : public ::testing::TestWithParam<HostileHeader> {};

// Name T explicitly at the call: it sets how many bytes are overwritten, and a plain 0 would be
// deduced as int and fill only half of a 64-bit field.
template <class T> void put(std::vector<unsigned char>& b, std::size_t at, T v)
{
    little_endian::encode(v, b.data() + at);
}

} // namespace

TEST_P(ClockFileRejects, NamesTheFault)
{
    ClockDay d;
    d.epochs = 4;
    std::vector<unsigned char> bytes = clockDayBytes(d);
    GetParam().change(bytes);
    ClockFileHeader h;
    // A marker that differs from the file's 2 satellites, so a decoder that stores fields before
    // it has finished checking is caught.
    h.satellites = 77;
    EXPECT_EQ(decodeClockHeader(bytes.data(), bytes.size(), bytes.size(), h), GetParam().fault);
    EXPECT_EQ(h.satellites, 77u); // untouched
}

// The base file has G01 and G05 at 0, 30, 60 and 90 s of day 3. Patched offsets are 12 for the
// satellite count, 16 for the first tick, 24 for the interval, 32 for the epoch count and 40
// onwards for the numbers. RunsIntoTheNextDay starts at 86340 s, so its third sample falls on
// 86400 s, already day 4. The huge interval and epoch count must be refused for leaving the day,
// which also means that the day is checked before the file size.
INSTANTIATE_TEST_SUITE_P(
    Headers, ClockFileRejects,
    ::testing::Values(
        HostileHeader{"Empty", [](auto& b) { b.clear(); }, ClockFileFault::tooShort},
        HostileHeader{"Magic", [](auto& b) { b[7] = '2'; }, ClockFileFault::badMagic},
        HostileHeader{"NoSatellites", [](auto& b) { put<std::uint32_t>(b, 12, 0); },
                      ClockFileFault::badSatelliteCount},
        HostileHeader{"HundredSatellites", [](auto& b) { put<std::uint32_t>(b, 12, 100); },
                      ClockFileFault::badSatelliteCount},
        HostileHeader{"NumbersNotIncreasing", [](auto& b) { b[41] = 1; }, ClockFileFault::badSatelliteNumber},
        HostileHeader{"NumberZero", [](auto& b) { b[40] = 0; }, ClockFileFault::badSatelliteNumber},
        HostileHeader{"NoEpochs", [](auto& b) { put<std::uint32_t>(b, 32, 0); }, ClockFileFault::badEpochs},
        HostileHeader{"ZeroInterval", [](auto& b) { put<std::int64_t>(b, 24, 0); }, ClockFileFault::badEpochs},
        HostileHeader{"NegativeFirst", [](auto& b) { put<std::int64_t>(b, 16, -1); },
                      ClockFileFault::badEpochs},
        HostileHeader{"FirstBeyondTheWeek", [](auto& b) { put<std::int64_t>(b, 16, clockTicksPerWeek); },
                      ClockFileFault::badEpochs},
        HostileHeader{"RunsIntoTheNextDay",
                      [](auto& b) { put<std::int64_t>(b, 16, (3 * 86400 + 86400 - 60) * clockTicksPerSecond); },
                      ClockFileFault::leavesItsDay},
        HostileHeader{"HugeInterval", [](auto& b) { put<std::int64_t>(b, 24, INT64_MAX); },
                      ClockFileFault::leavesItsDay},
        HostileHeader{"HugeEpochCount", [](auto& b) { put<std::uint32_t>(b, 32, 0xFFFFFFFFu); },
                      ClockFileFault::leavesItsDay},
        HostileHeader{"ShortByOneValue", [](auto& b) { b.resize(b.size() - 8); }, ClockFileFault::badSize},
        HostileHeader{"OneByteMore", [](auto& b) { b.push_back(0); }, ClockFileFault::badSize}),
    [](const auto& info) { return std::string(info.param.name); });
