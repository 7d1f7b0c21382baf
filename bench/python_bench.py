"""The Python package against the C batch it runs on: one million position
queries given as numpy arrays, and the same queries through
sarvane_xsat3_batch (called once through ctypes, with its buffers made
beforehand), in one process, alternately, on orbit files converted from
the bundled days. Prints the median per query of each and their ratio.

    python_bench.py BUILD_DIR [REPETITIONS]
"""
import ctypes
import glob
import os
import statistics
import sys
import tempfile
import time

import numpy as np


def main(build, repetitions):
    sys.path.insert(0, os.path.join(build, "python"))
    import sarvane
    _, library, _ = open(os.path.join(build, "python", "package-files.txt")).read().split()
    lib = ctypes.CDLL(library)
    lib.sarvane_new.restype = ctypes.c_void_p
    lib.sarvane_new.argtypes = [ctypes.c_int]
    lib.sarvane_set_orbit_path.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.sarvane_free.argtypes = [ctypes.c_void_p]
    lib.sarvane_xsat3_batch.argtypes = [ctypes.c_void_p, ctypes.c_int] + [ctypes.c_void_p] * 5

    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data")
    days = sorted(glob.glob(os.path.join(data, "WUM0MGXFIN_*_01D_15M_ORB.SP3.gz")))
    with tempfile.TemporaryDirectory() as orbits_dir:
        sarvane.convert(days, orbits_dir, orbit_type=4)
        # A receiver's pattern: 32 satellites at 1 Hz, 31250 s from
        # 2019-04-13 00:00 (week 2048, day 6).
        epochs = 1_000_000 // 32
        prn = np.tile(np.arange(1, 33, dtype=np.int64), epochs)
        week = np.full(prn.size, 2048, np.int64)
        sow = np.repeat(6 * 86400.0 + np.arange(epochs, dtype=np.float64), 32)
        n = prn.size

        orbits = sarvane.Orbits(orbits_dir, 4)
        handle = lib.sarvane_new(4)
        lib.sarvane_set_orbit_path(handle, os.fsencode(orbits_dir))
        prn32, week32 = prn.astype(np.int32), week.astype(np.int32)
        pos = np.empty((n, 3))
        status = np.empty(n, np.int32)

        def c_batch():
            lib.sarvane_xsat3_batch(handle, n, prn32.ctypes.data, week32.ctypes.data, sow.ctypes.data,
                                    pos.ctypes.data, status.ctypes.data)

        def python():
            return orbits.position(prn, week, sow)

        c_batch()
        answer = python()
        assert np.array_equal(answer.ok, status == 1) and answer.ok.sum() > 0.9 * n
        assert np.array_equal(answer.xyz[answer.ok].view(np.int64), pos[status == 1].view(np.int64))
        times = {"c": [], "python": []}
        for _ in range(repetitions):
            for name, call in (("c", c_batch), ("python", python)):
                start = time.perf_counter()
                call()
                times[name].append(time.perf_counter() - start)
        lib.sarvane_free(handle)

    c = statistics.median(times["c"]) / n * 1e9
    py = statistics.median(times["python"]) / n * 1e9
    ratio = py / c
    print(f"{'PythonPosition':<20} {'Orbits.position, 1e6 queries from numpy':<42} {py:11.1f} {'':8} "
          f"{'CBatchReceiver':<18} {ratio:7.2f} <= 1.3  {'met' if ratio <= 1.3 else 'MISSED'}")
    print(f"{'CBatchReceiver':<20} {'sarvane_xsat3_batch, same queries':<42} {c:11.1f}")


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 7)
