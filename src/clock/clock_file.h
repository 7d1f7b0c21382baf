#ifndef SARVANE_CLOCK_FILE_H
#define SARVANE_CLOCK_FILE_H

#include <cstddef>
#include <cstdint>

// The binary layout of a precise clock file: one GNSS system, one GPS day,
// samples at equally spaced epochs. Little-endian throughout:
//
//   offset  size  field
//   0       8     magic "SVCLOCK1"
//   8       1     system letter ('G', 'E', 'R', 'C', 'J', ...)
//   9       1     0
//   10      2     GPS week of the epochs (uint16)
//   12      4     satellite count n, 1 to clockMaxSatellites (uint32)
//   16      8     first epoch, 10-ns ticks from the start of the week (int64)
//   24      8     epoch interval, 10-ns ticks, > 0 (int64)
//   32      4     epoch count m, >= 1 (uint32)
//   36      4     0
//   40      n     satellite numbers, strictly increasing, 1 to 99 (uint8)
//   40 + n  pad   0 up to the next multiple of 8
//   then    8nm   the clock offsets, satellite by satellite, each m float64
//                 seconds in epoch order; a NaN marks a missing sample
//
// Every epoch lies in the day of the first epoch (the file's name says
// which), so first + (m - 1) interval < (day + 1) 86400 s.
constexpr char clockFileMagic[8] = {'S', 'V', 'C', 'L', 'O', 'C', 'K', '1'};
constexpr std::size_t clockFixedHeaderBytes = 40;
constexpr int clockMaxSatelliteNumber = 99;
constexpr std::uint32_t clockMaxSatellites = clockMaxSatelliteNumber;
constexpr std::int64_t clockTicksPerSecond = 100000000;
constexpr std::int64_t clockTicksPerDay = 86400 * clockTicksPerSecond;
constexpr std::int64_t clockTicksPerWeek = 7 * clockTicksPerDay;
// The quiet NaN the converter writes for a missing sample; the reader takes
// any NaN as missing.
constexpr std::uint64_t clockMissingBits = 0x7FF8000000000000ull;

// Room for a clock file's name with its terminator: "ecfWWWWD.clk" for a
// 16-bit week.
constexpr std::size_t clockFileNameCapacity = 16;

// "ecfWWWWD.clk": the week's low 16 bits in at least four digits, the day
// 0 to 6. Returns `name`.
const char* formatClockFileName(char (&name)[clockFileNameCapacity], int week, int day);
// The inverse: false for any other name.
bool parseClockFileName(const char* name, int& week, int& day);

struct ClockFileHeader {
    char system = 'G';
    std::uint16_t week = 0;
    std::uint32_t satellites = 0;
    std::int64_t firstTicks = 0; // from the start of the week
    std::int64_t intervalTicks = 0;
    std::uint32_t epochs = 0;
    std::uint8_t numbers[clockMaxSatellites] = {};
};

// Bytes before the first value: the fixed header, the numbers and the pad.
std::size_t clockHeaderBytes(std::uint32_t satellites);

// Why a file's bytes are not a clock file.
enum class ClockFileFault {
    none,
    tooShort,           // shorter than its header
    badMagic,           // not a clock file of this layout
    badSatelliteCount,  // 0 or more than clockMaxSatellites
    badSatelliteNumber, // outside 1 to 99, or not increasing
    badEpochs,          // no epochs, an interval <= 0, or a first epoch outside the week
    leavesItsDay,       // the epochs run past the day of the first one
    badSize,            // not header + 8 n m bytes
    notOpened,          // there, but no regular file (a FIFO, a directory, a loop of links) or not opened
};

// A readable phrase: "shorter than its header", ...
const char* clockFileFaultText(ClockFileFault fault);

// Decodes and checks the header from the first `size` bytes of a file of
// `fileSize` bytes in all (`size` >= clockFixedHeaderBytes + 255 holds any
// header).
ClockFileFault decodeClockHeader(const unsigned char* bytes, std::size_t size, std::uint64_t fileSize,
                                 ClockFileHeader& header);

// The day of the week (0 to 6) of the header's first epoch.
int clockFileDay(const ClockFileHeader& header);

#endif
