// The file that ef18FileForRequest names for a request is the one the
// source opens to answer it; parseEf18FileName reads back the key of
// exactly the names that formatEf18FileName forms.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "ef18_family.h"
#include "ef18_source_fixture.h"

namespace {

struct RequestCase {
    int orbitType;
    Gps_Time t;
    std::uint16_t week;
    int day, hour;
    const char* name;
};

void PrintTo(const RequestCase& c, std::ostream* os)
{
    *os << "type " << c.orbitType << ", week " << c.t.week << " " << c.t.seconds << " s";
}

class FileForRequest : public ::testing::TestWithParam<RequestCase> {};

} // namespace

TEST_P(FileForRequest, NamesTheFileTheSourceOpens)
{
    const RequestCase& c = GetParam();
    Ef18FileChoice choice;
    ASSERT_TRUE(ef18FileForRequest(c.orbitType, c.t, choice));
    EXPECT_EQ(choice.key.week, c.week);
    EXPECT_EQ(choice.key.day, c.day);
    EXPECT_EQ(choice.key.hour, c.hour);
    EXPECT_STREQ(choice.name, c.name);

    // Only the file of that name exists. A sample read at t opens it, once,
    // and loads it; so does the span of t (the first lookup of a request,
    // made with t as given) into the first slot it fills.
    const auto loadedName = [&](Ef18Files& files) {
        EXPECT_TRUE(files.source.slotLoaded(3));
        const std::string path = files.source.slotAt(3).pathBuffer.path();
        const std::size_t n = std::string(c.name).size();
        return path.size() < n ? path : path.substr(path.size() - n);
    };
    Ef18Files read(c.orbitType);
    writeFile(read.dir.file(c.name), read.file(c.week, 0.0, 10).bytes());
    double xyz[3];
    EXPECT_EQ(read.opensDuring([&] { read.source.rawPosition(5, c.t, c.t, c.t, xyz); }), 1u);
    EXPECT_EQ(loadedName(read), c.name);

    Ef18Files span(c.orbitType);
    writeFile(span.dir.file(c.name), span.file(c.week, 0.0, 10).bytes());
    Gps_Time first{}, last{};
    double interval = 0.0;
    span.source.span(5, c.t, &first, &last, &interval);
    EXPECT_EQ(loadedName(span), c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileForRequest,
    ::testing::Values(
        // Weekly: the week of the folded time; any type but 1 to 4 is type 0.
        RequestCase{0, {0.0, 1300}, 1300, 0, 0, "ecf1300.eph"},
        RequestCase{0, {-1.0, 1300}, 1299, 0, 0, "ecf1299.eph"},
        RequestCase{1, {604800.0, 1300}, 1301, 0, 0, "ecf1301.prc"},
        RequestCase{1, {604799.5, 1300}, 1300, 0, 0, "ecf1300.prc"},
        RequestCase{7, {100.0, 1300}, 1300, 0, 0, "ecf1300.eph"},
        RequestCase{-1, {100.0, 1300}, 1300, 0, 0, "ecf1300.eph"},
        RequestCase{0, {604800.0, 65535}, 0, 0, 0, "ecf0000.eph"}, // the week wraps in 16 bits
        // Daily: week and day of the folded time.
        RequestCase{2, {86399.5, 1300}, 1300, 0, 0, "ecf13000.orb"},
        RequestCase{2, {86400.0, 1300}, 1300, 1, 0, "ecf13001.orb"},
        RequestCase{2, {604799.0, 1300}, 1300, 6, 0, "ecf13006.orb"},
        RequestCase{4, {-1.0, 1300}, 1299, 6, 0, "ecf12996.ore"},
        RequestCase{4, {1209600.5, 1300}, 1302, 0, 0, "ecf13020.ore"},
        RequestCase{4, {-604800.0, 1300}, 1298, 6, 0, "ecf12986.ore"},
        // Half-day: the key of t - 3 h.
        RequestCase{3, {10799.5, 1300}, 1299, 6, 12, "ecf12996_12.orb"},
        RequestCase{3, {10800.0, 1300}, 1300, 0, 0, "ecf13000_00.orb"},
        RequestCase{3, {53999.5, 1300}, 1300, 0, 0, "ecf13000_00.orb"},
        RequestCase{3, {54000.0, 1300}, 1300, 0, 12, "ecf13000_12.orb"},
        RequestCase{3, {97200.0, 1300}, 1300, 1, 0, "ecf13001_00.orb"},
        RequestCase{3, {-1.0, 1300}, 1299, 6, 12, "ecf12996_12.orb"},
        RequestCase{3, {615600.0, 1300}, 1301, 0, 0, "ecf13010_00.orb"},
        RequestCase{3, {615600.0, 65535}, 0, 0, 0, "ecf00000_00.orb"}));

TEST(FileForRequestFailure, NonFiniteSecondsNameNoFile)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (int type = 0; type < ef18OrbitTypeCount; ++type)
        for (double s : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
            Ef18FileChoice choice;
            EXPECT_FALSE(ef18FileForRequest(type, Gps_Time{s, 1300}, choice)) << type;
            EXPECT_STREQ(choice.name, "");
        }
}

TEST(FileNameKey, NamesOfEveryTypeReadBackAsTheirKey)
{
    for (int type = 0; type < ef18OrbitTypeCount; ++type) {
        const Ef18Span span = ef18Family(type).span;
        for (const int week : {0, 5, 1300, 9999, 10000, 65535})
            for (const int day : {0, 3, 6})
                for (const int hour : {0, 12}) {
                    const int d = span == Ef18Span::week ? 0 : day;
                    const int h = span == Ef18Span::halfDay ? hour : 0;
                    char name[ef18FileNameCapacity];
                    formatEf18FileName(name, type, {static_cast<std::uint16_t>(week), d, h});
                    Ef18Key key;
                    ASSERT_TRUE(parseEf18FileName(name, type, key)) << name;
                    EXPECT_EQ(key.week, week) << name;
                    EXPECT_EQ(key.day, d) << name;
                    EXPECT_EQ(key.hour, h) << name;
                }
    }
}

TEST(FileNameKey, OtherNamesAreRefused)
{
    struct Case {
        std::string name;
        int orbitType;
    };
    const Case cases[] = {
        {"ecf1300.eph", 1},                    // another type's extension
        {"ecf13000.orb", 3},                   // a daily name read as half-day
        {"ecf13000_12.orb", 2},                // a half-day name read as daily
        {"ecf130.eph", 0},                     // three digits of week
        {"ecf01300.eph", 0},                   // a leading zero beyond four digits
        {"ECF1300.eph", 0},                    // the prefix in capitals
        {"ecf13007.orb", 2},                   // day 7
        {"ecf13000_06.orb", 3},                // hour 6
        {"ecf13000_1x.orb", 3},                // hour not digits
        {"ecf655360.ore", 4},                  // week 65536
        {"ecf+1300.eph", 0},                   // a sign
        {"ecf 1300.eph", 0},                   // a space
        {"dir/ecf1300.eph", 0},                // a directory
        {"ecf1300.eph.gz", 0},                 // more after the extension
        {std::string("ecf1300.eph\0", 12), 0}, // a NUL after the name
    };
    for (const Case& c : cases) {
        Ef18Key key;
        key.week = 7;
        key.day = 1;
        key.hour = 2;
        EXPECT_FALSE(parseEf18FileName(c.name, c.orbitType, key)) << c.name;
        EXPECT_EQ(key.week, 7) << c.name;
        EXPECT_EQ(key.day, 1) << c.name;
        EXPECT_EQ(key.hour, 2) << c.name;
    }
}
