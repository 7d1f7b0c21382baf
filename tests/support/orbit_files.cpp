#include "orbit_files.h"

#include <cmath>

#include "ef18_file_name.h"
#include "ef18_fixture.h"
#include "temp_dir.h"
#include "test_orbit.h"

void writeOrbitDays(const std::string& dir, int type, std::uint16_t week, int firstDay, int lastDay,
                    const std::vector<std::uint8_t>& prns, double phase)
{
    for (int d = firstDay; d <= lastDay; ++d) {
        Ef18Fixture f;
        f.header = makeHeader(week, d * 86400.0, 900.0, 96, prns);
        f.wide = type == 4;
        f.sample = [d, phase](unsigned row, std::uint32_t epoch) {
            TestSample s;
            const double t = d * 86400.0 + epoch * 900.0;
            for (int k = 0; k < 3; ++k) {
                s.metres[k] = testOrbit(t, k, phase + row);
                s.units[k] = static_cast<std::int32_t>(std::lround(s.metres[k] / 0.05));
            }
            s.clockOffset = 1000 + static_cast<std::int32_t>(epoch);
            return s;
        };
        char name[ef18FileNameCapacity];
        writeFile(dir + "/" + formatEf18FileName(name, type, week, d, 0), f.bytes());
    }
}
