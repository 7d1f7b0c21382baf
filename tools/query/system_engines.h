#ifndef SARVANE_SYSTEM_ENGINES_H
#define SARVANE_SYSTEM_ENGINES_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "orbit_query.h"
#include "refusal_reason.h"
#include "sarvane_c.h"

// The engines of the systems under one orbit directory: a C handle of the
// orbit type on each system's own directory (placeOfSystem), with its
// refusal finder, opened when the system is first asked for. A system
// whose directory is missing is refused as no-directory; one whose place
// cannot serve it (its directory records another system) is refused with
// that message.
class SystemEngines {
public:
    SystemEngines(std::string root, int orbitType);

    struct Engine {
        char system = 'G';
        std::string directory;
        // Why the system cannot be served; empty when the handle serves it.
        // A missing directory's note at a time is noteAt's.
        std::string refusal;
        bool missing = false;   // the system's directory does not exist, or is no directory
        bool convertible = false; // missing, and not there at all: converting makes it
        std::unique_ptr<SarvaneHandle, void (*)(SarvaneHandle*)> handle{nullptr, sarvane_free};
        std::unique_ptr<RefusalFinder> finder;
    };
    Engine& of(char system);

    // The systems present under the orbit directory, in the order of
    // gnssSystems(). Served: GPS where the directory holds it (its own
    // system, whether or not it exists, so that its absence has its
    // reason), each other system whose directory is there. Unserved: each
    // system whose directory is there but refused (it records another
    // system or holds GPS files without a record), and GPS when the
    // directory's own record cannot be read.
    struct Present {
        std::vector<char> served, unserved;
    };
    Present present() const;

    // The note of a query at t that the engine refuses before the library
    // is asked: its refusal, and for a missing directory the command that
    // converts the product of t's day into it.
    std::string noteAt(const Engine& e, const Gps_Time& t) const;

    // The answers to the queries, each from the engine of its satellite's
    // system (one batch call per system and kind), with the reason of each
    // refusal and of each clock withheld where columns.clock asks for it.
    // A satellite of a system other than GPS gets its corrected distance as
    // range, without the reduction that the library applies to numbers 1
    // to 37 (range_reduction.h). The reasons are found after `between`
    // (which may fill in a reason of its own, such as the precise clock's).
    void ask(const std::vector<OrbitQuery>& queries, const QueryColumns& columns,
             std::vector<OrbitAnswer>& answers);
    void explain(const std::vector<OrbitQuery>& queries, const QueryColumns& columns,
                 std::vector<OrbitAnswer>& answers);

private:
    std::string root;
    int orbitType;
    std::map<char, Engine> engines;
};

// Why the satellites of `system` are not answered from a place whose
// refusal (placeOfSystem's) is `placeRefusal`.
std::string unservedSystemRefusal(const std::string& placeRefusal, char system);

// The range of xecf3 and xecf7 for a satellite of `id`'s system: the
// library's, for GPS; for other systems the corrected distance, which the
// library reduces for numbers 1 to 37 as though they were GPS satellites.
double systemRange(const SatelliteId& id, double libraryRange);

#endif
