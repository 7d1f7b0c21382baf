#ifndef SARVANE_TEST_ORBIT_FILES_H
#define SARVANE_TEST_ORBIT_FILES_H

#include <cstdint>
#include <string>
#include <vector>

// Daily EF18 files of orbit type `type` (2: compact ".orb", 4: wide ".ore")
// for days firstDay to lastDay of `week`, every 900 s from the start of each
// day for 96 epochs, in dir. Row r (PRN prns[r]) follows testOrbit with
// phase phase + r; its clock at epoch j of a day is 1000 + j units of
// 1e-10 s.
void writeOrbitDays(const std::string& dir, int type, std::uint16_t week, int firstDay, int lastDay,
                    const std::vector<std::uint8_t>& prns, double phase = 0.0);

#endif
