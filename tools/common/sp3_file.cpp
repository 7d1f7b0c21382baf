/*
 * Reads an SP3 orbit file in one pass and splits it into one Sp3File per satellite system. The
 * header fills fields common to all systems and lists kept by system letter; once the satellite
 * list has passed its checks, the per-system files are made from them. The body then adds every
 * epoch to each of these files and each position record to the file of its system. Both stages
 * share the current line: the header stops on the first epoch line, and the body starts with it
 * without reading again. Announced counts and the interval are compared with the body at the end.
 */
#include "sp3_file.h"

#include <limits>
#include <string_view>

#include "decompress.h"
#include "fixed_decimal.h"
#include "line_reader.h"
#include "satellite_id.h"
#include "tool_error.h"

namespace {

constexpr std::int64_t badClockPicoseconds = 999999999999; // 999999.999999 us
constexpr int satellitesPerLine = 17;
constexpr char gps = gpsSystemLetter;

bool startsWith(const std::string& line, std::string_view prefix)
{
    return std::string_view(line).substr(0, prefix.size()) == prefix;
}

// False for text that is no identifier: a letter (or blank) and two digits,
// the first of which may be blank. `filler` for the "  0" of unused list
// entries.
// A satellite identifier as SP3 writes it: a system letter (blank for GPS
// in early files) and a two-digit number.
bool parseSp3SatelliteId(std::string_view field, SatelliteId& id, bool& filler)
{
    // A filler returns true with `id` untouched, so callers must test `filler` before they use the
    // id.
    filler = field == "  0";
    if (filler)
        return true;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (field.size() != 3 || !(field[1] == ' ' || digit(field[1])) || !digit(field[2]))
        return false;
    const char letter = field[0];
    if (letter != ' ' && (letter < 'A' || letter > 'Z'))
        return false;
    id.system = letter == ' ' ? gps : letter;
    // "G05" and "G 5" both give 5. The result is at most 99, which index() relies on.
    id.number = (field[1] == ' ' ? 0 : field[1] - '0') * 10 + (field[2] - '0');
    return id.number != 0;
}

constexpr int letters = 26;

// Gives 0 to 25 for 'A' to 'Z' and is used as an array index, so the letter must have passed
// parseSp3SatelliteId or come from the system table.
int letterIndex(char letter) { return letter - 'A'; }

// Good for one call of read(), which moves the result out. Lists and flags are arrays over the 26
// letters, so a letter outside the system table still has its place.
class Sp3Reader {
public:
    // With `alwaysGps` the GPS file is made even when the list has no GPS
    // satellite.
    Sp3Reader(const std::string& path, const std::string& systems, bool alwaysGps = false)
        : in(path), wanted(systems), alwaysGps(alwaysGps)
    {
        file.path = inputName(path);
        result.path = inputName(path);
    }

    Sp3Systems read()
    {
        readHeader();
        readBody();
        return std::move(result);
    }

private:
    ToolError error(const std::string& what) const { return errorAt(file.path, in.lineNumber(), what); }

    bool isWanted(char system) const { return systemChosen(wanted, system); }

    // Blank lines are skipped in header and body alike, so callers can look at line[0] straight
    // away. They still count in the line numbers of messages.
    bool nextLine()
    {
        while (in.next(line))
            if (!isBlank(line))
                return true;
        return false;
    }

    void nextHeaderLine()
    {
        if (!nextLine())
            throw errorAt(file.path, in.lineNumber(), "the file ends inside the header (truncated file)");
    }

