/*
 * Looks satellite numbers up in fixed sets to pick a group name; a BeiDou number in neither set,
 * 11 for example, falls through to C MEO.
 */
#include "orbit_group.h"

#include <set>

namespace {

const std::set<int> beidouGeo = {1, 2, 3, 4, 5, 59, 60, 61};
const std::set<int> beidouIgso = {6, 7, 8, 9, 10, 13, 16, 31, 38, 39, 40, 56};
const std::set<int> galileoEccentric = {14, 18};

} // namespace

std::string orbitGroupOf(char system, int number)
{
    if (system == 'C')
        return beidouGeo.count(number) ? "C GEO" : beidouIgso.count(number) ? "C IGSO" : "C MEO";
    if (system == 'E' && galileoEccentric.count(number))
        return "E14/E18";
    return std::string(1, system);
}
