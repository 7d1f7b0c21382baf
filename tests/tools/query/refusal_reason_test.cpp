#include "refusal_reason.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "query_fixtures.h"

using namespace query_fixtures;

namespace {

RefusedQuery at(int prn, double sow, std::uint16_t week = 2048, bool needsClock = false)
{
    RefusedQuery q;
    q.prn = prn;
    q.t = Gps_Time{sow, week};
    q.needsClock = needsClock;
    return q;
}

// A copy of the two days with one file replaced by `bytes`.
std::string withFile(const std::string& name, const std::string& bytes)
{
    static int copies = 0;
    const std::string dir = root().file("copy" + std::to_string(++copies));
    std::filesystem::copy(twoDays(), dir);
    std::ofstream(dir + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
    return dir;
}

// The first 5000 bytes of a real daily file.
std::string cutFile()
{
    std::ifstream in(twoDays() + "/ecf20485.ore", std::ios::binary);
    std::string bytes(5000, '\0');
    in.read(&bytes[0], 5000);
    return bytes;
}

std::string emptyDir()
{
    const std::string d = root().file("empty");
    std::filesystem::create_directories(d);
    return d;
}

// 2019-04-09 and 2019-04-12 (week 2048 days 2 and 5): two days apart.
std::string gapDays()
{
    static const std::string dir = [] {
        const std::string d = root().file("gap");
        const std::vector<std::string> days = tenDays();
        convertSp3ToEf18({4, d, {days[2], days[5]}});
        return d;
    }();
    return dir;
}

// 2019-04-14 to 16 (week 2049 days 0 to 2) as daily wide files.
std::string threeDays()
{
    static const std::string dir = [] {
        const std::string d = root().file("three");
        const std::vector<std::string> days = tenDays();
        convertSp3ToEf18({4, d, {days.begin() + 7, days.end()}});
        return d;
    }();
    return dir;
}

// The CODE product of 2021-04-28 cut to 18:00 to 24:00, converted alone.
std::string partialDay()
{
    static const std::string dir = [] {
        const std::string d = root().file("partial");
        convertSp3ToEf18({4, d, {testDataPath("COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz")}});
        return d;
    }();
    return dir;
}

// The bundled product of 2019-04-12 with its 96 epochs relabelled a minute
// apart (00:00 to 01:35), as a 1-minute product would be converted: the
// library builds no window on such data.
std::string minuteDay()
{
    static const std::string dir = [] {
        Lines lines = readTextLines(testDataPath("WUM0MGXFIN_20191020000_01D_15M_ORB.SP3.gz"));
        int epoch = 0;
        for (std::string& line : lines) {
            if (line.rfind("## ", 0) == 0) {
                line.replace(line.find("   900.00000000"), 15, "    60.00000000");
            } else if (line.rfind("*  ", 0) == 0) {
                char text[40];
                std::snprintf(text, sizeof text, "*  2019  4 12 %2d %2d  0.00000000", epoch / 60, epoch % 60);
                line = text;
                ++epoch;
            }
        }
        const std::string sp3 = root().file("minutes.sp3");
        writeLines(sp3, lines);
        const std::string d = root().file("minutes");
        convertSp3ToEf18({4, d, {sp3}});
        return d;
    }();
    return dir;
}

} // namespace

// Each reason from what a refused query leaves to be seen, on real data.
TEST(RefusalReason, EachReasonFromWhatCanBeSeen)
{
    struct Case {
        std::string dir;
        int orbitType;
        RefusedQuery q;
        Refusal kind;
        const char* code;
        std::string words;
    };
    RefusedQuery transmission = at(5, flaggedEpoch + 0.05, 2048, true);
    transmission.geometry = true;
    transmission.pseudorange = 2.2e7; // sent 0.073 s before, at the flagged epoch's window
    const Case cases[] = {
        {root().file("none"), 4, at(5, 480000.0), Refusal::noDirectory, "no-directory",
         "the orbit directory does not exist"},
        {twoDays() + "/ecf20485.ore", 4, at(5, 480000.0), Refusal::noDirectory, "no-directory",
         twoDays() + "/ecf20485.ore is a regular file, not a directory"},
        // The file of the time is missing: what the directory holds says what to do.
        {twoDays(), 0, at(5, 480000.0), Refusal::noFile, "no-file",
         "ecf2048.eph is not in the orbit directory, which holds EF18 files of orbit type 4 (daily .ore files, "
         "wide encoding: ecf20485.ore and ecf20486.ore) and none of orbit type 0: give orbit type 4"},
        {sp3Only(), 4, at(5, 480000.0), Refusal::noFile, "no-file",
         "ecf20485.ore is not in the orbit directory, which holds SP3 files "
         "(WUM0MGXFIN_20191020000_01D_15M_ORB.SP3.gz"
         " and igs19362.sp3.gz) but no EF18 files, the only ones the library reads: convert them first, with "
         "sarvane-convert --out DIR --systems G --type 4 <SP3 file>..."},
        {emptyDir(), 4, at(5, 480000.0), Refusal::noFile, "no-file",
         "ecf20485.ore is not in the orbit directory"},
        // Hours or days away from the data, with the product days the window needs.
        {twoDays(), 4, at(5, 300000.0), Refusal::outsideData, "outside-data",
         "no data at 2019-04-10T11:20:00: the data of the orbit directory begin at 2019-04-12T00:00:00 "
         "(ecf20485.ore); convert with sarvane-convert --out DIR --systems G --type 4 <product of 2019-04-10>"},
        {twoDays(), 4, at(5, 1800.0, 2049), Refusal::outsideData, "outside-data",
         "no data at 2019-04-14T00:30:00: the data of the orbit directory end at 2019-04-13T23:45:00 "
         "(ecf20486.ore); convert with sarvane-convert --out DIR --systems G --type 4 <product of 2019-04-14>"},
        {twoDays(), 4, at(5, 432000.0 - 3600.0), Refusal::outsideData, "outside-data",
         "no data at 2019-04-11T23:00:00: the data of the orbit directory begin at 2019-04-12T00:00:00 "
         "(ecf20485.ore); convert with sarvane-convert --out DIR --systems G --type 4 <product of 2019-04-11>"},
        {gapDays(), 4, at(5, 3 * 86400.0 + 43200.0), Refusal::outsideData, "outside-data",
         "no data at 2019-04-10T12:00:00: the data of the orbit directory end at 2019-04-09T23:45:00 "
         "(ecf20482.ore) and resume at 2019-04-12T00:00:00 (ecf20485.ore); convert with sarvane-convert --out "
         "DIR "
         "--systems G --type 4 <product of 2019-04-10>"},
        {gapDays(), 4, at(5, 4 * 86400.0 + 1800.0), Refusal::outsideData, "outside-data",
         "no data at 2019-04-11T00:30:00: the data of the orbit directory end at 2019-04-09T23:45:00 "
         "(ecf20482.ore) and resume at 2019-04-12T00:00:00 (ecf20485.ore); convert with sarvane-convert --out "
         "DIR "
         "--systems G --type 4 <product of 2019-04-10> <product of 2019-04-11>"},
        // The edge the window misses, not the start of the neighbouring day
        // that the library joins to the last day (2019-04-15).
        {threeDays(), 4, at(5, 2 * 86400.0 + 23 * 3600.0, 2049), Refusal::nearDataEdge, "near-data-edge",
         "the data of G05 end at 2019-04-16T23:45:00: a window needs 8 epochs on each side of "
         "2019-04-16T23:00:00; "
         "convert with sarvane-convert --out DIR --systems G --type 4 <product of 2019-04-17>"},
        // Seconds of week far beyond any date that a product can have.
        {twoDays(), 4, at(5, 1e300), Refusal::outsideData, "outside-data",
         "no data at week 2048: the data of the orbit directory end at 2019-04-13T23:45:00 (ecf20486.ore)"},
        {twoDays(), 4, at(5, -5e9), Refusal::outsideData, "outside-data",
         "no data at 1860-10-26T15:06:40: the data of the orbit directory begin at 2019-04-12T00:00:00 "
         "(ecf20485.ore)"},
        // A partial day (18:00 to 24:00): its file is there, its data do not reach the time.
        {partialDay(), 4, at(5, 3 * 86400.0 + 43200.0, 2155), Refusal::outsideData, "outside-data",
         "no data at 2021-04-28T12:00:00: the data of G05 begin at 2021-04-28T18:00:00; "
         "convert with sarvane-convert --out DIR --systems G --type 4 <product of 2021-04-28>"},
        {partialDay(), 4, at(5, 4 * 86400.0 + 21600.0, 2155), Refusal::outsideData, "outside-data",
         "no data at 2021-04-29T06:00:00: the data of G05 end at 2021-04-29T00:00:00; "
         "convert with sarvane-convert --out DIR --systems G --type 4 <product of 2021-04-29>"},
        {partialDay(), 4, at(5, 3 * 86400.0 + 18 * 3600.0 + 1200.0, 2155), Refusal::nearDataEdge,
         "near-data-edge",
         "the data of G05 begin at 2021-04-28T18:00:00: a window needs 8 epochs on each side of "
         "2021-04-28T18:20:00; convert with sarvane-convert --out DIR --systems G --type 4 <product of "
         "2021-04-28>"},
        {withFile("ecf20485.ore", ""), 4, at(5, 480000.0), Refusal::fileRejected, "file-rejected",
         "ecf20485.ore is rejected by the loader (status 4: EF18 File \"ecf20485.ore\" inconsistent)"},
        {withFile("ecf20485.ore", cutFile()), 4, at(5, 480000.0), Refusal::fileRejected, "file-rejected",
         "ecf20485.ore is rejected by the loader (status 4: EF18 File \"ecf20485.ore\" inconsistent)"},
        {twoDays(), 4, at(33, 480000.0), Refusal::prnNotInFile, "prn-not-in-file",
         "ecf20485.ore does not list G33"},
        {twoDays(), 4, at(64, 480000.0), Refusal::prnNotInFile, "prn-not-in-file",
         "ecf20485.ore does not list G64"},
        // The data start at 2019-04-12 00:00 and end at 2019-04-13 23:45.
        {twoDays(), 4, at(5, 432000.0 + 7 * 900.0 + 899.0), Refusal::nearDataEdge, "near-data-edge",
         "the data of G05 begin at 2019-04-12T00:00:00: a window needs 8 epochs on each side of "
         "2019-04-12T01:45:00; convert with sarvane-convert --out DIR --systems G --type 4 <product of "
         "2019-04-11>"},
        {twoDays(), 4, at(5, 604800.0 - 8 * 900.0 + 1.0), Refusal::nearDataEdge, "near-data-edge",
         "the data of G05 end at 2019-04-13T23:45:00: a window needs 8 epochs on each side of "
         "2019-04-13T22:00:00; convert with sarvane-convert --out DIR --systems G --type 4 <product of "
         "2019-04-14>"},
        {flaggedDays(), 4, at(5, flaggedEpoch + 100.0, 2048, true), Refusal::clockFlagged, "clock-flagged",
         "the clock of G05 at 2019-04-12T12:00:00 is flagged"},
        {flaggedDays(), 4, at(5, flaggedEpoch - 100.0, 2048, true), Refusal::clockFlagged, "clock-flagged",
         "the clock of G05 at 2019-04-12T12:00:00 is flagged"},
        // Only the transmission time's window holds the flagged clock.
        {flaggedDays(), 4, transmission, Refusal::clockFlagged, "clock-flagged",
         "the clock of G05 at 2019-04-12T12:00:00 is flagged"},
        {flaggedDays(), 4, at(7, flaggedEpoch + 7 * 900.0), Refusal::positionFlagged, "position-flagged",
         "the position of G07 at 2019-04-12T12:00:00 is flagged"},
        // Epochs closer than the shortest window step: refused wherever the
        // data reach, and converting the next day would not help.
        {minuteDay(), 4, at(5, 432000.0 + 2400.0), Refusal::fileRejected, "file-rejected",
         "the epochs of ecf20485.ore lie 60 s apart, and the library interpolates only data whose epochs lie "
         "300 s or more apart"},
        {minuteDay(), 4, at(5, 518400.0 + 1800.0), Refusal::outsideData, "outside-data",
         "no data at 2019-04-13T00:30:00: the data of the orbit directory end at 2019-04-12T01:35:00 "
         "(ecf20485.ore); their epochs lie 60 s apart, and the library interpolates only data whose epochs lie "
         "300 s or more apart"},
        // Nothing here explains a refusal: the query would be answered.
        {flaggedDays(), 4, at(5, flaggedEpoch + 100.0), Refusal::unknown, "unknown",
         "the files and samples that the answer needs look usable"},
        {flaggedDays(), 4, at(5, flaggedEpoch + 1000.0, 2048, true), Refusal::unknown, "unknown",
         "the files and samples that the answer needs look usable"},
    };
    for (const Case& c : cases) {
        const RefusalReason r = findRefusalReason(c.dir, c.orbitType, c.q);
        EXPECT_EQ(r.kind, c.kind) << c.words;
        EXPECT_STREQ(r.code(), c.code) << c.words;
        std::string words = c.words;
        if (const auto at = words.find("DIR"); at != std::string::npos)
            words.replace(at, 3, c.dir);
        EXPECT_EQ(r.words, words);
    }
}

// G04 has no records on 2019-04-16 (week 2049 day 2), so the weekly file
// holds flagged samples for it there; the first one of the window is named.
TEST(RefusalReason, FlaggedPositionsOfARealWeeklyFile)
{
    const RefusalReason r = findRefusalReason(weekly(), 0, at(4, 2 * 86400.0 + 43200.0, 2049));
    EXPECT_EQ(r.kind, Refusal::positionFlagged);
    EXPECT_EQ(r.words, "the position of G04 at 2019-04-16T10:00:00 is flagged");
    // One finder for many refusals, as a batch uses it.
    RefusalFinder finder(weekly(), 0);
    EXPECT_EQ(finder.find(at(5, 2 * 86400.0 + 43200.0, 2049)).kind, Refusal::unknown);
    EXPECT_EQ(finder.find(at(4, 2 * 86400.0 + 43200.0, 2049)).words, r.words);
    EXPECT_EQ(finder.find(at(4, 86400.0 + 86000.0, 2049)).words,
              "the position of G04 at 2019-04-16T00:00:00 is flagged");
    EXPECT_EQ(finder.find(at(4, 0.0, 2050)).kind, Refusal::outsideData);
}
