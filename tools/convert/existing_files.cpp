/*
 * Finds the EF18 files already in the output directory that meet a time window and turns each into
 * the same structure as a parsed SP3 input, so that the merge can treat both alike. A file's name
 * gives its key, the key its span, and only files whose span meets the window are opened. Each is
 * read twice: the library's loader supplies times and samples, and a separate read of the whole
 * header supplies labels and accuracy codes. A file that cannot be used keeps a fault text instead
 * of data, and the search goes on.
 */
#include "existing_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "ef18_family.h"
#include "ef18_header_fields.h"
#include "ef18_plan.h"
#include "ef18_read.h"
#include "ef18_slot.h"
#include "file_open.h"
#include "tool_error.h"
#include "week_seconds.h"

namespace fs = std::filesystem;

namespace {

constexpr int weekNumbers = maxGpsWeek + 1; // file names and headers hold the week's low 16 bits

// Takes the length because a full field has no terminator. Trailing spaces and NULs go, inner
// spaces stay, and a blank field gives an empty string.
std::string trimmed(const char* field, std::size_t n)
{
    std::string s(field, n);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

GpsTicks ticksOf(double seconds)
{
    // Rounds rather than truncates: a double just below a whole tick would otherwise lose that
    // tick and fail the exact comparisons in checkOnGrid.
    return static_cast<GpsTicks>(std::llround(seconds * static_cast<double>(ticksPerSecond)));
}

// The week of `week16` (low 16 bits) nearest to `near`.
int nearestWeek(int week16, int near)
{
    // The base is the last week not after `near` with these low bits; the next line moves on by
    // one cycle when that is nearer. With near = 2300, week16 = 2299 gives 2299 at once, while
    // 2301 gives 2301 - 65536 first and then 2301.
    const int base = near - floorMod(near - week16, weekNumbers);
    return near - base >= weekNumbers / 2 ? base + weekNumbers : base;
}

std::string gridText(GpsTicks interval, GpsTicks epoch)
{
    return "every " + formatSeconds(interval) + " s, offset " + formatSeconds(floorMod(epoch, interval)) + " s";
}

const char replaceRemedy[] = "; --replace writes it from the inputs alone";

// Loads the file with the library's loader, and its whole header, which
// the loader's reader of wide headers stops short of; throws when either
// cannot be had.
void loadExisting(const std::string& path, const Ef18Family& family, int week, Ef18Header& header,
                  Ef18Slot& slot)
{
    slot.setSlotType(family.orbitType);
    // When the file cannot be opened, load is not called and the message shows the status as it is
    // initialised here.
    ErrorStatus status{};
    if (!readWholeEf18Header(path, family.encoding, header))
        throw errorIn(path,
                      std::string("the existing file cannot be read back: it is shorter than an EF18 header") +
                          replaceRemedy);
    std::FILE* file = openRegularFile(path.c_str());
    if (file == nullptr || slot.load(file, path.c_str(), week, status) != 1) // load closes the file
        throw errorIn(path, "the existing file cannot be read back: the library's loader rejects it (status " +
                                std::to_string(status.code) + ")" + replaceRemedy);
}

// The time of the file's first epoch, its header's week taken as the whole
// week nearest `week`.
GpsTicks firstEpochOf(const Ef18Slot& slot, int week)
{
    // The difference is cut to 16 bits and read as signed, which gives the nearest week in either
    // direction. This matters for a half-day file whose key is the first hour of a week: its arc
    // begins 3 hours earlier, in the week before. With week 2300 and 2299 in the header, the
    // difference -1 becomes 65535, then -1 again, and the result is 2299.
    const int headerWeek =
        week + static_cast<std::int16_t>(static_cast<std::uint16_t>(slot.header.gpsWeek - week));
    return static_cast<GpsTicks>(headerWeek) * ticksPerWeek + ticksOf(slot.header.weekSeconds);
}

void checkOnGrid(const std::string& path, GpsTicks fileInterval, GpsTicks first, GpsTicks interval,
                 GpsTicks gridEpoch)
{
    // Both tests are exact, in ticks. On a 900 s grid a file that starts 2700 s before gridEpoch
    // passes, since floorMod gives 0; one that starts 300 s after it does not.
    if (fileInterval != interval || floorMod(first - gridEpoch, interval) != 0)
        throw errorIn(path, "the existing file lies on another grid of epochs (" +
                                gridText(fileInterval, first) + ") than the inputs (" +
                                gridText(interval, gridEpoch) + ")" + replaceRemedy);
}

// The rows of PRN 1 to 64, each PRN once (its first row); their
// satellites and accuracy codes go into f.
std::vector<unsigned> satelliteRows(const Ef18Slot& slot, const Ef18Header& header, Sp3File& f)
{
    std::vector<unsigned> rows;
    std::uint64_t seen = 0;
    for (unsigned i = 0; i < slot.header.satCount && i < ef18PrnListSize; ++i) {
        const int p = slot.header.prnList[i];
        // The range test must stay first, as it keeps the shift within the 64 bits of the mask. A
        // list of 5, 0, 5, 7 gives rows 0 and 3 and PRNs 5 and 7.
        if (p < 1 || p > sp3MaxPrn || (seen >> (p - 1) & 1) != 0)
            continue;
        seen |= std::uint64_t{1} << (p - 1);
        rows.push_back(i);
        f.prns.push_back(p);
        f.accuracy[p] = header.accuracy[i];
    }
    return rows;
}

Sp3Record recordOf(const Ef18Sample& x, int prn, bool wide)
{
    Sp3Record r;
    r.prn = prn;
    r.posBad = x.posFlag != 0;
    r.clockBad = x.clockFlag != 0;
    if (!r.posBad)
        for (int a = 0; a < 3; ++a) {
            r.metres[a] = x.pos[a];
            // Rounding restores the integer units that the merge compares for compact files; for
            // wide files it compares the metres, so the units are left 0.
            r.units[a] = wide ? 0 : std::llround(x.pos[a] / ef18CompactUnit);
        }
    if (!r.clockBad) {
        r.clockUnits = x.clockOffset;
        // One clock unit is 100 ps, so an offset of 25 becomes 2500 ps. The cast comes before the
        // product to keep it in 64 bits.
        r.clockPicoseconds = static_cast<std::int64_t>(x.clockOffset) * 100;
    }
    return r;
}

// Every epoch with a usable position or clock, with the records of all
// rows there (flagged ones too).
void addUsableEpochs(const Ef18Slot& slot, const std::vector<unsigned>& rows, GpsTicks first, GpsTicks interval,
                     bool wide, Sp3File& f)
{
    for (std::uint32_t j = 0; j < slot.header.epochCount; ++j) {
        Sp3Epoch e;
        e.time = first + static_cast<GpsTicks>(j) * interval;
        bool usable = false;
        for (const unsigned i : rows) {
            const Sp3Record r = recordOf(slot.rows[i][j], slot.header.prnList[i], wide);
            usable = usable || !r.posBad || !r.clockBad;
            e.records.push_back(r);
        }
        // An epoch with nothing but flagged rows is dropped. encodeEf18File writes such rows to
        // fill gaps, and they must not count as data that this file holds.
        if (usable)
            f.epochs.push_back(std::move(e));
    }
}

Sp3File readBack(const std::string& path, const Ef18Family& family, int week, GpsTicks interval,
                 GpsTicks gridEpoch)
{
    Ef18Header header{};
    Ef18Slot slot;
    loadExisting(path, family, week, header, slot);
    Sp3File f;
    f.path = path;
    f.dataUsed = trimmed(header.dataUsed, sizeof header.dataUsed);
    f.coordSystem = trimmed(header.coordSystem, sizeof header.coordSystem);
    f.orbitLabel = trimmed(header.orbitLabel, sizeof header.orbitLabel);
    f.agency = trimmed(header.agency, sizeof header.agency);
    f.interval = ticksOf(slot.header.epochInterval);
    const GpsTicks first = firstEpochOf(slot, week);
    // Must come before addUsableEpochs, which steps by the grid's interval and so relies on the
    // file having the same one.
    checkOnGrid(path, f.interval, first, interval, gridEpoch);
    const std::vector<unsigned> rows = satelliteRows(slot, header, f);
    addUsableEpochs(slot, rows, first, interval, family.encoding == Ef18Encoding::wide, f);
    return f;
}

} // namespace

bool readWholeEf18Header(const std::string& path, Ef18Encoding encoding, Ef18Header& header)
{
    const std::size_t size = static_cast<std::size_t>(ef18HeaderBytes(encoding));
    std::vector<unsigned char> bytes(size);
    std::FILE* f = openRegularFile(path.c_str());
    if (f == nullptr)
        return false;
    const bool whole = std::fread(bytes.data(), 1, size, f) == size;
    std::fclose(f);
    if (!whole)
        return false;
    std::vector<unsigned char> compact;
    // Dropping the filler lets one field reader serve both encodings: record 2 of a wide header,
    // at byte 60, lands at byte 36 of the compact copy.
    if (encoding == Ef18Encoding::wide) // each 30-byte record holds a compact one, then 12 bytes of filler
        for (int r = 0; r < ef18HeaderRecords; ++r)
            compact.insert(compact.end(), bytes.begin() + r * ef18WideRecordSize,
                           bytes.begin() + r * ef18WideRecordSize + ef18CompactRecordSize);
    else
        compact = std::move(bytes);
    return visitHeaderFields(header, ef18_read_detail::RecordReader(compact.data()));
}

ExistingOutputs readExistingOutputs(const std::string& dir, const Ef18Family& family, GpsTicks from,
                                    GpsTicks to, GpsTicks interval, GpsTicks gridEpoch)
{
    ExistingOutputs out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return out;
    const int near = static_cast<int>(floorDiv(from, ticksPerWeek));
    // If the directory cannot be opened, the iterator equals the end, the loop is skipped and ec
    // is reported below.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        ExistingFile f;
        if (!parseEf18FileName(name, family.orbitType, f.key) || !entry.is_regular_file(ec))
            continue;
        f.week = nearestWeek(f.key.week, near);
        GpsTicks spanFrom = 0, spanTo = 0;
        ef18KeySpan(family, f.week, f.key, spanFrom, spanTo);
        // spanTo is exclusive and `to` inclusive, hence the different comparisons: a daily file
        // that ends at the midnight where the window starts lies before it, while one that starts
        // exactly at `to` is read.
        if (spanTo <= from) {
            out.before = true;
        } else if (spanFrom > to) {
            out.after = true;
        } else {
            f.name = name;
            try {
                f.data = readBack(entry.path().string(), family, f.week, interval, gridEpoch);
            } catch (const ToolError& e) {
                f.fault = e.what();
            }
            out.files.push_back(std::move(f));
        }
    }
    if (ec)
        throw errorIn(dir, "cannot list the output directory: " + ec.message());
    std::sort(out.files.begin(), out.files.end(), [](const ExistingFile& a, const ExistingFile& b) {
        // Directory order is unspecified. Sorting by the whole week instead of key.week keeps time
        // order where the 16-bit number wraps to 0.
        return std::tie(a.week, a.key.day, a.key.hour) < std::tie(b.week, b.key.day, b.key.hour);
    });
    return out;
}
