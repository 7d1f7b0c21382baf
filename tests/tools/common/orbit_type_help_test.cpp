// Each tool's --help lists every orbit type as the family table names it,
// one type a line.
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include "ef18_family.h"
#include "tool_test_support.h"

namespace {

// The name labels the test and its failures; exe is the command that is run.
struct Tool {
    const char* name;
    const char* exe;
};

void PrintTo(const Tool& tool, std::ostream* out) { *out << tool.name; }

class ToolHelp : public ::testing::TestWithParam<Tool> {};

// Runs the built program itself, so the text compared is what a user sees on standard output.
TEST_P(ToolHelp, ListsEveryOrbitFamily)
{
    const CommandResult help = runCommand(std::string(GetParam().exe) + " --help");
    // Stops here if the tool fails, since every family would then be reported as not listed.
    ASSERT_EQ(help.exitCode, 0);
    for (const Ef18Family& family : ef18Families) {
        // The blank before the number keeps type 1 from being found in a line for type 11, and the
        // newline requires the description to end its line.
        const std::string line = " " + std::to_string(family.orbitType) + ' ' + family.description + '\n';
        EXPECT_NE(help.out.find(line), std::string::npos) << line << help.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolHelp,
                         ::testing::Values(Tool{"query", SARVANE_QUERY_EXE}, Tool{"convert", SARVANE_CONVERT_EXE},
                                           Tool{"info", SARVANE_INFO_EXE}),
                         [](const ::testing::TestParamInfo<Tool>& info) { return std::string(info.param.name); });

} // namespace
