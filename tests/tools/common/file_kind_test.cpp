// What a file is, told from its content: first lines of each kind, the
// bundled products plain and compressed, and standard input.
#include "file_kind.h"

#include <gtest/gtest.h>
#include <string>

#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

// A RINEX-style first line: the text padded to column 61, then the label.
std::string labelled(const std::string& text, const std::string& label)
{
    // Text longer than 60 characters would be cut here, so the label starts in column 61 whatever
    // is passed.
    std::string line = text;
    line.resize(60, ' ');
    return line + label;
}

// The text is a std::string and not a C string because one case holds zero bytes, at which a C
// string would end.
struct FirstLineCase {
    const char* name;
    std::string text; // the content's first lines
    FileKind kind;
};

// GoogleTest finds this through the argument's namespace and prints the case's name in a failure
// in place of the raw bytes of the struct.
void PrintTo(const FirstLineCase& c, std::ostream* os) { *os << c.name; }

class FileKindOfContent : public ::testing::TestWithParam<FirstLineCase> {};

} // namespace

// Runs once for each case of the Kinds list below. Only memory is looked at here; files and their
// compression are covered by the FileKind tests.
TEST_P(FileKindOfContent, IsToldFromTheFirstLineThatIsNotBlank)
{
    // The size is passed along with the data, so zero bytes inside the content reach the detector.
    const std::string& text = GetParam().text;
    EXPECT_EQ(fileKindOfContent(text.data(), text.size()), GetParam().kind);
}

// Each name becomes part of a test's name, so it may hold only letters, digits and underscores and
// must be unique. The 3.04 clock line is written out in full because its label stands further
// right than labelled() puts it. The library clock file gives its length, 12, since its text has
// zero bytes; the same magic one character short is FileKind::other.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FileKindOfContent,
    ::testing::Values(
        // The first lines of igs15904.sp3 and example-d-2.sp3 (velocities).
        FirstLineCase{"Sp3c", "#cP2010  7  1  0  0  0.00000000      96 ORBIT IGS05 HLM  IGS\n", FileKind::sp3},
        FirstLineCase{"Sp3dVelocities", "#dV2001  8  8  0  0  0.00000000       2 ORBIT IGS97 HLM MGEX\n",
                      FileKind::sp3},
        // igs19362.sp3 starts with an empty line.
        FirstLineCase{"Sp3AfterABlankLine", "\r\n   \n#cP2017  2 14  0  0  0.00000000       2 ORBIT\n",
                      FileKind::sp3},
        FirstLineCase{"RinexClock200", labelled("     2.00           C", "RINEX VERSION / TYPE"),
                      FileKind::rinexClock},
        FirstLineCase{"RinexClock304",
                      "3.04                 C                    M                      RINEX VERSION / TYPE\n",
                      FileKind::rinexClock},
        FirstLineCase{"RinexObservation",
                      labelled("     3.04           OBSERVATION DATA    M", "RINEX VERSION / TYPE"),
                      FileKind::rinexObservation},
        FirstLineCase{"CompactRinex",
                      labelled("3.0                 COMPACT RINEX FORMAT", "CRINEX VERS   / TYPE"),
                      FileKind::compactRinexObservation},
        FirstLineCase{"RinexNavigation3",
                      labelled("     3.04           N: GNSS NAV DATA    M: MIXED", "RINEX VERSION / TYPE"),
                      FileKind::rinexNavigation},
        FirstLineCase{"RinexGlonassNavigation2",
                      labelled("     2.11           G: GLONASS NAV DATA", "RINEX VERSION / TYPE"),
                      FileKind::rinexNavigation},
        FirstLineCase{"RinexMeteorological",
                      labelled("     2.11           METEOROLOGICAL DATA", "RINEX VERSION / TYPE"),
                      FileKind::rinexMeteorological},
        // The first line of igs05.atx.
        FirstLineCase{"Antex", labelled("     1.4            M", "ANTEX VERSION / SYST"), FileKind::antex},
        FirstLineCase{"LibraryClockFile", std::string("SVCLOCK1\x01\0G\0", 12), FileKind::clockFile},
        FirstLineCase{"ClockMagicCut", "SVCLOCK", FileKind::other},
        FirstLineCase{"Sp3VersionE", "#eP2010  7  1  0  0  0.00000000      96 ORBIT\n", FileKind::other},
        FirstLineCase{"RinexOfAnUnknownType", labelled("     3.04           X", "RINEX VERSION / TYPE"),
                      FileKind::other},
        FirstLineCase{"Empty", "", FileKind::other},
        FirstLineCase{"BlankLinesOnly", "\n \n\n", FileKind::other}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads whole bundled files by path, so both halves of the result are checked: the compression
// found first, and the kind of the text inside it.
TEST(FileKind, BundledProductsAreToldAfterDecompression)
{
    const struct {
        const char* name;
        FileKind kind;
    } bundled[] = {
        {"COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz", FileKind::rinexClock},
        {"COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz", FileKind::sp3},
        {"igs19362.sp3.gz", FileKind::sp3},
        {"COD_rinex200_flagged.clk", FileKind::rinexClock},
    };
    for (const auto& b : bundled) {
        const DetectedKind d = detectFileKind(testDataPath(b.name));
        EXPECT_EQ(d.kind, b.kind) << b.name;
        // The expected compression is derived from the last letter of the name: 'z' for the .gz
        // files, 'k' for the plain .clk file. A bundled file packed in another format would need
        // an expectation of its own.
        EXPECT_EQ(d.compression, std::string(b.name).back() == 'z' ? Compression::gzip : Compression::none)
            << b.name;
    }
    // The name carries its article, so it can stand in a sentence as it is. STREQ compares the
    // characters, where EXPECT_EQ would compare two pointers.
    EXPECT_STREQ(fileKindName(FileKind::rinexObservation), "a RINEX observation file");
}

// detectFileKind must return a result for each of these inputs: an exception from it would fail
// the test.
TEST(FileKind, WhatCannotBeReadIsOtherForItsReaderToReport)
{
    TempDir dir;
    const std::string corrupt = dir.file("corrupt.gz");
    // The first bytes are those of a gzip file, but seven bytes are fewer than the ten of a gzip
    // header. The compression is therefore still recognised, while no text can be had from it and
    // the kind stays other.
    writeFile(corrupt, {0x1f, 0x8b, 0x08, 0x00, 'x', 'y', 'z'});
    const DetectedKind cut = detectFileKind(corrupt);
    EXPECT_EQ(cut.kind, FileKind::other);
    EXPECT_EQ(cut.compression, Compression::gzip);
    // A path that does not exist gives the same kind as unknown content, with no compression.
    const DetectedKind absent = detectFileKind(dir.file("absent"));
    EXPECT_EQ(absent.kind, FileKind::other);
    EXPECT_EQ(absent.compression, Compression::none);
    // A directory can be named but not read as a file, and is treated alike.
    EXPECT_EQ(detectFileKind(dir.path()).kind, FileKind::other);
}
