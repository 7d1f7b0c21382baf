/*
 * Pins how a satellite id is read, printed and mapped to a directory. Typed text goes through
 * parseSatelliteId, which yields a system letter and a number or nothing; text() prints such a
 * pair, and systemDirectory and gnssSystemOf work from the letter alone.
 */
#include "satellite_id.h"

#include <gtest/gtest.h>

namespace {

TEST(SatelliteId, ParsesWhatUsersType)
{
    struct Case {
        const char* text;
        char system;
        int number;
    };
    // After a letter two digits are the limit, but a bare number counts as system G and may have
    // nine: 123456789 passes here, while G123 and 1234567890 are refused in the next test.
    const Case cases[] = {
        {"G05", 'G', 5},
        {"G5", 'G', 5},
        {"g05", 'G', 5},
        {"5", 'G', 5},
        {" 32 ", 'G', 32},
        {"E11", 'E', 11},
        {"R24", 'R', 24},
        {"C60", 'C', 60},
        {"J02", 'J', 2},
        {"G00", 'G', 0},
        {"G99", 'G', 99},
        {"70", 'G', 70},
        {"123456789", 'G', 123456789},
        // Lower case and blanks around the id, everywhere the parser reads.
        {"e11", 'E', 11},
        {" G05", 'G', 5},
        {"\tr03\t", 'R', 3},
    };
    for (const Case& c : cases) {
        const auto id = parseSatelliteId(c.text);
        // ASSERT, not EXPECT, as the next lines dereference id, which is empty after a refusal.
        ASSERT_TRUE(id) << c.text;
        EXPECT_EQ(id->system, c.system) << c.text;
        EXPECT_EQ(id->number, c.number) << c.text;
    }
}

TEST(SatelliteId, RefusesWhatIsNoSatellite)
{
    for (const char* text :
         {"", " ", "G", "X05", "G123", "G-1", "-5", "5.0", "G 5", "1234567890", "GG5", "05G", "0x5", "G0x5"})
        EXPECT_FALSE(parseSatelliteId(text)) << '"' << text << '"';
    // A NUL anywhere: the id is read with its length, never cut at the NUL.
    for (const std::string& text : {std::string("G05\0", 4), std::string("\0G05", 4), std::string("G0\0" "5", 4),
                                   std::string("5\0", 2), std::string(" G05 \0", 6)})
        EXPECT_FALSE(parseSatelliteId(text)) << text.size();
}

TEST(SatelliteId, TextIsLetterAndTwoDigits)
{
    EXPECT_EQ((SatelliteId{'G', 5}).text(), "G05");
    EXPECT_EQ((SatelliteId{'E', 11}).text(), "E11");
    EXPECT_EQ((SatelliteId{'C', 0}).text(), "C00");
}

TEST(SatelliteId, SystemDirectories)
{
    // G uses the given directory itself; E, R and C get a subdirectory. An empty directory must
    // give C, not /C, which would lie at the root.
    EXPECT_EQ(systemDirectory("/data/orbits", 'G'), "/data/orbits");
    EXPECT_EQ(systemDirectory("/data/orbits", 'E'), "/data/orbits/E");
    EXPECT_EQ(systemDirectory("/data/orbits/", 'R'), "/data/orbits/R");
    EXPECT_EQ(systemDirectory("", 'C'), "C");
    ASSERT_TRUE(gnssSystemOf('E'));
    EXPECT_STREQ(gnssSystemOf('E')->name, "Galileo");
    EXPECT_FALSE(gnssSystemOf('X'));
}

} // namespace
