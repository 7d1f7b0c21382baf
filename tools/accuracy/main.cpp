// sarvane-accuracy: converts SP3 days with every other epoch dropped to EF18
// (compact daily and wide daily files), asks the library for the dropped
// epochs and writes the differences to the held-out SP3 values as CSV, one
// line per satellite, epoch and encoding.
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "convert.h"
#include "line_reader.h"
#include "sarvane.h"
#include "sp3_decimate.h"
#include "sp3_file.h"

namespace {

// The number selects the format for the converter and for the library alike, and names the output
// directory; the name only labels CSV rows.
struct Encoding {
    int orbitType;
    const char* name;
};
const Encoding encodings[] = {{2, "compact"}, {4, "wide"}};

std::vector<std::string> readLines(const std::string& path)
{
    LineReader reader(path);
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line))
        lines.push_back(line);
    return lines;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    // Binary mode keeps '\n' as a single byte on every platform.
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines)
        out << line << '\n';
    // A failed open or write leaves the stream in an error state, so this one check covers them
    // all. Leaving it to the destructor would lose the error.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

Gps_Time timeOf(GpsTicks t)
{
    // Flooring keeps the seconds of the week from going negative. 2048 weeks and 900 s give week
    // 2048 and 900.0.
    const GpsTicks week = floorDiv(t, ticksPerWeek);
    return Gps_Time{ticksToSeconds(t - week * ticksPerWeek), static_cast<std::uint16_t>(week)};
}

// Where each satellite's position data run: for every epoch index of the
// full data, the first and last epoch index of the unbroken run of valid
// positions that holds it (-1 when the satellite has none there).
struct Runs {
    // Keyed by satellite number; each vector has one entry per epoch of the full data.
    std::map<int, std::vector<int>> first, last;
};

// Marks the valid epochs of each satellite, then spreads the run edges in two passes. Validity 1 1
// 0 1 gives first = 0 0 -1 3 and last = 1 1 -1 3. Neighbours are neighbours by index; their times
// are not compared.
Runs findRuns(const std::vector<Sp3Epoch>& epochs)
{
    std::map<int, std::vector<bool>> valid;
    for (std::size_t i = 0; i < epochs.size(); ++i)
        for (const Sp3Record& r : epochs[i].records) {
            auto& v = valid[r.prn];
            // Sized at the satellite's first record, with false everywhere, so epochs that lack a
            // record count as gaps.
            v.resize(epochs.size(), false);
            v[i] = !r.posBad;
        }
    Runs runs;
    for (auto& [prn, v] : valid) {
        auto& f = runs.first[prn];
        auto& l = runs.last[prn];
        f.assign(v.size(), -1);
        l.assign(v.size(), -1);
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i])
                f[i] = i > 0 && v[i - 1] ? f[i - 1] : static_cast<int>(i);
        // Runs backwards because each entry copies from the one after it. The decrement inside the
        // test lets the unsigned index reach 0 and stop.
        for (std::size_t i = v.size(); i-- > 0;)
            if (v[i])
                l[i] = i + 1 < v.size() && v[i + 1] ? l[i + 1] : static_cast<int>(i);
    }
    return runs;
}

// The pointer refers into the epoch's own records and is null when the satellite has none there.
const Sp3Record* recordOf(const Sp3Epoch& epoch, int prn)
{
    for (const Sp3Record& r : epoch.records)
        if (r.prn == prn)
            return &r;
    return nullptr;
}

// Accepts null so that the result of recordOf can be passed straight in. A record without a valid
// position does not count, even if its clock is good.
bool clockGiven(const Sp3Record* r) { return r != nullptr && !r->clockBad && !r->posBad; }

} // namespace

