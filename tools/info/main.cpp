// sarvane-info: what a file is; what an EF18 or clock file holds and
// whether the library loads it; a summary of an SP3 or RINEX clock file.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "clock_report.h"
#include "ef18_family.h"
#include "ef18_report.h"
#include "file_kind.h"
#include "orbit_type_help.h"
#include "text_report.h"
#include "tool_version.h"

// The kind found in the content picks the report. SP3 and RINEX clock files go straight to theirs,
// compressed or not; what is left must be an uncompressed file with a path before the library's
// loaders are tried.
int main(int argc, char** argv)
{
    CLI::App app{"Tells what a file is, from its content. For an EF18 file, shows its header,\n"
                 "satellites, epochs and flagged samples and whether the library's loader accepts\n"
                 "it; for a precise clock file (.clk), its system, day, epochs, satellites and\n"
                 "missing samples; for an SP3 or RINEX clock file (plain or compressed, '-' for\n"
                 "standard input), its version, systems, satellites and epochs.",
                 "sarvane-info"};
    std::string path;
    // -1 means that --type was not given; the range check below starts at 0, so a user cannot
    // enter it.
    int orbitType = -1;
    app.add_option("FILE", path, "EF18, precise clock, SP3 or RINEX clock file")->required();
    app.add_option("--type", orbitType,
                   "orbit type to read an EF18 file as; by default the type whose names the\n"
                   "file name follows:\n" + orbitTypeHelp())
        ->check(CLI::Range(0, ef18OrbitTypeCount - 1));
    addVersionFlag(app);
    app.footer("Exit status: 0 when the loader accepts the file (an SP3 or RINEX clock file: when\n"
               "it reads), 1 when it does not, the file cannot be read or no tool reads its kind,\n"
               "2 bad usage.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help, with exit code 0. Its other codes are folded into the 2
        // that the footer promises.
        return app.exit(e) == 0 ? 0 : 2;
    }
    const DetectedKind kind = detectFileKind(path);
    switch (kind.kind) {
    case FileKind::sp3:
        return reportSp3File(std::cout, path, kind);
    case FileKind::rinexClock:
        return reportRinexClockFile(std::cout, path, kind);
    // An EF18 file has no kind of its own here: it arrives as other, and is told by --type or by
    // its name further down.
    case FileKind::clockFile:
    case FileKind::other:
        break;
    default:
        return reportUnreadKind(std::cerr, path, kind);
    }
    // The library loads EF18 and clock files from their path, and never
    // decompresses them.
    if (isStandardInput(path) || kind.compression != Compression::none)
        return reportUnreadKind(std::cerr, path, kind);
    // Checked before the orbit type, so a clock file needs no --type and ignores one given.
    if (kind.kind == FileKind::clockFile)
        return reportClockFile(std::cout, path);
    // A given --type wins over the name. With neither to go by, the file is not opened as EF18 and
    // the exit status is that of bad usage.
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
