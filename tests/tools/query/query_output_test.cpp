#include "query_output.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>

namespace {

OrbitQuery query(int prn, double sow)
{
    OrbitQuery q;
    q.prn = prn;
    q.t = Gps_Time{sow, 2048};
    return q;
}

OrbitAnswer answer()
{
    OrbitAnswer a;
    a.available = true;
    a.pos[0] = 1040338.6722;
    a.pos[1] = -21741715.4326;
    a.pos[2] = 0.5;
    a.velocity[0] = 1088.959799;
    a.clock = 1.141311111111e-06;
    return a;
}

std::string write(const OutputOptions& options)
{
    std::ostringstream out;
    ResultWriter writer(out, options);
    writer.add(query(5, 530000.0), answer());
    writer.add(query(8, 430000.0), OrbitAnswer{});
    writer.finish();
    return out.str();
}

} // namespace

TEST(QueryOutput, CsvHasAHeaderAndOneLinePerQuery)
{
    OutputOptions o;
    o.format = OutputFormat::csv;
    o.columns.clock = true;
    o.orbitType = 4;
    EXPECT_EQ(write(o), "prn,week,sow,status,x,y,z,clock,note\n"
                        "5,2048,530000.000,ok,1040338.6722,-21741715.4326,0.5000,1.141311111111e-06,\n"
                        "8,2048,430000.000,unavailable,,,,,from ecf20484.ore\n");
}

TEST(QueryOutput, HexIsExactAndJsonKeepsTypes)
{
    OutputOptions o;
    o.format = OutputFormat::json;
    o.hex = true;
    const std::string text = write(o);
    char x[64];
    std::snprintf(x, sizeof x, "\"x\": \"%a\"", answer().pos[0]);
    EXPECT_NE(text.find(x), std::string::npos) << text;
    EXPECT_NE(text.find("\"z\": \"0x1p-1\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"prn\": 5, \"week\": 2048"), std::string::npos) << text;
    EXPECT_NE(text.find("\"x\": null"), std::string::npos) << text;
    EXPECT_EQ(text.front(), '[');
    EXPECT_EQ(text.substr(text.size() - 3), "\n]\n");
}

TEST(QueryOutput, TableAlignsItsColumns)
{
    OutputOptions o;
    o.geometry = true;
    std::istringstream lines(write(o));
    std::string header, available, unavailable;
    std::getline(lines, header);
    std::getline(lines, available);
    std::getline(lines, unavailable);
    EXPECT_EQ(header.find("status"), available.find("ok"));
    EXPECT_EQ(header.find("status"), unavailable.find("unavailable"));
    // Numbers are right-aligned: the x column ends where its header ends.
    EXPECT_EQ(header.find(" x ") + 2, available.find("1040338.6722") + 12);
}

TEST(QueryOutput, FileOfARequestFollowsTheOrbitType)
{
    struct Case {
        int type;
        Gps_Time t;
        const char* name;
    };
    for (const Case& c : {Case{0, {530000.0, 2048}, "ecf2048.eph"}, Case{1, {-1.0, 2048}, "ecf2047.prc"},
                          Case{2, {604800.0, 2048}, "ecf20490.orb"}, Case{4, {530000.0, 2048}, "ecf20486.ore"},
                          Case{3, {10800.0, 2048}, "ecf20480_00.orb"}, Case{3, {0.0, 2048}, "ecf20476_12.orb"},
                          Case{3, {54000.0, 2048}, "ecf20480_12.orb"}, Case{4, {1e300, 2048}, ""}})
        EXPECT_EQ(fileForRequest(c.type, c.t), c.name) << c.type << " " << c.t.seconds;
}
