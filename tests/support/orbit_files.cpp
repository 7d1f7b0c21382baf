/*
 * Builds synthetic EF18 files for tests, one file a day. Both public writers go through the same
 * day loop and differ in the sampler they pass it, which returns position and clock for a day, a
 * row and an epoch. The samplers turn day and epoch into seconds of the week, so testOrbit runs on
 * without a break from one file to the next.
 */
#include "orbit_files.h"

#include <cmath>
#include <functional>

#include "ef18_file_name.h"
#include "ef18_fixture.h"
#include "temp_dir.h"
#include "test_orbit.h"

namespace {

// Daily files of 96 epochs every 900 s, sample(day, row, epoch) each.
void writeDays(const std::string& dir, int type, std::uint16_t week, int firstDay, int lastDay,
               const std::vector<std::uint8_t>& prns,
               const std::function<TestSample(int day, unsigned row, std::uint32_t epoch)>& sample)
{
    for (int d = firstDay; d <= lastDay; ++d) {
        Ef18Fixture f;
        f.header = makeHeader(week, d * 86400.0, 900.0, 96, prns);
        f.wide = type == 4;
        // d is copied, while the caller's sampler is only referenced; both outlive f, which ends
        // with this turn of the loop.
        f.sample = [d, &sample](unsigned row, std::uint32_t epoch) { return sample(d, row, epoch); };
        char name[ef18FileNameCapacity];
        writeFile(dir + "/" + formatEf18FileName(name, type, {week, d, 0}), f.bytes());
    }
}

} // namespace

void writeOrbitDays(const std::string& dir, int type, std::uint16_t week, int firstDay, int lastDay,
                    const std::vector<std::uint8_t>& prns, double phase)
{
    writeDays(dir, type, week, firstDay, lastDay, prns, [phase](int d, unsigned row, std::uint32_t epoch) {
        TestSample s;
        const double t = d * 86400.0 + epoch * 900.0;
        for (int k = 0; k < 3; ++k) {
            s.metres[k] = testOrbit(t, k, phase + row);
            // Compact units are 0.05 m: 26560000 m becomes 531200000, which fits 32 bits.
            s.units[k] = static_cast<std::int32_t>(std::lround(s.metres[k] / 0.05));
        }
        s.clockOffset = 1000 + static_cast<std::int32_t>(epoch);
        return s;
    });
}

void writeAbsurdWideDays(const std::string& dir, std::uint16_t week, int firstDay, int lastDay,
                         const std::vector<std::uint8_t>& prns)
{
    writeDays(dir, 4, week, firstDay, lastDay, prns, [](int d, unsigned row, std::uint32_t epoch) {
        TestSample s;
        const double t = d * 86400.0 + epoch * 900.0;
        // units is not set here, since even 1e200 m is far beyond a 32-bit count of 0.05 m.
        for (int k = 0; k < 3; ++k)
            s.metres[k] =
                row == 0 ? (epoch % 2 == 0 ? 1.7e308 : -1.7e308) : testOrbit(t, k, row) * (1e200 / 26560000.0);
        s.clockOffset = 1000 + static_cast<std::int32_t>(epoch);
        return s;
    });
}
