#ifndef SARVANE_TEST_EF18_SOURCE_FIXTURE_H
#define SARVANE_TEST_EF18_SOURCE_FIXTURE_H

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ef18_file_name.h"
#include "ef18_fixture.h"
#include "eph_ef18_file.h"
#include "file_open.h"
#include "same_time.h"
#include "temp_dir.h"

// An EF18 source looking in a fresh directory, with helpers that write the
// files it will look for.
class Ef18Files {
public:
    static constexpr std::uint16_t W = 1300;

    explicit Ef18Files(int orbitType = 0)
    {
        source.SetOrbitType(orbitType);
        source.setOrbitPath(dir.path().c_str());
    }

    // A file of `epochs` epochs every `interval` seconds from `first`
    // seconds of gpsWeek, rows for prns, in the encoding of the orbit type.
    Ef18Fixture file(std::uint16_t gpsWeek, double first = 0.0, std::uint32_t epochs = 672,
                     double interval = 900.0, std::vector<std::uint8_t> prns = {5, 1, 9}) const
    {
        Ef18Fixture f;
        f.header = makeHeader(gpsWeek, first, interval, epochs, prns);
        f.wide = source.type() == ef18WideOrbitType;
        return f;
    }

    // Writes a file under the name of the key (week, day, hour) of the
    // orbit type.
    void put(const Ef18Fixture& f, int week, int day = 0, int hour = 0) const
    {
        put(f.bytes(), week, day, hour);
    }
    void put(const Ef18Bytes& bytes, int week, int day = 0, int hour = 0) const
    {
        char name[ef18FileNameCapacity];
        writeFile(
            dir.file(formatEf18FileName(name, source.type(), {static_cast<std::uint16_t>(week), day, hour})),
            bytes);
    }

    // The weekly file of its own week.
    void putWeek(const Ef18Fixture& f) const { put(f, f.header.gpsWeek); }

    // Decoded position of row `row` at epoch j of a fixture.
    static double expectedX(const Ef18Fixture& f, unsigned row, std::uint32_t j)
    {
        const TestSample s = f.sample(row, j);
        return f.wide ? s.metres[0] : s.units[0] * 0.05;
    }

    // How many files the next call opens.
    template <class F> std::uint64_t opensDuring(F&& call)
    {
        const std::uint64_t before = fileOpenCount();
        call();
        return fileOpenCount() - before;
    }

    // The gpsWeek of the file in each slot, 0 for a free slot.
    std::vector<int> slotWeeks() const
    {
        std::vector<int> weeks;
        for (int i = 0; i < EphEf18File::slotCount; ++i)
            weeks.push_back(source.slotLoaded(i) ? source.slotAt(i).header.gpsWeek : 0);
        return weeks;
    }

    TempDir dir;
    EphEf18File source{true};
};

class Ef18SourceTest : public ::testing::Test, public Ef18Files {
protected:
    explicit Ef18SourceTest(int orbitType = 0) : Ef18Files(orbitType) {}
};

inline Gps_Time at(double seconds, std::uint16_t week = Ef18Files::W) { return Gps_Time{seconds, week}; }

#endif