    void readHeader()
    {
        if (!nextLine())
            throw errorIn(file.path, "empty file, not SP3");
        if (line[0] != '#')
            throw error("not an SP3 file: the first line does not start with '#'");
        // A line of "#" alone yields a blank here, which the range test below refuses.
        file.version = line.size() > 1 ? line[1] : ' ';
        if (file.version < 'a' || file.version > 'd')
            throw error("unknown SP3 version " + quoted(std::string_view(&file.version, 1)) +
                        " (versions a to d are read)");
        // Saved because the epoch count on this line can only be judged after the whole body has
        // been read.
        firstLine = in.lineNumber();
        const char kind = line.size() > 2 ? line[2] : ' ';
        if (kind != 'P' && kind != 'V')
            throw error("bad position/velocity flag " + quoted(columns(line, 3, 3)) + " (column 3)");
        if (!parseInteger(columns(line, 33, 39), announcedEpochs) || announcedEpochs < 0)
            throw error("bad number " + quoted(columns(line, 33, 39)) +
                        " for the number of epochs (columns 33-39)");
        file.dataUsed = trimField(columns(line, 41, 45));
        file.coordSystem = trimField(columns(line, 47, 51));
        file.orbitLabel = trimField(columns(line, 53, 55));
        file.agency = trimField(columns(line, 57, 60));

        nextHeaderLine();
        if (!startsWith(line, "##"))
            throw error("the second header line does not start with '##'");
        secondLine = in.lineNumber();
        FixedDecimal interval;
        // The interval becomes ticks of 10 ns: "900.00000000" gives 90000000000. It must be
        // positive, because readEpochLine divides by it.
        if (!parseFixedDecimal(columns(line, 25, 38), interval) ||
            !scaleAndRound(interval, 1, 8, file.interval) || file.interval <= 0)
            throw error("bad epoch interval " + quoted(columns(line, 25, 38)) + " (columns 25-38)");

        // "++" has to be tested before "+", which it also starts with. The loop leaves on the
        // first '*' line and keeps it in `line` for readBody.
        for (;;) {
            nextHeaderLine();
            if (startsWith(line, "++"))
                readAccuracyLine();
            else if (startsWith(line, "+"))
                readSatelliteLine();
            else if (startsWith(line, "%c"))
                readTypeLine();
            else if (line[0] == '*')
                break;
            else if (!startsWith(line, "%f") && !startsWith(line, "%i") && !startsWith(line, "/*"))
                throw error("unexpected line in the header: " + quoted(line.substr(0, 20)));
        }
        checkSatelliteList();
    }

    void readSatelliteLine()
    {
        // Accuracy codes are matched to satellites by position, so the list must be complete
        // before the first of them is read.
        if (accuracyLines > 0)
            throw error("satellite list line after the accuracy lines");
        // Only the first list line carries the number of satellites; on later ones these columns
        // are not read.
        if (satelliteLines++ == 0) {
            listLine = in.lineNumber();
            if (!parseInteger(columns(line, 2, 6), announcedSatellites) || announcedSatellites < 0)
                throw error("bad number " + quoted(columns(line, 2, 6)) +
                            " for the number of satellites (columns 4-6)");
        }
        // Seventeen entries of three columns each: the first in columns 10-12, the last in 58-60.
        // The first blank or absent entry ends the line.
        for (int k = 0; k < satellitesPerLine; ++k) {
            const std::size_t at = 10 + 3 * static_cast<std::size_t>(k);
            const std::string_view field = columns(line, at, at + 2);
            if (field.empty() || isBlank(field))
                break;
            SatelliteId id;
            bool filler = false;
            if (!parseSp3SatelliteId(field, id, filler))
                throw error("bad satellite identifier " + quoted(field) + " (columns " + std::to_string(at) +
                            "-" + std::to_string(at + 2) + ")");
            if (filler)
                continue;
            if (isListed(id))
                throw error("satellite " + id.text() + " is listed twice");
            listed[index(id)] = true;
            // Satellites of systems that were not chosen are entered too: the accuracy codes
            // follow this order, and the announced number counts them.
            listOrder.push_back(id);
            if (isWanted(id.system)) {
                // A parsed number is never 0, so 0 in firstBadPrn means that none was found yet.
                if (id.number > sp3MaxPrn && firstBadPrn.number == 0)
                    firstBadPrn = id; // reported after the count test
                listedNumbers[letterIndex(id.system)].push_back(id.number);
            } else {
                result.skippedSatellites.push_back(id);
            }
        }
    }

    void readAccuracyLine()
    {
        ++accuracyLines;
        for (int k = 0; k < satellitesPerLine; ++k) {
            const std::size_t at = 10 + 3 * static_cast<std::size_t>(k);
            long code = 0;
            // The count runs on across lines, so the second accuracy line starts with entry 17. It
            // advances for codes that are not stored as well, or later codes would go to the wrong
            // satellites.
            const std::size_t entry = accuracyEntries++;
            if (entry >= listOrder.size() || !parseInteger(columns(line, at, at + 2), code))
                continue; // accuracy codes are carried along, never checked
            const SatelliteId& id = listOrder[entry];
            // The bounds are those of the array's second dimension and of std::int8_t. A code that
            // is not stored leaves a 0.
            if (id.number <= sp3MaxPrn && code >= 0 && code <= 127)
                accuracy[letterIndex(id.system)][id.number] = static_cast<std::int8_t>(code);
        }
    }

