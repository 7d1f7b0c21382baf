/*
 * Answers batches of satellite clock queries from one orbit directory and runs the clock converter
 * for Python. A batch goes to the C clock calls with the interpreter lock released and the
 * object's mutex held; afterwards, with the interpreter lock back, the numeric reasons become
 * codes and sentences. The handle and the directory are set once in the constructor and stay the
 * same until destruction. The converter part shares no state with the query class and only turns
 * its summary into a dict.
 */
#include "precise_clocks.h"

#include <limits>
#include <optional>
#include <pybind11/stl.h>
#include <vector>

#include "clock_convert.h"
#include "precise_clock.h"
#include "run_converter.h"
#include "satellite_id.h"
#include "system_record.h"

namespace {

// An int64 of the Python layer as the C calls' int: out of range becomes
// -1, which they refuse.
int narrow(std::int64_t v) { return v >= 0 && v <= std::numeric_limits<int>::max() ? static_cast<int>(v) : -1; }

} // namespace

PreciseClockSource::PreciseClockSource(const std::string& directory)
    : handle(sarvane_clock_new()), dir(directory)
{
    // A null handle is reported as std::bad_alloc, which pybind11 raises as MemoryError. Past this
    // test the handle is never null.
    if (handle == nullptr)
        throw std::bad_alloc();
    // The length is checked before the path is given to the handle. The destructor does not run
    // for an object whose constructor throws, so the handle must be freed here by hand.
    const std::string tooLong = directoryLengthFault(dir);
    if (!tooLong.empty()) {
        sarvane_clock_free(handle);
        throw py::value_error(tooLong);
    }
    // The pointer stays valid as long as the handle: dir is a member that is never changed, and
    // the object cannot be copied.
    sarvane_clock_set_orbit_path(handle, dir.c_str());
}

PreciseClockSource::~PreciseClockSource() { sarvane_clock_free(handle); }

bool PreciseClockSource::usesPrecise(const std::string& clockSource, const std::string& system) const
{
    ClockSourceChoice choice = ClockSourceChoice::automatic;
    if (!parseClockSource(clockSource, choice))
        throw py::value_error("clock_source: auto, precise or sp3 expected");
    // The size test guards system[0]. A string that is not exactly one letter gives false here,
    // whereas clock raises ValueError for it.
    return system.size() == 1 && usesPreciseClock(choice, dir, system[0]);
}

py::tuple PreciseClockSource::clock(const IntArray& prn, const IntArray& week, const DoubleArray& seconds,
                                    const std::string& system)
{
    if (system.size() != 1)
        throw py::value_error("system: one letter expected");
    const char letter = system[0];
    const auto n = static_cast<std::size_t>(seconds.size());
    // The element count of seconds sets n. Equal counts keep the raw pointers below in bounds;
    // with n = 0 both loops are skipped and three empty arrays are returned.
    if (static_cast<std::size_t>(prn.size()) != n || static_cast<std::size_t>(week.size()) != n)
        throw py::value_error("prn, week and seconds: flat arrays of one length expected");
    py::array_t<double> clock(static_cast<py::ssize_t>(n));
    // Declared outside the unlocked block because the sentences are formed from it after the block
    // has ended.
    std::vector<int> reasons(n);
    {
        const std::int64_t* p = prn.data();
        const std::int64_t* w = week.data();
        const double* t = seconds.data();
        double* out = clock.mutable_data();
        // The interpreter lock must be released before the mutex is taken. Destruction runs in
        // reverse, so the mutex is freed before the interpreter lock is awaited. In the other
        // order, a thread finishing its batch would wait for the interpreter lock while another
        // held that lock and waited for the mutex: a deadlock.
        py::gil_scoped_release unlocked;
        std::lock_guard<std::mutex> turn(lock);
        std::vector<char> systems(n, letter);
        std::vector<int> numbers(n), weeks(n), status(n);
        for (std::size_t i = 0; i < n; ++i) {
            numbers[i] = narrow(p[i]);
            weeks[i] = narrow(w[i]);
            // NaN is the value of a refused query, so it is in place before the batch call.
            out[i] = std::numeric_limits<double>::quiet_NaN();
        }
        // The C call counts with an int, so longer input is cut into pieces. For n = 2147483648
        // the first call takes 2147483647 queries and the second takes 1.
        for (std::size_t i = 0; i < n; i += std::numeric_limits<int>::max()) {
            const int count = static_cast<int>(std::min<std::size_t>(n - i, std::numeric_limits<int>::max()));
            sarvane_clock_offset_batch(handle, count, &systems[i], &numbers[i], &weeks[i], t + i, out + i,
                                       &status[i], &reasons[i]);
        }
    }
    py::list codes, notes;
    MissingSampleRuns runs;
    const double* t = seconds.data();
    // Placed at the first refusal only: placing may read the directory, which
    // a call whose every clock is given never needs.
    std::optional<SystemPlace> place;
    // Runs with the interpreter lock held again, since it appends to Python lists. Each pass adds
    // exactly one code and one note, so index i means the same query in all three results.
    for (std::size_t i = 0; i < n; ++i) {
        const int r = reasons[i];
        codes.append(r == sarvaneClockAnswered ? "" : preciseClockCode(r));
        if (r == sarvaneClockAnswered) {
            notes.append(std::string());
            continue;
        }
        if (!place)
            place = placeOfSystem(dir, letter);
        // The number goes through narrow again, so that the sentence speaks of the same value the
        // batch call was given.
        const Gps_Time at{t[i], static_cast<std::uint16_t>(week.data()[i])};
        notes.append(preciseClockWords(r, dir, *place, letter, narrow(prn.data()[i]), at, runs));
    }
    // The explicit "U" type makes string arrays as wide as the longest entry; without it an empty
    // list would become a float array.
    const py::object array = py::module_::import("numpy").attr("array");
    return py::make_tuple(clock, array(codes, "U"), array(notes, "U"));
}

