#ifndef SARVANE_PY_RUN_CONVERTER_H
#define SARVANE_PY_RUN_CONVERTER_H

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "convert.h"

// One of the converters in this process, on a request of the package's
// flags: the interpreter lock is released while it reads, waits for the
// directory's lock and writes, so that other threads go on meanwhile.
template <typename Summary>
Summary runConverter(Summary (*convert)(const ConvertRequest&), int orbitType, const std::string& outDir,
                     const std::vector<std::string>& inputs, bool replace, bool force, bool wait)
{
    ConvertRequest request(orbitType, outDir, inputs);
    request.replace = replace;
    request.force = force;
    request.wait = wait;
    pybind11::gil_scoped_release unlocked;
    return convert(request);
}

#endif
