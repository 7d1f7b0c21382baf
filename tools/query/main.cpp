// sarvane-query: satellite positions, velocities, clocks and receiver
// geometry from EF18 files, through the library's public class.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <optional>

#include "batch_input.h"
#include "orbit_query.h"
#include "query_output.h"
#include "sarvane.h"
#include "tool_error.h"

namespace {

struct Options {
    std::string dir;
    int orbitType = 4;
    std::optional<long> prn;
    std::optional<long> week;
    std::optional<double> sow;
    std::vector<double> receiver;
    std::optional<double> pseudorange;
    std::string batch;
    OutputOptions output;
};

std::vector<OrbitQuery> queriesOf(const Options& o)
{
    std::vector<OrbitQuery> queries;
    if (!o.batch.empty()) {
        if (o.batch == "-") {
            queries = readBatch(std::cin, "standard input");
        } else {
            std::ifstream in(o.batch);
            if (!in)
                throw errorIn(o.batch, "cannot open");
            queries = readBatch(in, o.batch);
        }
    } else {
        OrbitQuery q;
        q.prn = static_cast<int>(*o.prn);
        q.t = Gps_Time{*o.sow, static_cast<std::uint16_t>(*o.week)};
        queries.push_back(q);
    }
    if (!o.receiver.empty())
        for (OrbitQuery& q : queries)
            if (!q.geometry) {
                q.geometry = true;
                std::copy(o.receiver.begin(), o.receiver.end(), q.receiver);
                q.pseudorange = *o.pseudorange;
            }
    return queries;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Answers where GPS satellites are, how fast they move, their clock offsets, and\n"
                 "the geometry seen by a receiver, from the EF18 files of one directory.",
                 "sarvane-query"};
    Options o;
    std::string format = "table";
    app.add_option("--dir", o.dir, "directory of the EF18 files")->required();
    app.add_option("--type", o.orbitType,
                   "orbit type: 0 weekly .eph, 1 weekly .prc, 2 daily .orb, 3 half-day .orb,\n"
                   "4 daily .ore (wide encoding)")
        ->capture_default_str();
    auto* prn = app.add_option("--prn", o.prn, "satellite PRN");
    auto* week = app.add_option("--week", o.week, "GPS week")->check(CLI::Range(0, 65535));
    auto* sow = app.add_option("--sow", o.sow, "seconds of the GPS week");
    app.add_flag("--velocity", o.output.columns.velocity, "also the velocity (m/s)");
    app.add_flag("--clock", o.output.columns.clock, "also the clock offset (s)");
    auto* receiver = app.add_option("--receiver", o.receiver, "receiver position X,Y,Z (m, Earth-fixed)")
                         ->delimiter(',')
                         ->expected(3);
    auto* pseudorange = app.add_option("--pseudorange", o.pseudorange, "measured pseudorange (m)");
    auto* batch = app.add_option("--batch", o.batch,
                                 "CSV queries, one per line: prn,week,sow or prn,week,sow,x,y,z,pseudorange\n"
                                 "('-' for standard input)");
    app.add_option("--format", format, "csv, json or table")
        ->check(CLI::IsMember({"csv", "json", "table"}))
        ->capture_default_str();
    app.add_flag("--hex", o.output.hex, "print numbers as exact hexadecimal floats");
    app.set_version_flag("--version", SARVANE_VERSION);
    app.footer("Exit status: 0 success, 1 failure (or a single query not available), 2 bad usage.");
    receiver->needs(pseudorange);
    pseudorange->needs(receiver);
    batch->excludes(prn)->excludes(week)->excludes(sow);
    try {
        app.parse(argc, argv);
        if (batch->count() == 0 && (!o.prn || !o.week || !o.sow))
            throw CLI::ValidationError("a query needs --prn, --week and --sow, or --batch");
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    o.output.format = format == "csv" ? OutputFormat::csv : format == "json" ? OutputFormat::json : OutputFormat::table;
    o.output.orbitType = o.orbitType; // the note names the files of this type

    try {
        const std::vector<OrbitQuery> queries = queriesOf(o);
        o.output.geometry = !queries.empty() && queries.front().geometry;
        Sarvane orbits(o.orbitType);
        orbits.setOrbitPath(o.dir.c_str());
        ResultWriter writer(std::cout, o.output);
        bool allAvailable = true;
        for (const OrbitQuery& q : queries) {
            const OrbitAnswer a = ask(orbits, q, o.output.columns);
            writer.add(q, a);
            allAvailable = allAvailable && a.available;
        }
        writer.finish();
        if (batch->count() == 0 && !allAvailable) {
            const OrbitQuery& q = queries.front();
            const std::string file = fileForRequest(o.orbitType, q.t);
            std::cerr << "sarvane-query: PRN " << q.prn << " at week " << q.t.week << ", " << q.t.seconds
                      << " s is not available";
            if (!file.empty())
                std::cerr << ": it is answered from " << o.dir << "/" << file
                          << ", which must exist, list the satellite and hold eight epochs on each side"
                             " of the time";
            std::cerr << '\n';
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "sarvane-query: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