// Joins all days as reference values and writes a thinned copy of each. Then, for each encoding,
// it converts the copies, queries the library at the epochs between and writes a row per valid
// reference position.
int main(int argc, char** argv)
{
    CLI::App app{"Interpolation error of the library at held-out SP3 epochs"};
    std::string work, csv;
    std::vector<std::string> inputs;
    app.add_option("--work", work, "scratch directory (created; the EF18 files go here)")->required();
    app.add_option("--csv", csv, "output CSV")->required();
    app.add_option("sp3", inputs, "consecutive SP3 days, plain or .gz, in time order")->required();
    // The macro returns from main by itself on a bad command line and for --help.
    CLI11_PARSE(app, argc, argv);

    try {
        std::filesystem::create_directories(work);
        std::vector<Sp3Epoch> epochs;
        std::vector<std::string> decimated;
        std::vector<GpsTicks> dayStarts;
        for (const std::string& path : inputs) {
            const Sp3File day = readSp3File(path);
            // A day without epochs has no front() to read.
            if (!day.epochs.empty())
                dayStarts.push_back(day.epochs.front().time);
            epochs.insert(epochs.end(), day.epochs.begin(), day.epochs.end());
            const std::string name = std::filesystem::path(path).filename().string();
            // The copy is plain text, so a ".gz" ending is cut: "a.SP3.gz" becomes "half-a.SP3".
            // Without one, rfind gives npos and substr keeps the whole name.
            decimated.push_back(work + "/half-" + name.substr(0, name.rfind(".gz")));
            writeLines(decimated.back(), decimateSp3Lines(readLines(path), ticksToSeconds(day.interval)));
        }
        // The comparison below needs an epoch with a neighbour on each side.
        if (epochs.size() < 3)
            throw std::runtime_error("too few epochs");
        // Taken from the first two epochs and used for all, so the edge distances assume even
        // spacing throughout.
        const double step = ticksToSeconds(epochs[1].time - epochs[0].time);
        const Runs runs = findRuns(epochs);

        std::ofstream out(csv);
        out << "encoding,prn,week,sow,hours,answered,dx,dy,dz,error3d,clock_ns,"
               "hours_after_edge,hours_before_edge,hours_from_midnight\n";
        char line[512];
        for (const Encoding& e : encodings) {
            ConvertRequest request;
            request.orbitType = e.orbitType;
            // One directory per encoding keeps the two sets of files apart.
            request.outDir = work + "/type" + std::to_string(e.orbitType);
            request.inputs = decimated;
            std::filesystem::create_directories(request.outDir);
            convertSp3ToEf18(request);
            Sarvane orbits(e.orbitType);
            orbits.setOrbitPath(request.outDir.c_str());

            // Odd indices of the joined list, ending early enough for epochs[i + 1] to exist: 192
            // epochs give 1, 3 and so on to 189. A day with an odd number of epochs would shift
            // the pattern for the days after it.
            for (std::size_t i = 1; i + 1 < epochs.size(); i += 2) {
                const Gps_Time t = timeOf(epochs[i].time);
                const double hours = ticksToSeconds(epochs[i].time - epochs[0].time) / 3600;
                double fromMidnight = 1e9;
                // Distance to the nearest first epoch of an input day. The end of the last day is
                // not among them, so 23:45 there gives 23.75 if that day starts at 00:00.
                for (GpsTicks d : dayStarts)
                    fromMidnight =
                        std::fmin(fromMidnight, std::fabs(ticksToSeconds(epochs[i].time - d)) / 3600);
                for (const Sp3Record& r : epochs[i].records) {
                    if (r.posBad)
                        continue;
                    // findRuns made an entry for each satellite with a record, and bad positions
                    // were skipped above, so at() finds one and the index is not -1.
                    const int first = runs.first.at(r.prn)[i];
                    const int last = runs.last.at(r.prn)[i];
                    // With index 5, a run starting at 2 and a step of 900 s this is 3 * 900 / 3600
                    // = 0.75 hours; at the edge itself it is 0.
                    const double after = (static_cast<int>(i) - first) * step / 3600;
                    const double before = (last - static_cast<int>(i)) * step / 3600;
                    // Elements 0 to 2 are compared with metres; element 6 is a clock in seconds,
                    // scaled to nanoseconds below.
                    double state[7];
                    const int answered = orbits.xsat7(r.prn, t, state);
                    double d[3] = {0, 0, 0};
                    // NAN marks a row without a clock comparison, so it cannot be mistaken for an
                    // error of zero.
                    double error = 0, clockNs = NAN;
                    if (answered) {
                        for (int k = 0; k < 3; ++k)
                            d[k] = state[k] - r.metres[k];
                        error = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                        // The clock line runs between the kept epochs before and after.
                        if (!r.clockBad && clockGiven(recordOf(epochs[i - 1], r.prn)) &&
                            clockGiven(recordOf(epochs[i + 1], r.prn)))
                            clockNs = state[6] * 1e9 - r.clockPicoseconds * 1e-3;
                    }
                    // Unanswered queries get a row too, with zero differences, so readers of the
                    // CSV must look at the answered column before they use the errors.
                    std::snprintf(line, sizeof line,
                                  "%s,%d,%u,%.1f,%.4f,%d,%.6f,%.6f,%.6f,%.6f,%.6f,%.4f,%.4f,%.4f\n", e.name,
                                  r.prn, static_cast<unsigned>(t.week), t.seconds, hours, answered, d[0], d[1],
                                  d[2], error, clockNs, after, before, fromMidnight);
                    out << line;
                }
            }
        }
        // Also catches a CSV that could not be opened, since the stream is not tested earlier.
        if (!out.flush())
            throw std::runtime_error("cannot write " + csv);
    } catch (const std::exception& error) {
        std::cerr << "sarvane-accuracy: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
