#ifndef SARVANE_PY_GPS_TIMES_H
#define SARVANE_PY_GPS_TIMES_H

#include <pybind11/pybind11.h>

namespace py = pybind11;

// gps_nanoseconds(week, seconds) and the leap seconds, for the Python
// layer's time conversions.
void defineGpsTimes(py::module_& m);

#endif