    void readTypeLine()
    {
        // Only the first of the type lines is examined, and versions a and b are accepted without
        // a look at the time system.
        if (typeLines++ > 0 || file.version < 'c')
            return;
        // From version c on the first %c line names the time system.
        const std::string_view system = columns(line, 10, 12);
        if (system != "GPS")
            throw error("time system " + quoted(system) + " (columns 10-12): only GPS time is read" +
                        whyTimeScaleIsNotTakenOver(system));
    }

    // Runs after all header lines, since it copies the shared fields and the accuracy codes into
    // the files it makes. The announced number is tested first, so a damaged list is reported as
    // such before any limit on its satellites.
    void checkSatelliteList()
    {
        if (satelliteLines == 0)
            throw error("the header has no satellite list ('+' lines)");
        const long count = static_cast<long>(listOrder.size());
        if (count != announcedSatellites)
            throw errorAt(file.path, listLine,
                          "the header announces " + std::to_string(announcedSatellites) +
                              " satellites but lists " + std::to_string(count));
        // listedNumbers holds chosen systems only, so a system that is left out cannot break this
        // limit.
        for (int k = 0; k < gnssSystemCount; ++k) {
            const GnssSystem& system = gnssSystems()[k];
            const std::vector<int>& numbers = listedNumbers[letterIndex(system.letter)];
            if (numbers.size() > sp3MaxSatellites)
                throw errorAt(file.path, listLine,
                              "the header lists " + std::to_string(numbers.size()) + " " + system.name +
                                  " satellites; an EF18 file holds at most 85");
        }
        if (firstBadPrn.number != 0)
            throw errorAt(file.path, listLine,
                          gnssSystemName(firstBadPrn.system) + " satellite " + firstBadPrn.text() +
                              ": only PRN 1 to 64 are served");
        // One file per system read that the list holds, in the table's order.
        for (int k = 0; k < gnssSystemCount; ++k) {
            const char letter = gnssSystems()[k].letter;
            std::vector<int>& numbers = listedNumbers[letterIndex(letter)];
            if (numbers.empty() && !(alwaysGps && letter == gps))
                continue;
            // Taken before the push_back, so the present size is the index the new file will have.
            viewOf[letterIndex(letter)] = static_cast<int>(result.files.size());
            Sp3File view = file;
            view.system = letter;
            // The numbers are moved out of listedNumbers, which is not read again after this loop.
            view.prns = std::move(numbers);
            std::copy(std::begin(accuracy[letterIndex(letter)]), std::end(accuracy[letterIndex(letter)]),
                      view.accuracy);
            result.files.push_back(std::move(view));
        }
    }

    void readBody()
    {
        bool end = false;
        // A do-while, because `line` already holds the first epoch line when the header is done.
        // Nothing after the EOF line is read.
        do {
            if (line[0] == '*')
                readEpochLine();
            else if (line[0] == 'P')
                readPositionLine();
            else if (startsWith(line, "EOF"))
                end = true;
            else if (line[0] == 'V')
                ++result.velocityRecords;
            else if (!startsWith(line, "EP") && !startsWith(line, "EV"))
                throw error("unexpected line: " + quoted(line.substr(0, 20)));
        } while (!end && nextLine());
        if (!end)
            throw errorAt(file.path, in.lineNumber(), "the file ends without an EOF line (truncated file)");

        const long epochs = epochCount;
        if (epochs != announcedEpochs)
            throw errorAt(file.path, firstLine,
                          "the header announces " + std::to_string(announcedEpochs) +
                              " epochs, the body holds " + std::to_string(epochs));
        if (epochs == 0)
            throw errorAt(file.path, firstLine, "the file holds no epochs");
        // Only the smallest step has to equal the interval, so gaps are allowed: with 900 s
        // announced, steps of 900 and 1800 s pass, but a file with nothing except 1800 s steps is
        // refused. A single epoch has no step to compare.
        if (epochs > 1 && smallestStep != file.interval)
            throw errorAt(file.path, secondLine,
                          "the header gives an epoch interval of " + formatSeconds(file.interval) +
                              " s, but the epochs are " + formatSeconds(smallestStep) + " s apart");
    }

