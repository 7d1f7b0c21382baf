// sarvane-convert: SP3 precise orbits to EF18 orbit files.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <csignal>
#include <iostream>
#include <unistd.h>

#include "clock_convert.h"
#include "convert.h"
#include "decompress.h"
#include "ef18_family.h"
#include "orbit_type_help.h"
#include "output_files.h"
#include "systems_option.h"
#include "tool_version.h"

namespace {

// SIGINT and SIGTERM remove this run's temporary files, then end the
// process with the shell's status for the signal (128 + its number).
extern "C" void onSignal(int signal)
{
    // The removal comes first because _exit ends the process at once, running no destructors or
    // atexit handlers that could still clean up. _exit is used rather than exit because it may be
    // called from a signal handler. SIGINT (2) thus gives 130 and SIGTERM (15) gives 143.
    removeTemporariesOnSignal();
    _exit(128 + signal);
}

void handleSignals()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Both signals stay blocked while the handler runs for either, so a second Ctrl-C or a SIGTERM
    // arriving meanwhile cannot interrupt the removal halfway.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// What the command line gives, as CLI11 fills it.
struct Options {
    // The parser fills this directly except for `systems`, `wait` and `onWait`, which requestOf
    // sets from the fields below and its own callback.
    ConvertRequest request;
    std::vector<std::string> systems; // letters, as given
    bool noWait = false;
};

void declareOptions(CLI::App& app, Options& o)
{
    // CLI11 keeps references to the fields of `o` and writes them during parsing, so `o` must
    // outlive app.parse. The range check includes both ends, hence the count less one.
    app.add_option("--type", o.request.orbitType,
                   "orbit type:\n" + orbitTypeHelp())
        ->check(CLI::Range(0, ef18OrbitTypeCount - 1))
        ->capture_default_str();
    app.add_option("--out", o.request.outDir, "output directory, created when missing")->required();
    addSystemsOption(app, o.systems,
                     "the systems to write, by letter (G,E): G GPS, R GLONASS, E Galileo, C BeiDou,\n"
                     "J QZSS, I NavIC, S SBAS, L LEO; default every system the inputs hold");
    app.add_flag("--replace", o.request.replace,
                 "write each file from the inputs alone, replacing the file that is there");
    app.add_flag("--force", o.request.force,
                 "where sources tie with different values, or differ by more than 1 m or 1 us,\n"
                 "take the later one (the inputs over the files there, later inputs over earlier)");
    app.add_flag("--no-wait", o.noWait, "fail at once when another converter writes into the directory");
    app.add_option("SP3FILE", o.request.inputs,
                   "SP3 input files, and RINEX clock files (2.x, 3.0x) for the precise clocks,\n"
                   "each told from its content; '-' reads one of them from standard input")
        ->required();
    addVersionFlag(app);
    app.footer("Exit status: 0 success, 1 failure, 2 bad usage. Interrupted: 130 (SIGINT), 143 (SIGTERM).");
}

// The request of the parsed options: each system letter once, waits told
// on the standard error.
ConvertRequest requestOf(const Options& o)
{
    ConvertRequest request = o.request;
    request.wait = !o.noWait;
    // Letters G, E, G become "GE", in the order first given. With no letters the string stays
    // empty, which asks for every system the inputs hold.
    for (const std::string& letter : o.systems)
        if (request.systems.find(letter[0]) == std::string::npos)
            request.systems += letter[0];
    // Waiting messages go to the standard error so that the standard output carries only the
    // summaries.
    request.onWait = [](const std::string& message) { std::cerr << "sarvane-convert: " << message << '\n'; };
    return request;
}

void printRun(const ConvertRunSummary& run)
{
    // Either part may be absent, depending on what the run converted, so each is tested before it
    // is dereferenced.
    if (run.orbits)
        printSummary(std::cout, *run.orbits);
    if (run.clocks)
        printClockSummary(std::cout, *run.clocks);
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Converts SP3 precise orbits (versions a to d; plain, gzip, compress, bzip2, xz or zstd)\n"
                 "into the EF18 files of one orbit type, merged with the files already in the output\n"
                 "directory, GPS into the output directory and each other system into the directory\n"
                 "of its letter below it (E, R, C, J, ...); the inputs are merged by epoch. RINEX clock\n"
                 "files (2.x, 3.0x; compressed as the SP3 inputs) among the inputs are written as daily\n"
                 "clock files of each system beside the orbits (DIR for GPS, DIR/E, ... for others).",
                 "sarvane-convert"};
    Options options;
    declareOptions(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests also arrive as a ParseError; app.exit prints their text and
        // returns 0. Its various nonzero codes for real errors all become 2.
        return app.exit(e) == 0 ? 0 : 2;
    }
    // Standard input is read once.
    if (std::count(options.request.inputs.begin(), options.request.inputs.end(),
                   std::string(standardInputPath)) > 1) {
        std::cerr << "sarvane-convert: '-' (standard input) may be given once\n";
        return 2;
    }
    const ConvertRequest request = requestOf(options);
    // Installed before the conversion starts, so that an interruption finds the handler in place
    // whenever there are temporary files to remove.
    handleSignals();
    try {
        // The summary is printed only after convertInputs has returned; when it throws, only the
        // error message appears and the status is 1.
        printRun(convertInputs(request));
    } catch (const std::exception& e) { // a ToolError, or the library's (no memory, ...)
        std::cerr << "sarvane-convert: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
