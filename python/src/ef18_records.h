#ifndef SARVANE_PY_EF18_RECORDS_H
#define SARVANE_PY_EF18_RECORDS_H

#include <pybind11/pybind11.h>

#include <string>

namespace py = pybind11;

// The header of an EF18 file as a dict and its samples as a structured
// array, read with the library's readers in the encoding of orbitType, or,
// for orbitType -1, of the family whose extension the name has. Throws
// ValueError for a file that is not a whole EF18 file.
py::tuple readEf18(const std::string& path, int orbitType);

void defineEf18Records(py::module_& m);

#endif
