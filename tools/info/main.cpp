// sarvane-info: what an EF18 file holds and whether the library loads it.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "clock_report.h"
#include "ef18_family.h"
#include "ef18_report.h"
#include "orbit_type_help.h"
#include "tool_version.h"

int main(int argc, char** argv)
{
    CLI::App app{"Shows the header, satellites, epochs and flagged samples of an EF18 file, and\n"
                 "whether the library's loader accepts it; for a precise clock file (.clk), its\n"
                 "system, day, epochs, satellites and missing samples.",
                 "sarvane-info"};
    std::string path;
    int orbitType = -1;
    app.add_option("FILE", path, "EF18 file or precise clock file")->required();
    app.add_option("--type", orbitType,
                   "orbit type to read the file as; by default the type whose names the file\n"
                   "name follows:\n" + orbitTypeHelp())
        ->check(CLI::Range(0, ef18OrbitTypeCount - 1));
    addVersionFlag(app);
    app.footer("Exit status: 0 when the loader accepts the file, 1 when it does not or the\n"
               "file cannot be read, 2 bad usage.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (orbitType < 0 && looksLikeClockFile(path))
        return reportClockFile(std::cout, path);
    if (orbitType < 0) {
        orbitType = ef18OrbitTypeOfName(std::filesystem::path(path).filename().string());
        if (orbitType < 0) {
            std::cerr << "sarvane-info: " << path
                      << ": the name follows no orbit type's pattern; give --type\n";
            return 2;
        }
    }
    return reportEf18File(std::cout, path, orbitType);
}