    void readEpochLine()
    {
        static const std::size_t at[6][2] = {{4, 7}, {9, 10}, {12, 13}, {15, 16}, {18, 19}, {21, 31}};
        CalendarTime c;
        if (!parseEpochFields(line, at, c))
            throw error("bad epoch " + quoted(columns(line, 1, 31)));
        const GpsTicks t = gpsTicksFromCalendar(c);
        // 1 to 5 January 1980 are valid dates but come before tick 0, so their ticks are negative.
        if (t < 0)
            throw error("epoch " + formatCalendar(c) + " lies before the start of GPS time");
        if (epochCount > 0) {
            const GpsTicks step = t - previousTime;
            if (step <= 0)
                throw error("epoch " + formatCalendar(c) + " is not later than the epoch of line " +
                            std::to_string(previousLine));
            // Missing epochs are accepted as long as the grid is kept: at a 900 s interval a step
            // of 1800 s passes and one of 1000 s does not.
            if (step % file.interval != 0)
                throw error("unequal spacing: epoch " + formatCalendar(c) + " lies " + formatSeconds(step) +
                            " s after the epoch of line " + std::to_string(previousLine) +
                            ", not a multiple of the " + formatSeconds(file.interval) + " s interval");
            // Steps are positive at this point, so 0 can stand for no step so far.
            if (smallestStep == 0 || step < smallestStep)
                smallestStep = step;
        }
        ++epochCount;
        previousTime = t;
        previousLine = in.lineNumber();
        // Each system's file gets the epoch even if no record for it follows, so the files have
        // the same epochs at the same positions. readPositionLine relies on this when it appends
        // to epochs.back().
        for (Sp3File& view : result.files) {
            Sp3Epoch epoch;
            epoch.time = t;
            epoch.line = previousLine;
            epoch.records.reserve(view.prns.size());
            view.epochs.push_back(std::move(epoch));
        }
        std::fill(std::begin(seenInEpoch), std::end(seenInEpoch), false);
    }

    void readPositionLine()
    {
        if (epochCount == 0)
            throw error("position record before the first epoch line");
        SatelliteId id;
        bool filler = false;
        const std::string_view idField = columns(line, 2, 4);
        // The filler is legal in the header's list only; in a position record it counts as a bad
        // identifier.
        if (!parseSp3SatelliteId(idField, id, filler) || filler)
            throw error("bad satellite identifier " + quoted(idField) + " (columns 2-4)");
        if (!isListed(id))
            throw error("satellite " + id.text() + " is not in the header's satellite list");
        const int view = viewOf[letterIndex(id.system)];
        // No file was made for this letter, because its system was not chosen or is not in the
        // table. The record is counted and its coordinates are not checked.
        if (view < 0) {
            ++result.skippedRecords;
            return;
        }
        if (seenInEpoch[index(id)])
            throw error("satellite " + id.text() + " appears twice in the epoch of line " +
                        std::to_string(previousLine));
        seenInEpoch[index(id)] = true;
        // Four columns of flag and identifier and three coordinates of 14 make 46. The clock after
        // them may be absent.
        if (line.size() < 46)
            throw error("position record too short: X, Y and Z take columns 5 to 46");

        Sp3Record r;
        r.prn = id.number;
        r.line = in.lineNumber();
        static const char* const axis[3] = {"X", "Y", "Z"};
        FixedDecimal km[3];
        for (int k = 0; k < 3; ++k) {
            const std::size_t first = 5 + 14 * static_cast<std::size_t>(k);
            const std::string_view field = columns(line, first, first + 13);
            if (!parseFixedDecimal(field, km[k]))
                throw error("bad number " + quoted(field) + " for the " + axis[k] + " coordinate (columns " +
                            std::to_string(first) + "-" + std::to_string(first + 13) + ")");
            // A single zero coordinate marks the whole position as bad. The remaining axes are
            // still parsed, so a malformed number throws even then.
            if (km[k].mantissa == 0)
                r.posBad = true;
        }
        // A second loop, so that nothing is converted until all three axes are known to be usable.
        if (!r.posBad)
            for (int k = 0; k < 3; ++k) {
                const std::size_t first = 5 + 14 * static_cast<std::size_t>(k);
                // Kilometres times 20000 give units of 5 cm: 12345.678901 km is 246913578.02 and
                // becomes 246913578.
                if (!scaleAndRound(km[k], 2, 4, r.units[k]))
                    throw error(std::string(axis[k]) + " coordinate out of range");
                // Taken from the digits again and not from the units, which would carry their 5 cm
                // rounding along.
                r.metres[k] = nearestDouble(columns(line, first, first + 13), 3);
            }
        // The clock is read whether or not the position is bad; the two flags are independent.
        readClock(r);
        result.files[static_cast<std::size_t>(view)].epochs.back().records.push_back(r);
    }

