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

// Daily wide files laid out as those of writeOrbitDays, with finite but
// absurd coordinates: row 0 alternates between +1.7e308 and -1.7e308 m
// from epoch to epoch, so that a fit through it overflows; the other rows
// follow testOrbit scaled up to a radius of 1e200 m, whose fit is finite
// but whose distances overflow.
void writeAbsurdWideDays(const std::string& dir, std::uint16_t week, int firstDay, int lastDay,
                         const std::vector<std::uint8_t>& prns);

#endif
