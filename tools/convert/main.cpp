// sarvane-convert: SP3 precise orbits to EF18 orbit files.
#include <CLI/CLI.hpp>
#include <iostream>

#include "convert.h"
#include "tool_error.h"
#include "tool_version.h"

int main(int argc, char** argv)
{
    CLI::App app{"Converts SP3 precise orbits (versions a to d, plain or gzip-compressed) into the\n"
                 "EF18 files of one orbit type. GPS satellites only; the inputs are merged by epoch.",
        "sarvane-convert"};
    ConvertRequest request;
    app.add_option("--type", request.orbitType,
           "orbit type: 0 weekly .eph, 1 weekly .prc, 2 daily .orb, 3 half-day .orb,\n"
           "4 daily .ore (wide encoding)")
        ->check(CLI::Range(0, 4))
        ->capture_default_str();
    app.add_option("--out", request.outDir, "output directory, created when missing")->required();
    app.add_option("SP3FILE", request.inputs, "SP3 input files")->required();
    addVersionFlag(app);
    app.footer("Exit status: 0 success, 1 failure, 2 bad usage.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }

    try {
        const ConvertSummary summary = convertSp3ToEf18(request);
        printSummary(std::cout, summary);
    } catch (const ToolError& e) {
        std::cerr << "sarvane-convert: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "sarvane-convert: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
