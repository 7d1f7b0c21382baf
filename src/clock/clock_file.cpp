/*
 * Names precise clock files and checks their headers before any sample is used. A name is parsed
 * by reading its digits and then formatting them again, so the two directions cannot drift apart.
 * The header decoder works on the leading bytes plus the size of the whole file, and reports the
 * first fault it meets. None of the functions opens a file or keeps state.
 */
#include "clock_file.h"

#include <cstdio>
#include <cstring>

#include "little_endian.h"
#include "week_seconds.h"

const char* formatClockFileName(char (&name)[clockFileNameCapacity], int week, int day)
{
    // Week 2238 and day 3 give ecf22383.clk; week 5 is padded to 0005. The cast limits the week to
    // 65535, so a day of one digit needs at most 14 bytes with the terminator.
    std::snprintf(name, sizeof name, "ecf%4.4u%d.clk", static_cast<unsigned>(static_cast<std::uint16_t>(week)),
                  day);
    return name;
}

bool parseClockFileName(const char* name, int& week, int& day)
{
    const std::size_t n = std::strlen(name);
    // The length is tested first, which keeps name + n - 4 inside the string. It leaves five or
    // six digits, so value stays below a million.
    if (n < 12 || n > 13 || std::strncmp(name, "ecf", 3) != 0 || std::strcmp(name + n - 4, ".clk") != 0)
        return false;
    long value = 0;
    for (std::size_t i = 3; i < n - 4; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
        value = value * 10 + (name[i] - '0');
    }
    // The last digit is the day and the rest is the week: 22383 splits into 2238 and 3.
    const long w = value / 10, d = value % 10;
    if (d > 6 || !isGpsWeek(w))
        return false;
    char again[clockFileNameCapacity];
    if (std::strcmp(formatClockFileName(again, static_cast<int>(w), static_cast<int>(d)), name) != 0)
        return false; // a name the converter would not write (leading zeros of a five-digit week)
    week = static_cast<int>(w);
    day = static_cast<int>(d);
    return true;
}

std::size_t clockHeaderBytes(std::uint32_t satellites)
{
    // Rounds up to a multiple of 8: 32 satellites give 72 bytes, already a multiple, while 33 give
    // 73 and so 80.
    return (clockFixedHeaderBytes + satellites + 7) / 8 * 8;
}

const char* clockFileFaultText(ClockFileFault fault)
{
    switch (fault) {
    case ClockFileFault::none:
        return "no fault";
    case ClockFileFault::tooShort:
        return "shorter than its header";
    case ClockFileFault::badMagic:
        return "not a precise clock file (no SVCLOCK1 magic)";
    case ClockFileFault::badSatelliteCount:
        return "a satellite count outside 1 to 99";
    case ClockFileFault::badSatelliteNumber:
        return "satellite numbers outside 1 to 99 or not increasing";
    case ClockFileFault::badEpochs:
        return "no epochs, an interval that is not positive, or a first epoch outside the week";
    case ClockFileFault::leavesItsDay:
        return "epochs beyond the day of the first one";
    case ClockFileFault::badSize:
        return "a size other than its header and samples";
    case ClockFileFault::notOpened:
        return "no regular file that can be opened";
    }
    // Reached only by a value that is none of the enumerators.
    return "unknown fault";
}

ClockFileFault decodeClockHeader(const unsigned char* bytes, std::size_t size, std::uint64_t fileSize,
                                 ClockFileHeader& header)
{
    using little_endian::decode;
    if (size < clockFixedHeaderBytes)
        return ClockFileFault::tooShort;
    if (std::memcmp(bytes, clockFileMagic, sizeof clockFileMagic) != 0)
        return ClockFileFault::badMagic;
    // Filled locally and copied out only after the last check, so a fault leaves the caller's
    // header unchanged.
    ClockFileHeader h;
    h.system = static_cast<char>(bytes[8]);
    h.week = decode<std::uint16_t>(bytes + 10);
    h.satellites = decode<std::uint32_t>(bytes + 12);
    h.firstTicks = decode<std::int64_t>(bytes + 16);
    h.intervalTicks = decode<std::int64_t>(bytes + 24);
    h.epochs = decode<std::uint32_t>(bytes + 32);
    // Must come before the loop over the numbers, because h.numbers has room for
    // clockMaxSatellites entries only.
    if (h.satellites == 0 || h.satellites > clockMaxSatellites)
        return ClockFileFault::badSatelliteCount;
    const std::size_t headerBytes = clockHeaderBytes(h.satellites);
    if (size < clockFixedHeaderBytes + h.satellites || fileSize < headerBytes)
        return ClockFileFault::tooShort;
    // Strictly increasing also rules out duplicates: 3, 7, 7 fails at the third number.
    for (std::uint32_t i = 0; i < h.satellites; ++i) {
        h.numbers[i] = bytes[clockFixedHeaderBytes + i];
        if (h.numbers[i] < 1 || h.numbers[i] > clockMaxSatelliteNumber ||
            (i > 0 && h.numbers[i] <= h.numbers[i - 1]))
            return ClockFileFault::badSatelliteNumber;
    }
    if (h.epochs == 0 || h.intervalTicks <= 0 || h.firstTicks < 0 || h.firstTicks >= clockTicksPerWeek)
        return ClockFileFault::badEpochs;
    // Both terms are below a day's ticks when the test passes, so nothing overflows.
    const std::int64_t dayEnd = (h.firstTicks / clockTicksPerDay + 1) * clockTicksPerDay;
    // Dividing avoids a product that could overflow. At 30 s from midnight the quotient is 2879,
    // so 2880 epochs pass and 2881 do not. An interval of a day or more allows a single epoch.
    if (h.intervalTicks >= clockTicksPerDay
            ? h.epochs > 1
            : static_cast<std::int64_t>(h.epochs - 1) > (dayEnd - 1 - h.firstTicks) / h.intervalTicks)
        return ClockFileFault::leavesItsDay;
    const std::uint64_t values = static_cast<std::uint64_t>(h.satellites) * h.epochs;
    // The earlier size test keeps the subtraction from wrapping. With 32 satellites and 2880
    // epochs, 92160 values are expected, which makes a file of 737352 bytes.
    if ((fileSize - headerBytes) / 8 != values || (fileSize - headerBytes) % 8 != 0)
        return ClockFileFault::badSize;
    header = h;
    return ClockFileFault::none;
}

int clockFileDay(const ClockFileHeader& header)
{
    // Gives 0 to 6 for a header that passed decodeClockHeader, which bounds firstTicks by the
    // week.
    return static_cast<int>(header.firstTicks / clockTicksPerDay);
}
