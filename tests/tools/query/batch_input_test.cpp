#include "batch_input.h"

#include <gtest/gtest.h>
#include <sstream>

#include "tool_error.h"

namespace {

struct BadBatch {
    const char* text;
    const char* message;
};

void PrintTo(const BadBatch& c, std::ostream* os) { *os << c.message; }

class BatchErrors : public ::testing::TestWithParam<BadBatch> {};

} // namespace

TEST(Batch, ReadsBothFormsAndSkipsCommentsAndHeader)
{
    std::istringstream in("prn,week,sow\n# a comment\n\n5,2048,530000.5\n 12 , 2049 , -1 \r\n");
    const auto queries = readBatch(in, "q.csv");
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[0].prn, 5);
    EXPECT_EQ(queries[0].t.week, 2048);
    EXPECT_EQ(queries[0].t.seconds, 530000.5);
    EXPECT_FALSE(queries[0].geometry);
    EXPECT_EQ(queries[1].t.seconds, -1.0);

    std::istringstream geometry("5,2048,530000,4075580.4,931853.9,4801568.2,2.2e7\n");
    const auto g = readBatch(geometry, "g.csv");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_TRUE(g[0].geometry);
    EXPECT_EQ(g[0].receiver[2], 4801568.2);
    EXPECT_EQ(g[0].pseudorange, 2.2e7);
}

TEST_P(BatchErrors, NameTheLineAndTheFault)
{
    std::istringstream in(GetParam().text);
    try {
        readBatch(in, "q.csv");
        FAIL() << "accepted";
    } catch (const ToolError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchErrors,
    ::testing::Values(
        BadBatch{"5,2048\n", "q.csv:1: expected 3 fields (prn,week,sow) or 7 (prn,week,sow,x,y,z,pseudorange), found 2"},
        BadBatch{"5,2048,1\nx,2048,1\n", "q.csv:2: bad PRN 'x'"},
        BadBatch{"5,70000,1\n", "q.csv:1: bad GPS week '70000' (0 to 65535)"},
        BadBatch{"5,-1,1\n", "q.csv:1: bad GPS week '-1' (0 to 65535)"},
        BadBatch{"5,2048,12s\n", "q.csv:1: bad seconds of week '12s'"},
        BadBatch{"5,2048,,\n", "q.csv:1: expected 3 fields (prn,week,sow) or 7 (prn,week,sow,x,y,z,pseudorange), found 4"},
        BadBatch{"5,2048,1,1,2,z,3\n", "q.csv:1: bad receiver coordinate 'z'"},
        BadBatch{"5,2048,1,1,2,3,\n", "q.csv:1: bad pseudorange ''"},
        BadBatch{"5,2048,1\n5,2048,1,1,2,3,4\n", "q.csv:2: all lines must have the same number of fields"},
        BadBatch{"99999999999999999999,2048,1\n", "q.csv:1: bad PRN '99999999999999999999'"}));