namespace {

// The converter's clock files in this process, as the package's convert.
py::dict convertClocks(const std::vector<std::string>& inputs, const std::string& outDir, bool replace,
                       bool force, bool wait)
{
    // The clock converter does not use the orbit type.
    const ClockConvertSummary s =
        runConverter(&convertRinexClocks, ef18WideOrbitType, outDir, inputs, replace, force, wait);
    // The converter has returned and the interpreter lock is held again, so Python objects may be
    // created from here on.
    py::dict d;
    d["inputs"] = s.inputs;
    d["records"] = s.records;
    d["receiver_records"] = s.receiverRecords;
    d["first_ns"] = s.first * nanosecondsPerTick;
    d["last_ns"] = s.last * nanosecondsPerTick;
    d["interval"] = ticksToSeconds(s.interval);
    py::list intervals; // each day's file on the interval of its inputs
    for (const GpsTicks interval : s.intervals)
        intervals.append(ticksToSeconds(interval));
    d["intervals"] = intervals;
    py::dict satellites;
    // The numbers are copied into a vector so that Python receives a list for each system letter.
    for (const auto& [system, numbers] : s.satellites)
        satellites[py::str(std::string(1, system))] = std::vector<int>(numbers.begin(), numbers.end());
    d["satellites"] = satellites;
    py::list files;
    for (const WrittenClockFile& f : s.files) {
        py::dict file;
        file["path"] = f.path;
        file["system"] = std::string(1, f.system);
        file["action"] = fileActionName(f.action);
        file["satellites"] = f.satellites;
        file["epochs"] = f.epochs;
        file["missing"] = f.missing;
        files.append(file);
    }
    d["files"] = files;
    d["existing_files_read"] = s.existingFilesRead;
    d["shared_samples"] = s.sharedSamples;
    d["resolved_samples"] = s.resolvedSamples;
    d["largest_disagreement"] = s.largestDisagreement;
    d["repeated_records"] = s.repeatedRecords;
    py::dict beyond; // values beyond clockMaxOffset stored as missing, by system letter
    for (const auto& [system, count] : s.beyondBound)
        beyond[py::str(std::string(1, system))] = count;
    d["beyond_bound"] = beyond;
    return d;
}

} // namespace

void definePreciseClocks(py::module_& m)
{
    // These three flags have no defaults here, so the caller has to give each one.
    m.def("convert_clocks", &convertClocks, py::arg("inputs"), py::arg("out_dir"), py::arg("replace"),
          py::arg("force"), py::arg("wait"));
    py::class_<PreciseClockSource>(m, "PreciseClockSource")
        .def(py::init<const std::string&>(), py::arg("directory"))
        .def("uses_precise", &PreciseClockSource::usesPrecise)
        .def("clock", &PreciseClockSource::clock);
    std::vector<std::string> codes = preciseClockCodes();
    m.attr("PRECISE_CLOCK_REASONS") = py::tuple(py::cast(codes));
}
