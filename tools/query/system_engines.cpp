/*
 * Splits a mixed batch of queries by satellite system, puts each group to a library handle opened
 * on that system's directory, and returns the answers in the caller's order. Engines are built on
 * first use and kept in one map that asking and explaining share; an engine without a handle
 * carries the refusal text instead. `ask` has to run before `explain`, which goes over the same
 * queries and answers and fills in reasons only where none has been given.
 */
#include "system_engines.h"

#include <filesystem>
#include <system_error>

#include "convert_advice.h"
#include "file_kind.h"
#include "range_reduction.h"
#include "system_record.h"
#include "tool_error.h"
#include "week_seconds.h"

namespace {

// The error_code overload makes a failed lookup return false instead of throwing, so a path that
// cannot be examined counts as no directory.
bool isDirectory(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

} // namespace

std::string unservedSystemRefusal(const std::string& placeRefusal, char system)
{
    return placeRefusal + ": " + gnssSystemName(system) + " satellites are not answered from it";
}

double systemRange(const SatelliteId& id, double libraryRange)
{
    return id.system != gpsSystemLetter && reducedRange(id.number) ? libraryRange + rangeReduction
                                                                   : libraryRange;
}

SystemEngines::SystemEngines(std::string root, int orbitType) : root(std::move(root)), orbitType(orbitType) {}

SystemEngines::Present SystemEngines::present() const
{
    Present p;
    for (int i = 0; i < gnssSystemCount; ++i) {
        const char system = gnssSystems()[i].letter;
        const SystemPlace place = placeOfSystem(root, system);
        if (place.refusal.empty()) {
            if (system == gpsSystemLetter || isDirectory(place.directory))
                p.served.push_back(system);
        } else if (place.subdirectory != 0
                       ? isDirectory(place.directory)
                       : system == gpsSystemLetter && !directorySystem(root).fault.empty()) {
            // A refused place with a subdirectory counts only if that directory exists. Without a
            // subdirectory only GPS can get here, and only when the root's record has a fault;
            // other systems then appear in neither list.
            p.unserved.push_back(system);
        }
    }
    return p;
}

std::string SystemEngines::noteAt(const Engine& e, const Gps_Time& t) const
{
    if (!e.convertible)
        return e.refusal;
    return e.refusal + convertAdvice(root, e.system, orbitType, productDaysAt(t));
}

// The outcome of the first call is kept, refusals included, so a directory created later is not
// noticed by this object. References stay valid as systems are added, because std::map does not
// move its elements.
SystemEngines::Engine& SystemEngines::of(char system)
{
    const auto found = engines.find(system);
    if (found != engines.end())
        return found->second;
    Engine& e = engines[system];
    e.system = system;
    const SystemPlace place = placeOfSystem(root, system);
    e.directory = place.directory;
    if (!place.refusal.empty()) {
        e.refusal = unservedSystemRefusal(place.refusal, system);
        return e;
    }
    // This refusal leaves `missing` false, so `ask` reports it as an error and not as unavailable.
    e.refusal = directoryLengthFault(e.directory);
    if (!e.refusal.empty())
        return e;
    // GPS is read from the directory itself, whose own reasons
    // (no-directory among them) the finder gives.
    if (system != gpsSystemLetter && isDirectory(root) && !isDirectory(e.directory)) {
        e.missing = true;
        const std::string wrong = wrongKindText(e.directory, true);
        e.convertible = wrong.empty();
        e.refusal = root + " holds no " + gnssSystemName(system) +
                    " orbits: " + (wrong.empty() ? e.directory + " does not exist" : wrong);
        return e;
    }
    e.handle.reset(sarvane_new(orbitType));
    if (!e.handle)
        throw ToolError("cannot allocate the orbit handle");
    sarvane_set_orbit_path(e.handle.get(), e.directory.c_str());
    e.finder = std::make_unique<RefusalFinder>(root, orbitType, system);
    return e;
}

void SystemEngines::ask(const std::vector<OrbitQuery>& queries, const QueryColumns& columns,
                        std::vector<OrbitAnswer>& answers)
{
    // Earlier contents are discarded, including reasons already filled in.
    answers.assign(queries.size(), OrbitAnswer{});
    std::map<char, std::vector<std::size_t>> bySystem;
    for (std::size_t i = 0; i < queries.size(); ++i)
        bySystem[queries[i].satellite.system].push_back(i);
    std::vector<OrbitQuery> some;
    std::vector<OrbitAnswer> theirs;
    // For satellites G, E, G the index lists are E: [1] and G: [0, 2], so the second answer of the
    // G batch goes back to answers[2].
    for (const auto& [system, index] : bySystem) {
        Engine& e = of(system);
        if (!e.handle) {
            for (std::size_t i : index) {
                OrbitAnswer& a = answers[i];
                a.status = e.missing ? AnswerStatus::unavailable : AnswerStatus::error;
                a.reason = e.missing ? refusalCode(Refusal::noDirectory) : "";
                a.note = noteAt(e, queries[i].t);
            }
            continue;
        }
        some.clear();
        for (std::size_t i : index)
            some.push_back(queries[i]);
        askBatch(e.handle.get(), some, columns, theirs);
        for (std::size_t j = 0; j < index.size(); ++j) {
            OrbitAnswer& a = answers[index[j]];
            a = std::move(theirs[j]);
            if (a.available() && queries[index[j]].geometry)
                a.range = systemRange(queries[index[j]].satellite, a.range);
        }
    }
}

void SystemEngines::explain(const std::vector<OrbitQuery>& queries, const QueryColumns& columns,
                            std::vector<OrbitAnswer>& answers)
{
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const OrbitQuery& q = queries[i];
        OrbitAnswer& a = answers[i];
        // An available answer can still need a reason, when its clock was asked for but withheld.
        const bool withheld = columns.clock && a.available() && a.clockWithheld;
        if ((a.status != AnswerStatus::unavailable && !withheld) || !a.reason.empty() || !a.note.empty())
            continue; // answered, or refused with its reason already
        Engine& e = of(q.satellite.system);
        if (!e.finder)
            continue;
        RefusedQuery r;
        r.prn = q.satellite.number;
        r.t = q.t;
        r.geometry = q.geometry;
        r.pseudorange = q.pseudorange;
        r.needsClock = q.geometry || columns.state();
        const RefusalReason why = e.finder->find(r);
        // Only the reason and note are written, so an answer with a withheld clock keeps its
        // status and values.
        a.reason = why.code();
        a.note = why.words;
    }
}
