// _sarvane: the compiled half of the Python package. The Python layer
// (sarvane/__init__.py) checks and broadcasts the arguments and shapes the
// results; this module runs the loops.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <string>

#include "batch_input.h"
#include "batches.h"
#include "convert.h"
#include "ef18_records.h"
#include "gps_times.h"
#include "precise_clocks.h"
#include "query_rules.h"
#include "run_converter.h"
#include "satellite_id.h"
#include "tool_error.h"
#include "week_seconds.h"

namespace {

// Copies the converter's plain result into Python objects key by key. Each call here creates or
// changes Python objects, so the caller must hold the interpreter lock. The keys form the
// interface to the Python layer, so renaming one here breaks its readers there.
py::dict summaryDict(const ConvertSummary& s)
{
    py::dict d;
    d["orbit_type"] = s.orbitType;
    d["out_dir"] = s.outDir;
    d["inputs"] = s.inputs;
    py::list files;
    // One dict for each written file, in the order of the summary. The action travels as the text
    // from fileActionName, not as the enum's number, so reordering the enum does not change what
    // Python sees.
    for (const WrittenFile& f : s.files) {
        py::dict file;
        file["system"] = std::string(1, f.system);
        file["name"] = f.name;
        file["action"] = fileActionName(f.action);
        file["satellites"] = f.satellites;
        file["epochs"] = f.epochs;
        file["input_epochs"] = f.inputEpochs;
        file["existing_epochs"] = f.existingEpochs;
        file["position_flags"] = f.posFlags;
        file["clock_flags"] = f.clockFlags;
        files.append(file);
    }
    d["files"] = files;
    d["prns"] = s.prns;
    py::list systems;
    for (const SystemSummary& system : s.systems) {
        py::dict one;
        one["system"] = std::string(1, system.system);
        one["directory"] = system.directory;
        py::list satellites;
        // The numbers alone are ambiguous between systems, so each is joined with its system's
        // letter and handed over as the id text.
        for (const int n : system.numbers)
            satellites.append(SatelliteId{system.system, n}.text());
        one["satellites"] = satellites;
        one["supplied_epochs"] = system.suppliedEpochs;
        one["files"] = system.files;
        systems.append(one);
    }
    d["systems"] = systems;
    d["epochs"] = s.epochs;
    d["supplied_epochs"] = s.suppliedEpochs;
    // Nanoseconds since the GPS epoch, for datetime64.
    d["first_ns"] = s.first * nanosecondsPerTick;
    d["last_ns"] = s.last * nanosecondsPerTick;
    d["interval"] = ticksToSeconds(s.interval);
    py::list intervals; // each interval's inputs are converted on their own grid
    for (const ConvertSummary::InputGrid& g : s.grids)
        intervals.append(ticksToSeconds(g.interval));
    d["intervals"] = intervals;
    py::dict skipped;
    // Counts keyed by system letter. The char is first made a one-character string because the
    // dict needs a Python string as its key.
    for (const auto& [system, count] : s.skippedSatellites)
        skipped[py::str(std::string(1, system))] = count;
    d["skipped_satellites"] = skipped;
    d["skipped_records"] = s.skippedRecords;
    d["shared_epochs"] = s.sharedEpochs;
    d["shared_samples"] = s.sharedSamples;
    d["resolved_samples"] = s.resolvedSamples;
    d["resolved_positions"] = s.resolvedPositions;
    d["resolved_clocks"] = s.resolvedClocks;
    d["wider_overlap_samples"] = s.widerOverlapSamples;
    d["largest_position_disagreement"] = s.largestPositionDisagreement;
    d["largest_clock_disagreement"] = s.largestClockDisagreement;
    d["existing_files_read"] = s.existingFilesRead;
    d["neighbours_not_merged"] = s.neighboursNotMerged;
    py::dict velocities;
    for (const auto& [path, count] : s.velocityRecords)
        velocities[py::str(path)] = count;
    d["velocity_records"] = velocities;
    d["stale_temporaries_removed"] = s.staleTemporariesRemoved;
    d["waited_for_lock"] = s.waitedForLock;
    return d;
}

// The converter in this process: its lock and merge rules, without the
// command-line tool's signal handlers, messages or exit codes.
py::dict convert(const std::vector<std::string>& inputs, const std::string& outDir, int orbitType, bool replace,
                 bool force, bool wait)
{
    // runConverter releases the interpreter lock only within its own scope. By the time
    // summaryDict gets the result the lock is held again, as building the dict requires.
    return summaryDict(runConverter(&convertSp3ToEf18, orbitType, outDir, inputs, replace, force, wait));
}

} // namespace

