#include "ef18_records.h"

#include <pybind11/numpy.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "decompress.h"
#include "ef18_family.h"
#include "ef18_read.h"
#include "file_kind.h"
#include "file_open.h"

namespace {

// One sample: epoch index j (its time is weekSeconds + j × epochInterval
// of week gpsWeek), satellite, position (m), clock offset (s) and the
// file's flags (0: usable).
struct Ef18Record {
    std::uint32_t epoch;
    std::uint8_t prn;
    double x, y, z;
    double clock;
    std::uint8_t pos_flag;
    std::uint8_t clock_flag;
};

// A fixed-width label as text: each byte one character (Latin-1, so that no
// byte is lost), without the blanks and NULs that pad it.
template <std::size_t N> py::str label(const char (&field)[N])
{
    std::size_t n = N;
    while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == '\0'))
        --n;
    const py::object text =
        py::reinterpret_steal<py::object>(PyUnicode_DecodeLatin1(field, static_cast<py::ssize_t>(n), nullptr));
    if (!text)
        throw py::error_already_set();
    return text;
}

template <typename T, std::size_t N> py::list listOf(const T (&values)[N], std::size_t count)
{
    py::list list;
    for (std::size_t i = 0; i < count && i < N; ++i)
        list.append(values[i]);
    return list;
}

py::dict headerDict(const Ef18Header& h)
{
    py::dict d;
    d["start"] =
        py::make_tuple(h.startYear, h.startMonth, h.startDay, h.startHour, h.startMinute, h.startSecond);
    d["epoch_count"] = h.epochCount;
    d["data_used"] = label(h.dataUsed);
    d["coordinate_system"] = label(h.coordSystem);
    d["orbit_label"] = label(h.orbitLabel);
    d["agency"] = label(h.agency);
    d["gps_week"] = h.gpsWeek;
    d["week_seconds"] = h.weekSeconds;
    d["epoch_interval"] = h.epochInterval;
    d["start_mjd"] = h.startMjd;
    d["start_day_fraction"] = h.startDayFraction;
    d["satellite_count"] = h.satCount;
    d["prns"] = listOf(h.prnList, h.satCount);
    d["accuracy"] = listOf(h.accuracy, h.satCount);
    return d;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// What a file of another kind is instead, and what reads it; "" for a file
// of no known kind, which is then checked as EF18.
std::string otherKind(const std::string& path)
{
    const DetectedKind detected = detectFileKind(path);
    std::string kind = fileKindName(detected.kind);
    if (detected.compression != Compression::none)
        kind += std::string(", ") + compressionName(detected.compression) + " compressed";
    switch (detected.kind) {
    case FileKind::other:
        return detected.compression == Compression::none ? "" : kind;
    case FileKind::sp3:
        return kind + ": convert it with sarvane.convert";
    case FileKind::rinexClock:
        return kind + ": convert it with sarvane.convert_clocks";
    case FileKind::clockFile:
        return kind + ": sarvane.Orbits of its directory serves it (clock_source='precise')";
    default:
        return kind;
    }
}

// The encoding that a file's extension names: wide for that of the wide
// family, compact for any other.
Ef18Encoding encodingByName(const std::string& path)
{
    const std::string extension = ef18Family(ef18WideOrbitType).extension;
    const bool wide = path.size() >= extension.size() &&
                      path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
    return wide ? Ef18Encoding::wide : Ef18Encoding::compact;
}

} // namespace

py::tuple readEf18(const std::string& path, int orbitType)
{
    const Ef18Encoding encoding = orbitType < 0 ? encodingByName(path) : ef18Family(orbitType).encoding;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        throw py::value_error(path + ": not a regular file");
    // A file of another kind is named as that before its bytes are read
    // as a header, whose numbers would be nonsense.
    if (const std::string instead = otherKind(path); !instead.empty())
        throw py::value_error(path + ": not EF18: " + instead);
    std::unique_ptr<std::FILE, FileCloser> file(openRegularFile(path.c_str()));
    if (!file)
        throw py::value_error(path + ": cannot be opened");
    Ef18Stream stream(file.get());
    Ef18Header h{};
    const std::uintmax_t headerSize = ef18HeaderBytes(encoding);
    const auto notEf18 = [&](const std::string& why) { return py::value_error(path + ": not EF18: " + why); };
    if (size < headerSize || readEf18Header(h, stream, encoding) != 1)
        throw notEf18(std::to_string(size) + " bytes, too short for the header");
    if (h.satCount > ef18PrnListSize)
        throw notEf18("the header lists " + std::to_string(h.satCount) + " satellites, more than " +
                      std::to_string(ef18PrnListSize));
    // The size decides before anything is allocated for a header that
    // promises more samples than the file holds.
    const std::uintmax_t recordSize = ef18RecordBytes(encoding);
    const std::uintmax_t announced = std::uintmax_t{h.satCount} * h.epochCount;
    const std::uintmax_t held = (size - headerSize) / recordSize;
    if (held < announced)
        throw py::value_error(path + ": cut after " + std::to_string(held) + " of " +
                              std::to_string(announced) + " samples");

    py::array_t<Ef18Record> records(static_cast<py::ssize_t>(announced));
    Ef18Record* out = records.mutable_data();
    // The padding between the fields too: no stale bytes reach Python.
    std::memset(static_cast<void*>(out), 0, static_cast<std::size_t>(announced) * sizeof(Ef18Record));
    bool complete = true;
    {
        py::gil_scoped_release unlocked;
        Ef18Sample s{};
        std::size_t i = 0;
        for (std::uint32_t j = 0; j < h.epochCount && complete; ++j)
            for (unsigned k = 0; k < h.satCount; ++k, ++i) {
                if (readSample(s, stream, encoding) != 1) {
                    complete = false;
                    break;
                }
                out[i] = {j,         h.prnList[k], s.pos[0],
                          s.pos[1],  s.pos[2],     static_cast<double>(s.clockOffset) * ef18ClockUnit,
                          s.posFlag, s.clockFlag};
            }
    }
    if (!complete)
        throw py::value_error(path + ": a sample could not be read");
    return py::make_tuple(headerDict(h), records);
}

void defineEf18Records(py::module_& m)
{
    PYBIND11_NUMPY_DTYPE(Ef18Record, epoch, prn, x, y, z, clock, pos_flag, clock_flag);
    m.def("read_ef18", &readEf18, py::arg("path"), py::arg("orbit_type"));
    m.attr("ORBIT_TYPE_COUNT") = ef18OrbitTypeCount;
}
