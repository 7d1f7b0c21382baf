// sarvane-accuracy: converts SP3 files with only one epoch in N kept to
// EF18 (compact daily and wide daily files, every system into its own
// directory), asks the library for the dropped epochs of every satellite
// and writes the differences to the held-out SP3 values as CSV, one line
// per satellite, epoch and encoding.
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "convert.h"
#include "line_reader.h"
#include "orbit_group.h"
#include "sarvane.h"
#include "sp3_decimate.h"
#include "sp3_file.h"
#include "system_record.h"

namespace {

// One EF18 encoding to measure. The same orbitType goes to the converter and to the library, so
// the files are read as the type they were written in.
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
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines)
        out << line << '\n';
    // Flushing before the test brings out errors of buffered writes; a file that could not be
    // opened fails here too.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

Gps_Time timeOf(GpsTicks t)
{
    // The whole weeks are taken off in ticks, so only the time within the week is converted to
    // seconds.
    const GpsTicks week = floorDiv(t, ticksPerWeek);
    return Gps_Time{ticksToSeconds(t - week * ticksPerWeek), static_cast<std::uint16_t>(week)};
}

// One system's epochs of all inputs in time order, each marked kept or
// dropped as the thinned files have it.
struct SystemEpochs {
    // The two vectors run in parallel: kept[i] belongs to epochs[i], so they must grow together.
    std::vector<Sp3Epoch> epochs;
    std::vector<bool> kept;
};

// Where each satellite's position data run: for every epoch index of the
// full data, the first and last epoch index of the unbroken run of valid
// positions that holds it (-1 when the satellite has none there).
struct Runs {
    std::map<int, std::vector<int>> first, last;
};

// Marks the valid epochs of each satellite, then fills the run edges in two passes. Validity yes,
// yes, no, yes gives first 0, 0, -1, 3 and last 1, 1, -1, 3.
Runs findRuns(const std::vector<Sp3Epoch>& epochs)
{
    std::map<int, std::vector<bool>> valid;
    for (std::size_t i = 0; i < epochs.size(); ++i)
        for (const Sp3Record& r : epochs[i].records) {
            auto& v = valid[r.prn];
            // Only the first resize adds elements, all false; later ones change nothing. An epoch
            // without a record of the satellite therefore stays invalid and breaks the run.
            v.resize(epochs.size(), false);
            v[i] = !r.posBad;
        }
    Runs runs;
    for (auto& [prn, v] : valid) {
        auto& f = runs.first[prn];
        auto& l = runs.last[prn];
        f.assign(v.size(), -1);
        l.assign(v.size(), -1);
        // Going forward, each valid epoch takes over the run start of its predecessor or starts a
        // run itself.
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i])
                f[i] = i > 0 && v[i - 1] ? f[i - 1] : static_cast<int>(i);
        // The run's end is known only from later epochs, hence the backward pass. The index is
        // unsigned, so it is tested before it is decremented.
        for (std::size_t i = v.size(); i-- > 0;)
            if (v[i])
                l[i] = i + 1 < v.size() && v[i + 1] ? l[i + 1] : static_cast<int>(i);
    }
    return runs;
}

// The pointer refers into the epoch's own records and must not outlive them; null means that the
// satellite has no record there.
const Sp3Record* recordOf(const Sp3Epoch& epoch, int prn)
{
    for (const Sp3Record& r : epoch.records)
        if (r.prn == prn)
            return &r;
    return nullptr;
}

// Accepts null, so a lookup by recordOf can be passed straight in. A clock beside a bad position
// does not count as given.
bool clockGiven(const Sp3Record* r) { return r != nullptr && !r->clockBad && !r->posBad; }

// Whether the clock is compared at dropped epoch i: the library draws it
// as the line between the kept epochs on either side, which both need a
// clock.
bool clockComparable(const SystemEpochs& s, std::size_t i, int prn)
{
    // With epochs 0, 3 and 6 kept, dropped epoch 4 is compared between 3 and 6. If the data end on
    // dropped epochs, the walk stops at the last one, which is not kept, and the answer is false.
    std::size_t before = i, after = i;
    while (before > 0 && !s.kept[before])
        --before;
    while (after + 1 < s.epochs.size() && !s.kept[after])
        ++after;
    return s.kept[before] && s.kept[after] && clockGiven(recordOf(s.epochs[before], prn)) &&
           clockGiven(recordOf(s.epochs[after], prn));
}

} // namespace

