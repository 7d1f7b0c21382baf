/*
 * Checks how file names are formatted for each orbit type and how PathBuffer joins them to a
 * directory. Tables of cases cover the usual patterns, and single tests cover the limits: a path
 * holds at most 255 characters, of which the directory may take 254 before its separator.
 * Composing keeps the directory part, so one setDirectory serves many names, while an absolute
 * name bypasses the buffer.
 */
#include <gtest/gtest.h>
#include <string>

#include "ef18_file_name.h"
#include "multibyte.h"
#include "path_buffer.h"

namespace {

struct NameCase {
    int orbitType, week, day, hour;
    const char* expected;
};

// GoogleTest finds this overload by argument type and prints the expected name for a case instead
// of its raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.expected; }

class Ef18FileName : public ::testing::TestWithParam<NameCase> {};

struct PathCase {
    std::string directory;
    std::string expected;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.expected; }

class PathCompose : public ::testing::TestWithParam<PathCase> {};

} // namespace

TEST_P(Ef18FileName, FollowsThePatternOfItsOrbitType)
{
    const NameCase& c = GetParam();
    // The longest case below needs 35 characters and the terminator.
    char name[ef18FileNameCapacity];
    EXPECT_STREQ(formatEf18FileName(name, c.orbitType, {static_cast<std::uint16_t>(c.week), c.day, c.hour}),
                 c.expected);
}

// The week is cast to 16 bits before formatting, so 70000 becomes 70000 - 65536 = 4464 and -1
// becomes 65535. Types 7 and -1 fall back to the pattern of type 0. The smallest int is written as
// -2147483647 - 1 because 2147483648 does not fit in an int literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ef18FileName,
    ::testing::Values(NameCase{0, 5, 0, 0, "ecf0005.eph"}, NameCase{1, 1234, 0, 0, "ecf1234.prc"},
                      NameCase{2, 1234, 3, 0, "ecf12343.orb"}, NameCase{3, 1234, 6, 0, "ecf12346_00.orb"},
                      NameCase{3, 1234, 6, 12, "ecf12346_12.orb"}, NameCase{4, 1234, 0, 0, "ecf12340.ore"},
                      NameCase{7, 1234, 0, 0, "ecf1234.eph"}, NameCase{-1, 1234, 0, 0, "ecf1234.eph"},
                      NameCase{0, 12345, 0, 0, "ecf12345.eph"}, NameCase{0, 70000, 0, 0, "ecf4464.eph"},
                      NameCase{0, -1, 0, 0, "ecf65535.eph"},
                      // Day and hour are printed as given, whatever they are.
                      NameCase{3, 65535, -2147483647 - 1, -2147483647 - 1,
                               "ecf65535-2147483648_-2147483648.orb"}));

TEST_P(PathCompose, DirectoryGetsABackslashSeparator)
{
    PathBuffer buffer;
    buffer.setDirectory(GetParam().directory.c_str());
    EXPECT_EQ(std::string(buffer.compose("ecf0005.eph")), GetParam().expected);
}

// Only a backslash counts as a separator already present, so "data/" still gets one. An empty
// directory gets none, which leaves the name relative.
INSTANTIATE_TEST_SUITE_P(Cases, PathCompose,
                         ::testing::Values(PathCase{"C:\\orbits", "C:\\orbits\\ecf0005.eph"},
                                           PathCase{"C:\\orbits\\", "C:\\orbits\\ecf0005.eph"},
                                           PathCase{"", "ecf0005.eph"},
                                           PathCase{"data/orbits", "data/orbits\\ecf0005.eph"},
                                           PathCase{"data/", "data/\\ecf0005.eph"}));

TEST(PathBuffer, EmptyUntilADirectoryIsSet)
{
    PathBuffer buffer;
    EXPECT_STREQ(buffer.compose("ecf0005.eph"), "ecf0005.eph");
}

// The second name is shorter than the first, so any leftover of the first would show after it.
TEST(PathBuffer, DirectoryPartIsReusedForEachName)
{
    PathBuffer buffer;
    buffer.setDirectory("C:\\orbits");
    buffer.compose("a-rather-long-file-name.eph");
    EXPECT_STREQ(buffer.compose("b.eph"), "C:\\orbits\\b.eph");
}

TEST(PathBuffer, LongDirectoryKeepsItsFirst254Bytes)
{
    PathBuffer buffer;
    buffer.setDirectory(std::string(300, 'd').c_str());
    // 254 bytes kept plus the added separator give 255, which fills the path.
    EXPECT_EQ(buffer.directoryLength(), 255u);
    const std::string path = buffer.compose("ecf0005.eph");
    EXPECT_EQ(path, std::string(254, 'd') + "\\"); // no byte of the name fits

    std::string endsInSeparator(300, 'd');
    // Index 253 is the last byte kept. As it is already a separator none is added, the length
    // stays 254, and one character of the name fits.
    endsInSeparator[253] = '\\';
    buffer.setDirectory(endsInSeparator.c_str());
    EXPECT_EQ(buffer.directoryLength(), 254u);
    EXPECT_EQ(std::string(buffer.compose("ecf0005.eph")), endsInSeparator.substr(0, 254) + "e");
}

TEST(PathBuffer, LongNameIsCutAt255Characters)
{
    PathBuffer buffer;
    buffer.setDirectory(std::string(200, 'd').c_str());
    const std::string path = buffer.compose(std::string(100, 'n').c_str());
    // 200 + 1 + 54 = 255.
    EXPECT_EQ(path, std::string(200, 'd') + "\\" + std::string(54, 'n'));
}

TEST(PathBuffer, MultibyteCharactersAreNeverSplit)
{
    // 253 ASCII bytes and a two-byte character: only 254 bytes may be kept.
    MultibyteEncoding encoding;
    PathBuffer buffer;
    buffer.setDirectory((std::string(253, 'd') + MultibyteEncoding::twoBytes).c_str());
    // The character would need bytes 254 and 255, so it is dropped whole and the separator follows
    // the 253 ASCII bytes directly.
    EXPECT_EQ(std::string(buffer.path()).substr(0, 254), std::string(253, 'd') + "\\");
}

TEST(PathBuffer, AbsoluteNamesAreReturnedThemselves)
{
    PathBuffer buffer;
    buffer.setDirectory("C:\\orbits");
    buffer.compose("x.eph");
    for (const char* name : {"\\\\server\\share\\a.eph", "\\a.eph", "D:a.eph", "D:\\a.eph"}) {
        // Both sides are char pointers, so this compares addresses: the caller gets its own name
        // back, not a copy. The check after it shows that the path composed earlier stays in the
        // buffer.
        EXPECT_EQ(buffer.compose(name), name);
        EXPECT_STREQ(buffer.path(), "C:\\orbits\\x.eph");
    }
}
