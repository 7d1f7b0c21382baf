"""The C interface from Python: loads the built shared library with ctypes,
as a Python host would, and asks it a few questions on EF18 files written by
the C test program.

    ctypes_smoke.py LIBRARY FIXTURE_WRITER
"""
import ctypes
import math
import subprocess
import sys
import tempfile

c_int, c_double, c_void_p = ctypes.c_int, ctypes.c_double, ctypes.c_void_p
IntArray = ctypes.POINTER(c_int)
DoubleArray = ctypes.POINTER(c_double)


def load(path):
    lib = ctypes.CDLL(path)
    lib.sarvane_new.restype = c_void_p
    lib.sarvane_new.argtypes = [c_int]
    lib.sarvane_free.restype = None
    lib.sarvane_free.argtypes = [c_void_p]
    lib.sarvane_set_orbit_path.argtypes = [c_void_p, ctypes.c_char_p]
    lib.sarvane_xsat3.argtypes = [c_void_p, c_int, c_int, c_double, DoubleArray]
    lib.sarvane_xecf7.argtypes = [c_void_p, c_int, c_int, c_double, c_double, DoubleArray, DoubleArray,
                                  DoubleArray, DoubleArray]
    lib.sarvane_xsat3_batch.argtypes = [c_void_p, c_int, IntArray, IntArray, DoubleArray, DoubleArray,
                                        IntArray]
    return lib


def main(library, fixture_writer):
    lib = load(library)
    with tempfile.TemporaryDirectory() as directory:
        subprocess.run([fixture_writer, "write-fixture", directory], check=True)
        handle = lib.sarvane_new(4)
        assert handle, "sarvane_new gave no handle"
        try:
            assert lib.sarvane_set_orbit_path(handle, directory.encode()) == 1

            pos = (c_double * 3)()
            assert lib.sarvane_xsat3(handle, 5, 2048, 216000.25, pos) == 1
            radius = math.sqrt(sum(v * v for v in pos))
            assert 26.5e6 < radius < 26.6e6, f"satellite radius {radius} m"

            receiver = (c_double * 3)(4027893.6, 307045.6, 4919475.0)
            rng, sine, state = c_double(), c_double(), (c_double * 7)()
            assert lib.sarvane_xecf7(handle, 5, 2048, 216000.25, 21000000.0, receiver, ctypes.byref(rng),
                                     ctypes.byref(sine), state) == 1
            assert -1.0 <= sine.value <= 1.0 and rng.value > 19e6

            prns, weeks = (c_int * 3)(5, 9, 12), (c_int * 3)(2048, 2048, 2048)
            seconds = (c_double * 3)(216000.25, 216000.0, 388800.75)
            out, status = (c_double * 9)(), (c_int * 3)()
            assert lib.sarvane_xsat3_batch(handle, 3, prns, weeks, seconds, out, status) == 2
            assert list(status) == [1, 0, 1]
            assert list(out[0:3]) == list(pos)

            untouched = list(pos)
            assert lib.sarvane_xsat3(None, 5, 2048, 216000.25, pos) == 0
            assert lib.sarvane_xsat3(handle, 5, 2048, 216000.25, None) == 0
            assert lib.sarvane_xsat3(handle, 5, 2048 + 65536, 216000.25, pos) == 0
            assert list(pos) == untouched
        finally:
            lib.sarvane_free(handle)
    print("ctypes: the C interface answers from Python")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
