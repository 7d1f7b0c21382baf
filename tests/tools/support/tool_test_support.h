#ifndef SARVANE_TOOL_TEST_SUPPORT_H
#define SARVANE_TOOL_TEST_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

// A bundled data file (tests/data).
std::string testDataPath(const std::string& name);
// The ten bundled days, 2019-04-07 to 2019-04-16, in order.
std::vector<std::string> tenDays();

// The lines of a text file, plain or gzip-compressed.
Lines readTextLines(const std::string& path);
// Writes lines, each ended by '\n'; gzip-compressed when `gzip`.
void writeLines(const std::string& path, const Lines& lines, bool gzip = false);
// The bytes of a file, read in binary mode; empty when it cannot be opened.
std::vector<unsigned char> readFileBytes(const std::string& path);

// The CODE orbit file of 2021-04-28 18:00 to 24:00, 5-minute epochs.
std::string partialDayPath();

// An SP3 text cut into its header and its epochs (each epoch line with its
// records), and put together again with the header's epoch count set.
struct Sp3Parts {
    Lines header;
    std::vector<Lines> epochs;
};
Sp3Parts sp3PartsOf(const Lines& lines);
Lines sp3Of(Lines header, const std::vector<Lines>& epochs);
// Whether an SP3 header's satellite list holds an identifier ("G04").
bool sp3Lists(const Lines& header, const std::string& id);
// Bundled day d (tenDays()[d], d < 9) in the 24:00 layout of 289-epoch
// products: its epochs, then the next day's 00:00 epoch (passed through
// `trailing` when given) of the satellites that the day's header lists.
Lines bundledDayTo2400(std::size_t d, const std::function<Lines(Lines)>& trailing = {});

// A synthetic SP3 file: `epochs` epochs `interval` seconds apart from
// `start` (GPS seconds since 1980-01-06), for the listed satellites. The
// position of satellite s at epoch k is (10000 + 1000 s + k / 2,
// -20000 + k / 4, 15000 + s) km and its clock s - k / 8 us, unless
// `value` writes other fields.
struct SyntheticSp3 {
    char version = 'c';
    long long start = 2048LL * 604800; // 2019-04-07 00:00:00
    int epochs = 4;
    int interval = 900;
    std::vector<std::string> satellites = {"G01", "G02", "G03"};
    // The 56 characters of a P line after the identifier (X, Y, Z, clock).
    std::function<std::string(int epoch, int satellite)> value;
};
Lines sp3Lines(const SyntheticSp3& sp3);
// Line numbers (from 1) in the lines of sp3Lines: header lines take the
// first 22 when at most 85 satellites are listed.
int sp3EpochLine(const SyntheticSp3& sp3, int epoch);
int sp3RecordLine(const SyntheticSp3& sp3, int epoch, int satellite);
// The P-line fields of four numbers, formatted as SP3 writes them.
std::string sp3Fields(double x, double y, double z, double clock);

// Marks the record of `satellite` ("G18") in the epoch whose line begins
// with `epoch` ("*  2019  4 12 18  0") as SP3 marks missing values: the
// clock as 999999.999999, the position as 0.000000 in X, Y and Z. Throws
// when the record is not there.
void flagSp3Record(Lines& lines, const std::string& epoch, const std::string& satellite, bool position,
                   bool clock);

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// Runs a shell command line and captures its exit status and output.
CommandResult runCommand(const std::string& commandLine);

// The names in a directory, sorted; empty when it does not exist.
std::vector<std::string> directoryNames(const std::string& dir);
// The same without the converter's lock file, which stays in the directory,
// and without the directories of other systems than GPS.
std::vector<std::string> outputNames(const std::string& dir);

#endif