// The name must equal the extension's file name and the import name, because Python looks for the
// matching init function when it loads the file. The body runs once, at import, so the attributes
// set below are fixed values read at that moment.
PYBIND11_MODULE(_sarvane, m)
{
    m.doc() = "Compiled part of the sarvane package; use the package, not this module.";

    // Only the constructor names its arguments. The methods are bound without py::arg, so Python
    // has to pass their arguments by position and in the C++ order.
    py::class_<OrbitSource>(m, "OrbitSource")
        .def(py::init<const std::string&, int, const std::string&>(), py::arg("root"), py::arg("orbit_type"),
             py::arg("system"))
        .def_property_readonly("directory", &OrbitSource::directory)
        .def_property_readonly("orbit_type", &OrbitSource::orbitType)
        .def("position", &OrbitSource::position)
        .def("state", &OrbitSource::state)
        .def("geometry", &OrbitSource::geometry)
        .def("reasons", &OrbitSource::reasons);

    m.def("check_queries", &checkQueryArrays);

    m.def("azimuth_elevation", [](const DoubleArray& receiver, const DoubleArray& satellite) {
        // The dimension counts are tested first: the || stops there for a flat array, so shape(1)
        // is not asked of an array that has no second axis.
        if (receiver.ndim() != 2 || satellite.ndim() != 2 || receiver.shape(0) != satellite.shape(0) ||
            receiver.shape(1) != 3 || satellite.shape(1) != 3)
            throw py::value_error("receiver and satellite: (n, 3) arrays of one length expected");
        const py::ssize_t n = receiver.shape(0);
        py::array_t<double> azimuth(n), elevation(n);
        // Row i is read as elements 3i to 3i + 2, which needs the input arrays packed in row
        // order. The pointers are taken while the interpreter lock is still held, so the loop
        // touches raw memory only.
        const double* r = receiver.data();
        const double* s = satellite.data();
        double* az = azimuth.mutable_data();
        double* el = elevation.mutable_data();
        {
            // The inner braces end the release before make_tuple, which creates a Python object
            // and needs the lock back.
            py::gil_scoped_release unlocked;
            for (py::ssize_t i = 0; i < n; ++i) {
                // A satellite row whose x is NaN has no position, and the NaN is passed on to both
                // angles instead of being computed with. The other rows are unaffected: with row 1
                // missing out of three, az[0] and az[2] are still computed.
                if (std::isnan(s[3 * i]))
                    az[i] = el[i] = s[3 * i];
                else
                    azimuthElevation(r + 3 * i, s + 3 * i, az[i], el[i]);
            }
        }
        return py::make_tuple(azimuth, elevation);
    });

    m.def("receiver_from_geodetic",
          [](const DoubleArray& latitude, const DoubleArray& longitude, const DoubleArray& height) {
              const py::ssize_t n = latitude.size();
              // Equal sizes keep data()[i] in bounds for all three inputs. Empty arrays pass and
              // give a result of shape (0, 3).
              if (latitude.ndim() != 1 || longitude.size() != n || height.size() != n)
                  throw py::value_error("latitude, longitude and height: flat arrays of one length expected");
              // Point i fills three neighbouring elements of the output, so point 2 writes
              // elements 6, 7 and 8, which is row 2.
              py::array_t<double> xyz({n, py::ssize_t{3}});
              double* out = xyz.mutable_data();
              for (py::ssize_t i = 0; i < n; ++i)
                  receiverFromGeodetic(latitude.data()[i], longitude.data()[i], height.data()[i], out + 3 * i);
              return xyz;
          });

    // (system letters, numbers) of satellite ids; ValueError naming the
    // first that is not one.
    m.def("satellite_ids", [](const std::vector<std::string>& ids) {
        py::array_t<std::int64_t> numbers(static_cast<py::ssize_t>(ids.size()));
        // Sized up front so that letter i belongs to id i; the filler letter is overwritten for
        // each id that parses. G05 and E11 give the string GE and the numbers 5 and 11.
        std::string letters(ids.size(), gpsSystemLetter);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::optional<SatelliteId> id = parseSatelliteId(ids[i]);
            // The first bad id ends the call, so no partial result reaches Python. The index in
            // the message counts from 0, as Python does.
            if (!id)
                throw py::value_error("prn at index " + std::to_string(i) +
                                      ": not a satellite id (such as G05, E11, or a PRN): " + quotedExcerpt(ids[i]));
            letters[i] = id->system;
            numbers.mutable_data()[i] = id->number;
        }
        return py::make_tuple(letters, numbers);
    });
    // The systems as SP3 names them: (letter, name) in the table's order.
    py::list systems;
    for (int i = 0; i < gnssSystemCount; ++i)
        systems.append(py::make_tuple(std::string(1, gnssSystems()[i].letter), gnssSystems()[i].name));
    m.attr("SYSTEMS") = systems;

    m.attr("__version__") = sarvane_version();
    m.attr("MAX_THREADS") = SARVANE_MAX_THREADS;
    m.attr("MAX_GPS_WEEK") = maxGpsWeek;
    // The cast yields a Python list of strings; the tuple made from it cannot be changed by users
    // of the module.
    m.attr("REASONS") = py::tuple(py::cast(reasonCodes()));

    // pybind11 applies this translation to a ToolError leaving any bound function, so one thrown
    // through convert_clocks arrives as ConvertError too. As a subclass of RuntimeError it is also
    // caught by handlers of that type.
    py::register_exception<ToolError>(m, "ConvertError", PyExc_RuntimeError);
    m.def("convert", &convert, py::arg("inputs"), py::arg("out_dir"), py::arg("orbit_type"), py::arg("replace"),
          py::arg("force"), py::arg("wait"));

    // Each helper adds its own names to this same module object, so a name used twice would clash
    // or overload here.
    defineEf18Records(m);
    defineGpsTimes(m);
    definePreciseClocks(m);
}
