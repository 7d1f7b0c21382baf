#include "ef18_slot.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "ef18_read.h"
#include "file_open.h"

namespace {

const char ef18Prefix[] = "EF18 ";

class FileCloser {
public:
    explicit FileCloser(std::FILE* file) : file(file) {}
    ~FileCloser() { std::fclose(file); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    std::FILE* file;
};

// Whether a file of fileBytes bytes can hold the sample records that the
// header announces. A file that cannot is refused before their block is
// asked for, as it would be once the reads reach the file's end: a small
// file must not make the loader reserve memory for samples it lacks.
bool holdsSamples(std::uint64_t fileBytes, const Ef18Header& header, Ef18Encoding encoding)
{
    const std::uint64_t headerBytes = ef18HeaderBytes(encoding);
    const std::uint64_t recordBytes = ef18RecordBytes(encoding);
    const std::uint64_t records = std::uint64_t{header.satCount} * header.epochCount;
    const std::uint64_t sampleBytes = fileBytes > headerBytes ? fileBytes - headerBytes : 0;
    return records <= sampleBytes / recordBytes;
}

} // namespace

void Ef18Slot::freeRows()
{
    if (rows == nullptr)
        return;
    std::free(rows[0]);
    std::free(rows);
    rows = nullptr;
}

const char* Ef18Slot::fileName(const Ef18Key& key) { return formatEf18FileName(name, family->orbitType, key); }

int Ef18Slot::openAndLoad(const Ef18Key& key, ErrorStatus& status)
{
    const char* path = pathBuffer.compose(fileName(key));
    std::FILE* file = openForReading(path);
    if (file == nullptr) {
        ErrorStatus outcome;
        status = setStatus(outcome, statusFileNotFound, ef18Prefix, path);
        return 0;
    }
    return load(file, path, key.week, status);
}

int Ef18Slot::load(std::FILE* file, const char* path, int week, ErrorStatus& status)
{
    const FileCloser closer(file);
    Ef18Stream stream(file);
    std::uint64_t fileBytes = 0;
    const bool sizeKnown = streamSize(file, fileBytes);
    ErrorStatus outcome;
    const Ef18Encoding encoding = family->encoding;
    const bool wide = encoding == Ef18Encoding::wide;
    const bool headerRead = readEf18Header(header, stream, encoding) == 1;
    if (headerRead)
        rebuildPrnRow(); // also for a header that the tests below refuse
    // A wide file may announce no epochs.
    const bool headerAccepted = headerRead && header.satCount >= 1 && (wide || header.epochCount >= 1) &&
                                ef18WeekAccepted(*family, header.gpsWeek, static_cast<std::uint16_t>(week));
    if (!headerAccepted) {
        status = setStatus(outcome, statusFileInconsistent, ef18Prefix, path);
        return 0;
    }

    if (sizeKnown && !holdsSamples(fileBytes, header, encoding)) {
        status = setStatus(outcome, statusFileInconsistent, ef18Prefix, path);
        return 0;
    }

    std::uint32_t blockBytes = 0;
    if (allocateRows(blockBytes) == 0) {
        status = setStatus(outcome, statusNoMemory, blockBytes);
        return 0;
    }

    if (!readSamples(stream)) {
        freeRows();
        status = setStatus(outcome, statusFileInconsistent, ef18Prefix, path);
        return 0;
    }
    status = setStatus(outcome, statusOk);
    return 1;
}

// Reads the samples in file order, epoch by epoch, into their rows.
bool Ef18Slot::readSamples(Ef18Stream& stream)
{
    // Held in locals: a flag byte stored into a sample could, for all the
    // compiler knows, change the slot's own fields.
    const std::uint32_t epochs = header.epochCount;
    const unsigned satellites = header.satCount;
    const Ef18Encoding encoding = family->encoding;
    Ef18Sample* const* const table = rows;
    for (std::uint32_t j = 0; j < epochs; ++j)
        for (unsigned i = 0; i < satellites; ++i)
            if (readSample(table[i][j], stream, encoding) == 0)
                return false;
    return true;
}

// Allocates the row table and the sample block for the header's counts.
// blockBytes receives the block's size in bytes, saturated to 32 bits.
int Ef18Slot::allocateRows(std::uint32_t& blockBytes)
{
    const std::uint64_t samples = std::uint64_t{header.satCount} * header.epochCount;
    const std::uint64_t bytes = samples * sizeof(Ef18Sample); // at most 255 * 2^32 * 40: no overflow
    blockBytes =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, std::numeric_limits<std::uint32_t>::max()));
    if (bytes > std::numeric_limits<std::size_t>::max() / 2)
        return 0; // no block of that size can exist in this address space

    auto** table = static_cast<Ef18Sample**>(std::malloc(header.satCount * sizeof(Ef18Sample*)));
    if (table == nullptr)
        return 0;
    // A file of no epochs still gets a block, so that the table has a start.
    auto* block = static_cast<Ef18Sample*>(std::malloc(std::max<std::size_t>(bytes, 1)));
    if (block == nullptr) {
        std::free(table);
        return 0;
    }
    for (unsigned i = 0; i < header.satCount; ++i)
        table[i] = block + std::size_t{i} * header.epochCount;
    rows = table;
    return 1;
}

void Ef18Slot::rebuildPrnRow()
{
    std::fill(std::begin(prnRow), std::end(prnRow), ef18NoRow);
    // Only the 85 list entries exist; rows beyond them stay unmapped, and
    // entries outside 1 to 64 are skipped (their rows stay unreachable).
    const unsigned listed = std::min<unsigned>(header.satCount, ef18PrnListSize);
    for (unsigned i = 0; i < listed; ++i) {
        const unsigned prn = header.prnList[i];
        if (prn >= 1 && prn <= ef18MaxPrn)
            prnRow[prn - 1] = static_cast<std::uint8_t>(i);
    }
}
