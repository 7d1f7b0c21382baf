// sarvane-info tells what a file is from its content, by path or on
// standard input, and reads the kinds it can.
#include <gtest/gtest.h>
#include <string>

#include "clock_convert.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

const std::string tool = SARVANE_INFO_EXE;

// The satellites of the CODE products of 2021-04-28, as both list them.
const std::string codeSatellites =
    "systems:      5: C E G J R\n"
    "satellites:   C (BeiDou) 37: C06 C07 C08 C09 C10 C11 C12 C13 C14 C16 C19 C20 C21 C22 C23 C24 C25 C26 C27 "
    "C28 C29 C30 C32 C33 C34 C35 C36 C37 C38 C39 C40 C41 C42 C43 C44 C45 C46\n"
    "satellites:   E (Galileo) 24: E01 E02 E03 E04 E05 E07 E08 E09 E11 E12 E13 E14 E15 E18 E19 E21 E24 E25 E26 "
    "E27 E30 E31 E33 E36\n"
    "satellites:   G (GPS) 31: G01 G02 G03 G04 G05 G06 G07 G08 G09 G10 G12 G13 G14 G15 G16 G17 G18 G19 G20 G21 "
    "G22 G23 G24 G25 G26 G27 G28 G29 G30 G31 G32\n"
    "satellites:   J (QZSS) 3: J01 J02 J03\n"
    "satellites:   R (GLONASS) 21: R01 R02 R03 R04 R05 R07 R08 R09 R11 R12 R13 R14 R15 R16 R17 R18 R19 R20 R21 "
    "R22 R24\n";

struct KindCase {
    const char* name;
    // The tool's arguments, or a command whose output a pipe feeds it ("... |");
    // {data} is tests/data/, {dir} a directory with a converted clock file.
    std::string command;
    int exitCode;
    std::string out, err;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

std::string filled(std::string text, const std::string& data, const std::string& dir)
{
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{data}", data}, {"{dir}", dir}})
        for (std::size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    return text;
}

class InfoKinds : public ::testing::TestWithParam<KindCase> {};

} // namespace

TEST_P(InfoKinds, NamesTheKindAndReadsWhatItCan)
{
    TempDir dir;
    // A clock file of this library, converted from the CODE clocks.
    convertRinexClocks(
        ConvertRequest(4, dir.path(), {testDataPath("COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz")}));
    const std::string data = testDataPath("");
    const KindCase& c = GetParam();
    const std::string command = filled(c.command, data, dir.path());
    // A command that ends in a pipe feeds the tool's standard input.
    const bool piped = command.back() == '|';
    const CommandResult r = runCommand(piped ? command + " " + tool + " -" : tool + " " + command);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, filled(c.out, data, dir.path()));
    EXPECT_EQ(r.err, filled(c.err, data, dir.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, InfoKinds,
    ::testing::Values(
        // An orbit type given does not make SP3 text an EF18 header.
        KindCase{"Sp3WithAnOrbitTypeGiven", "--type 4 {data}COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz", 0,
                 "file:         {data}COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz\n"
                 "kind:         SP3, gzip compressed\n"
                 "version:      d\n"
                 "agency:       AIUB\n" +
                     codeSatellites +
                     "epochs:       73 of 300 s\n"
                     "first epoch:  2021-04-28 18:00:00\n"
                     "last epoch:   2021-04-29 00:00:00\n"
                     "tool:         sarvane-convert writes its orbits as EF18 files\n",
                 ""},
        KindCase{"RinexClockOnStandardInput", "bzip2 -c <{data}COD_rinex200_flagged.clk |", 0,
                 "file:         standard input\n"
                 "kind:         RINEX clock, bzip2 compressed\n"
                 "version:      2.00\n"
                 "agency:       COD\n"
                 "systems:      1: G\n"
                 "satellites:   G (GPS) 5: G01 G02 G03 G04 G05\n"
                 "records:      25 satellite, 0 receiver, 0 other; 2 with text after their values\n"
                 "epochs:       5 of 30 s\n"
                 "first epoch:  2021-04-28 19:30:00\n"
                 "last epoch:   2021-04-28 19:32:00\n"
                 "tool:         sarvane-convert writes its satellite clocks as daily clock files\n",
                 ""},
        KindCase{"RinexClock304", "{data}COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz", 0,
                 "file:         {data}COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz\n"
                 "kind:         RINEX clock, gzip compressed\n"
                 "version:      3.04\n"
                 "agency:       COM\n" +
                     codeSatellites +
                     "records:      14036 satellite, 1863 receiver, 0 other\n"
                     "epochs:       121 of 30 s\n"
                     "first epoch:  2021-04-28 19:30:00\n"
                     "last epoch:   2021-04-28 20:30:00\n"
                     "tool:         sarvane-convert writes its satellite clocks as daily clock files\n",
                 ""},
        KindCase{"Sp3TheReaderRefuses", "{data}igs19362.sp3.gz", 1,
                 "file:         {data}igs19362.sp3.gz\n"
                 "kind:         SP3, gzip compressed\n"
                 "fault:        {data}igs19362.sp3.gz:2: the header announces 2 epochs, the body holds 96\n",
                 ""},
        KindCase{
            "Antex",
            "printf '%-60s%s\\n' '     1.4            M' 'ANTEX VERSION / SYST' >{dir}/igs05.atx; "
            "cat {dir}/igs05.atx |",
            1, "",
            "sarvane-info: standard input: an ANTEX file, which no tool of this package reads (sarvane-info "
            "shows EF18 orbit and clock files, sarvane-convert converts SP3 and RINEX clock files)\n"},
        KindCase{"ClockFileOnStandardInput", "cat {dir}/ecf21553.clk |", 1, "",
                 "sarvane-info: standard input holds a clock file of this library: give the path of an EF18 or "
                 "clock file, which the library loads from its file\n"},
        KindCase{
            "NothingOnStandardInput", "true |", 1, "",
            "sarvane-info: standard input holds no file of a known kind: give the path of an EF18 or clock "
            "file, which the library loads from its file\n"}),
    [](const auto& info) { return std::string(info.param.name); });
