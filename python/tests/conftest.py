"""Fixtures of the package's tests: the bundled days converted once per
session into each orbit type, and the C interface loaded with ctypes to
compare with."""
import ctypes
import glob
import os
from pathlib import Path

import numpy as np
import pytest

import sarvane

SOURCE = Path(os.environ.get("SARVANE_SOURCE_DIR", Path(__file__).resolve().parents[2]))
DATA = SOURCE / "tests" / "data"
# The ten bundled days, 2019-04-07 to 2019-04-16 (week 2048 day 0 to week 2049 day 2).
DAYS = sorted(glob.glob(str(DATA / "WUM0MGXFIN_*_01D_15M_ORB.SP3.gz")))
WETTZELL = (4075580.4, 931853.9, 4801568.2)


@pytest.fixture(scope="session")
def orbit_dirs(tmp_path_factory):
    """The directory of the ten days' files of each orbit type 0 to 4."""
    root = tmp_path_factory.mktemp("orbits")
    dirs = {}
    for orbit_type in range(5):
        dirs[orbit_type] = str(root / f"type{orbit_type}")
        sarvane.convert(DAYS, dirs[orbit_type], orbit_type=orbit_type)
    return dirs


class CInterface:
    """The shared library's C interface, one query at a time."""

    def __init__(self, path):
        lib = ctypes.CDLL(path)
        c_int, c_double, c_void_p = ctypes.c_int, ctypes.c_double, ctypes.c_void_p
        doubles = ctypes.POINTER(c_double)
        lib.sarvane_new.restype = c_void_p
        lib.sarvane_new.argtypes = [c_int]
        lib.sarvane_free.argtypes = [c_void_p]
        lib.sarvane_set_orbit_path.argtypes = [c_void_p, ctypes.c_char_p]
        lib.sarvane_xsat3.argtypes = [c_void_p, c_int, c_int, c_double, doubles]
        lib.sarvane_xsat7.argtypes = [c_void_p, c_int, c_int, c_double, doubles]
        lib.sarvane_xecf3.argtypes = [c_void_p, c_int, c_int, c_double, c_double, doubles, doubles, doubles,
                                      doubles]
        ints = ctypes.POINTER(c_int)
        lib.sarvane_xsat3_batch.argtypes = [c_void_p, c_int, ints, ints, doubles, doubles, ints]
        self.lib = lib

    def handle(self, directory, orbit_type):
        h = self.lib.sarvane_new(orbit_type)
        assert h
        self.lib.sarvane_set_orbit_path(h, os.fsencode(directory))
        return h

    def answers(self, query, directory, orbit_type, prn, week, sow, receiver=None, pseudorange=None):
        """status (n,) and the values of each query, one C call each, in order."""
        lib = self.lib
        h = self.handle(directory, orbit_type)
        width = {"position": 3, "state": 7, "geometry": 5}[query]
        status = np.zeros(len(prn), np.int32)
        values = np.full((len(prn), width), np.nan)
        out = (ctypes.c_double * 7)()
        rng, sine = ctypes.c_double(), ctypes.c_double()
        try:
            for i in range(len(prn)):
                args = (h, int(prn[i]), int(week[i]), float(sow[i]))
                if query == "position":
                    status[i] = lib.sarvane_xsat3(*args, out)
                elif query == "state":
                    status[i] = lib.sarvane_xsat7(*args, out)
                else:
                    rx = (ctypes.c_double * 3)(*receiver[i])
                    status[i] = lib.sarvane_xecf3(*args, float(pseudorange[i]), rx, ctypes.byref(rng),
                                                  ctypes.byref(sine), out)
                if status[i] == 1:
                    values[i] = [rng.value, sine.value, *out[:3]] if query == "geometry" else out[:width]
        finally:
            lib.sarvane_free(h)
        return status, values


@pytest.fixture(scope="session")
def c_interface():
    path = os.environ.get("SARVANE_LIBRARY")
    if not path:
        here = Path(sarvane._sarvane.__file__).parent
        found = sorted(here.glob("libsarvane.so*"))
        assert found, "no shared library to compare with: set SARVANE_LIBRARY"
        path = str(found[0])
    return CInterface(path)


def same_bits(a, b):
    """Whether two float64 arrays hold the same bits (NaN included)."""
    a, b = np.asarray(a, np.float64), np.asarray(b, np.float64)
    return a.shape == b.shape and np.array_equal(a.view(np.int64), b.view(np.int64))
