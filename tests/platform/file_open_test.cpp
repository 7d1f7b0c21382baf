/*
 * Checks that openForReading accepts backslashes as separators on any platform and that the open
 * counter also grows when an open fails, hence two counts for one opened file.
 */
#include "file_open.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

TEST(FileOpen, BackslashesAreSeparatorsAndOpensAreCounted)
{
    TempDir dir;
    writeFile(dir.file("orbits/ecf0005.eph"), {1, 2, 3});
    const std::string path = dir.path() + "\\orbits\\ecf0005.eph";

    const std::uint64_t before = fileOpenCount();
    std::FILE* f = openForReading(path.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 1);
    std::fclose(f);
    EXPECT_EQ(openForReading(dir.file("missing").c_str()), nullptr);
    EXPECT_EQ(fileOpenCount(), before + 2);
}