    void readClock(Sp3Record& r)
    {
        const std::string_view field = columns(line, 47, 60);
        // Also true for a line that ends before column 47, so a record without a clock is kept and
        // flagged.
        if (isBlank(field)) {
            r.clockBad = true;
            return;
        }
        FixedDecimal us;
        // Microseconds become picoseconds: "123.456789" gives 123456789.
        if (!parseFixedDecimal(field, us) || !scaleAndRound(us, 1, 6, r.clockPicoseconds))
            throw error("bad number " + quoted(field) + " for the clock (columns 47-60)");
        // Compared after scaling, so the marker is recognised with extra trailing zeros too. It
        // has to come before the range test below, which would refuse it: in clock units it is
        // 10000000000, beyond 32 bits.
        if (r.clockPicoseconds == badClockPicoseconds) {
            r.clockBad = true;
            r.clockPicoseconds = 0;
            return;
        }
        std::int64_t units = 0;
        // Units of 0.1 ns, rounded from the digits and not from the picoseconds, so there is one
        // rounding: 123.456789 us gives 1234568.
        if (!scaleAndRound(us, 1, 4, units) || units > std::numeric_limits<std::int32_t>::max() ||
            units < std::numeric_limits<std::int32_t>::min())
            throw error("clock " + std::string(trimField(field)) +
                        " us does not fit the EF18 clock field (at most 214748.3647 us either way)");
        r.clockUnits = static_cast<std::int32_t>(units);
    }

    // One hundred places per letter, enough for two-digit numbers: G05 is 6 * 100 + 5 = 605.
    static std::size_t index(const SatelliteId& id)
    {
        return static_cast<std::size_t>(id.system - 'A') * 100 + static_cast<std::size_t>(id.number);
    }
    bool isListed(const SatelliteId& id) const { return listed[index(id)]; }

    LineReader in;
    const std::string wanted;
    const bool alwaysGps;
    std::string line;
    Sp3File file; // the header's fields that every system's file shares
    Sp3Systems result;
    std::vector<int> listedNumbers[letters];
    std::int8_t accuracy[letters][sp3MaxPrn + 1] = {};
    // The position in result.files of each letter's file, -1 where there is none.
    int viewOf[letters] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                           -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    long epochCount = 0, previousLine = 0;
    GpsTicks previousTime = 0;
    long firstLine = 0, secondLine = 0, listLine = 0;
    long announcedEpochs = 0, announcedSatellites = 0;
    int satelliteLines = 0, accuracyLines = 0, typeLines = 0;
    std::size_t accuracyEntries = 0;
    std::vector<SatelliteId> listOrder;
    bool listed[letters * 100] = {};
    SatelliteId firstBadPrn;
    bool seenInEpoch[letters * 100] = {};
    GpsTicks smallestStep = 0;
};

} // namespace

// The size is tested first, so shorter input is never indexed. The three bytes are those that
// readHeader demands of the first line.
bool looksLikeSp3Text(const unsigned char* bytes, std::size_t size)
{
    return size >= 3 && bytes[0] == '#' && bytes[1] >= 'a' && bytes[1] <= 'd' &&
           (bytes[2] == 'P' || bytes[2] == 'V');
}

std::string gpsSatelliteName(int prn) { return SatelliteId{gps, prn}.text(); }

Sp3Systems readSp3Systems(const std::string& path, const std::string& systems)
{
    return Sp3Reader(path, systems).read();
}

Sp3File readSp3File(const std::string& path)
{
    // front() has an element even for a list without GPS satellites, because `alwaysGps` makes the
    // GPS file regardless; the choice of systems keeps others out.
    return std::move(Sp3Reader(path, std::string(1, gps), true).read().files.front());
}