// Works in two stages. The first reads every input in full, remembers which epochs are dropped and
// writes a thinned copy. The second converts the thinned copies once per encoding and compares the
// library's answers at the dropped epochs with the full data.
int main(int argc, char** argv)
{
    CLI::App app{"Interpolation error of the library at held-out SP3 epochs, every system"};
    std::string work, csv, product = "product";
    int keepEvery = 2;
    std::vector<std::string> inputs;
    app.add_option("--work", work, "scratch directory (created; the EF18 files go here)")->required();
    app.add_option("--csv", csv, "output CSV")->required();
    app.add_option("--keep-every", keepEvery, "keep one epoch in N of each file (the first kept); 2 halves them")
        ->check(CLI::Range(2, 12))
        ->capture_default_str();
    // The name is written to the CSV without quotes, so a comma would shift the columns after it.
    // For CLI11 an empty string from the validator means that the value is accepted.
    app.add_option("--product", product, "the name written in the CSV's product column (no comma)")
        ->check(CLI::Validator(
            [](std::string& text) { return text.find(',') == std::string::npos ? "" : "a comma"; }, "NAME"))
        ->capture_default_str();
    app.add_option("sp3", inputs, "consecutive SP3 files, plain or .gz, in time order")->required();
    CLI11_PARSE(app, argc, argv);

    try {
        std::filesystem::create_directories(work);
        std::map<char, SystemEpochs> systems;
        std::vector<std::string> thinned;
        std::vector<GpsTicks> junctions; // where one input's epochs follow another's
        GpsTicks keptInterval = 0;
        for (const std::string& path : inputs) {
            const Sp3Systems file = readSp3Systems(path, "");
            // The calls of front() below rely on this check.
            if (file.files.empty() || file.files.front().epochs.empty())
                throw std::runtime_error(path + ": no epochs");
            // Still empty at the first input, which has no predecessor and so adds no junction.
            if (!thinned.empty())
                junctions.push_back(file.files.front().epochs.front().time);
            // For 300 s data and N = 2 this is 600 s, repeated on every row as kept_interval_s.
            keptInterval = file.files.front().interval * keepEvery;
            for (const Sp3File& f : file.files) {
                SystemEpochs& s = systems[f.system];
                for (std::size_t k = 0; k < f.epochs.size(); ++k) {
                    s.epochs.push_back(f.epochs[k]);
                    // The count restarts with each file, because each file is thinned on its own.
                    // This must agree with decimateSp3Lines below, or epochs the converter was
                    // given would be scored as held out.
                    s.kept.push_back(k % static_cast<std::size_t>(keepEvery) == 0);
                }
            }
            const std::string name = std::filesystem::path(path).filename().string();
            // The copy is written as plain text, so a .gz suffix is cut off; without one, rfind
            // returns npos and substr keeps the whole name.
            thinned.push_back(work + "/thinned-" + name.substr(0, name.rfind(".gz")));
            writeLines(thinned.back(),
                       decimateSp3Lines(readLines(path), ticksToSeconds(file.files.front().interval), keepEvery));
        }
        const GpsTicks start = systems.begin()->second.epochs.front().time;

        std::ofstream out(csv);
        // The order of these columns must match the arguments of the snprintf below.
        out << "product,encoding,system,prn,group,week,sow,hours,answered,dx,dy,dz,error3d,clock_ns,"
               "hours_after_edge,hours_before_edge,hours_from_midnight,kept_interval_s\n";
        char line[512];
        for (const Encoding& e : encodings) {
            // Each encoding has its own directory, type2 or type4 under the work directory, so
            // their files do not mix.
            ConvertRequest request(e.orbitType, work + "/type" + std::to_string(e.orbitType), thinned);
            std::filesystem::create_directories(request.outDir);
            convertSp3ToEf18(request);
            for (const auto& [system, s] : systems) {
                Sarvane orbits(e.orbitType);
                orbits.setOrbitPath(placeOfSystem(request.outDir, system).directory.c_str());
                // The runs come from the full data, not the thinned, so the edge distances are
                // measured to where the satellite's data really begin and end.
                const Runs runs = findRuns(s.epochs);
                for (std::size_t i = 0; i < s.epochs.size(); ++i) {
                    if (s.kept[i])
                        continue;
                    const Sp3Epoch& epoch = s.epochs[i];
                    const Gps_Time t = timeOf(epoch.time);
                    const double hours = ticksToSeconds(epoch.time - start) / 3600;
                    // With a single input there is no junction, and this large value goes into the
                    // column as it stands.
                    double fromMidnight = 1e9;
                    for (GpsTicks j : junctions)
                        fromMidnight = std::fmin(fromMidnight, std::fabs(ticksToSeconds(epoch.time - j)) / 3600);
                    for (const Sp3Record& r : epoch.records) {
                        // Without a valid held-out position there is nothing to compare with, so
                        // no row is written.
                        if (r.posBad)
                            continue;
                        const int first = runs.first.at(r.prn)[i];
                        const int last = runs.last.at(r.prn)[i];
                        const double after = ticksToSeconds(epoch.time - s.epochs[first].time) / 3600;
                        const double before = ticksToSeconds(s.epochs[last].time - epoch.time) / 3600;
                        // The position of xsat3, which a flagged clock in the window does
                        // not withhold; the clock of xsat7.
                        double pos[3], state[7];
                        // An unanswered request still gets a row, with answered 0 and zero
                        // differences; such rows must be left out of error statistics.
                        const int answered = orbits.xsat3(r.prn, t, pos);
                        double d[3] = {0, 0, 0};
                        double error = 0, clockNs = NAN;
                        if (answered) {
                            for (int k = 0; k < 3; ++k)
                                d[k] = pos[k] - r.metres[k];
                            error = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                            // clockNs stays NAN unless the held-out clock is good, both kept
                            // neighbours have one and xsat7 answers.
                            if (!r.clockBad && clockComparable(s, i, r.prn) && orbits.xsat7(r.prn, t, state))
                                clockNs = state[6] * 1e9 - r.clockPicoseconds * 1e-3;
                        }
                        std::snprintf(line, sizeof line,
                                      "%s,%s,%c,%d,%s,%u,%.1f,%.4f,%d,%.6f,%.6f,%.6f,%.6f,%.6f,%.4f,%.4f,%.4f,%.0f\n",
                                      product.c_str(), e.name, system, r.prn, orbitGroupOf(system, r.prn).c_str(),
                                      static_cast<unsigned>(t.week), t.seconds, hours, answered, d[0], d[1], d[2],
                                      error, clockNs, after, before, fromMidnight, ticksToSeconds(keptInterval));
                        out << line;
                    }
                }
            }
        }
        // Row writes are not checked one by one; a failed write leaves the stream in error, and
        // this test reports it.
        if (!out.flush())
            throw std::runtime_error("cannot write " + csv);
    } catch (const std::exception& error) {
        std::cerr << "sarvane-accuracy: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
