#!/usr/bin/env python3
"""The precise clock's interpolation error at held-out 30-second epochs.

clock_accuracy.py CLOCKFILE SP3FILE: keeps the RINEX clock file's epochs
on whole minutes (a 60-s product), converts that with the package's
convert_clocks and asks the library's C calls (sarvane_clock_offset, every
system) for the epochs held out (the half minutes); compares with the
file's own values there. Beside it, the straight line between the SP3
file's 5-minute clocks (what the orbit engine interpolates) at the same
epochs against the same truth. Prints RMS and largest error per system, ps.
"""
import ctypes
import gzip
import math
import os
import sys
import tempfile
from pathlib import Path

import sarvane

SYSTEMS = {"G": "GPS", "R": "GLONASS", "E": "Galileo", "C": "BeiDou", "J": "QZSS"}
WEEK_S = 604800


def text_lines(path):
    opener = gzip.open if open(path, "rb").read(2) == b"\x1f\x8b" else open
    with opener(path, "rt") as f:
        return f.read().splitlines()


def gps_seconds(year, month, day, hour, minute, second):
    # Days from 1980-01-06 by the civil calendar (no leap seconds in GPS time).
    import datetime
    d = datetime.date(year, month, day) - datetime.date(1980, 1, 6)
    return d.days * 86400 + hour * 3600 + minute * 60 + second


def rinex_records(lines):
    """(header, {(system, number, t): offset}, records as lines)."""
    end = next(i for i, l in enumerate(lines) if "END OF HEADER" in l)
    truth, body = {}, lines[end + 1:]
    for l in body:
        if l.startswith("AS "):
            sat = l[3:6]
            f = l[13:].split()
            t = gps_seconds(int(f[0]), int(f[1]), int(f[2]), int(f[3]), int(f[4]), round(float(f[5])))
            truth[(sat[0], int(sat[1:]), t)] = float(f[7].replace("D", "E"))
    return lines[:end + 1], truth, body


def sp3_clocks(lines):
    clocks, t = {}, None
    for l in lines:
        if l.startswith("* "):
            f = l[2:].split()
            t = gps_seconds(int(f[0]), int(f[1]), int(f[2]), int(f[3]), int(f[4]), round(float(f[5])))
        elif l.startswith("P") and len(l) >= 60 and l[46:60].strip() != "999999.999999":
            clocks[(l[1], int(l[2:4]), t)] = float(l[46:60]) * 1e-6
    return clocks


def stats(errors):
    rms = math.sqrt(sum(e * e for e in errors) / len(errors))
    return rms * 1e12, max(abs(e) for e in errors) * 1e12


def main(clock_path, sp3_path):
    header, truth, body = rinex_records(text_lines(clock_path))
    sp3 = sp3_clocks(text_lines(sp3_path))
    library = os.environ.get("SARVANE_LIBRARY")
    if not library:
        library = str(sorted(Path(sarvane._sarvane.__file__).parent.glob("libsarvane.so*"))[0])
    lib = ctypes.CDLL(library)
    lib.sarvane_clock_new.restype = ctypes.c_void_p
    lib.sarvane_clock_free.argtypes = [ctypes.c_void_p]
    lib.sarvane_clock_set_orbit_path.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.sarvane_clock_offset.argtypes = [ctypes.c_void_p, ctypes.c_char, ctypes.c_int, ctypes.c_int,
                                         ctypes.c_double, ctypes.POINTER(ctypes.c_double)]
    with tempfile.TemporaryDirectory() as scratch:
        decimated = Path(scratch) / "decimated.clk"
        kept = [l for l in body if not l.startswith("AS ") or l[29:39].strip() == "0.000000"]
        decimated.write_text("\n".join(header + kept) + "\n")
        out = Path(scratch) / "out"
        sarvane.convert_clocks(str(decimated), str(out))
        h = lib.sarvane_clock_new()
        lib.sarvane_clock_set_orbit_path(h, os.fsencode(out))
        linear, line5 = {}, {}
        for (system, number, t), value in truth.items():
            if t % 60 == 0:
                continue
            got = ctypes.c_double()
            t0 = t - t % 300
            c0, c1 = sp3.get((system, number, t0)), sp3.get((system, number, t0 + 300))
            if c0 is None or c1 is None:
                continue
            if lib.sarvane_clock_offset(h, system.encode(), number, t // WEEK_S, float(t % WEEK_S),
                                        ctypes.byref(got)):
                linear.setdefault(system, []).append(got.value - value)
                line5.setdefault(system, []).append(c0 + (c1 - c0) * ((t - t0) / 300) - value)
        lib.sarvane_clock_free(h)
    print("| system | held-out epochs | 60-s precise clock, RMS / max (ps) | 5-min SP3 clock, RMS / max (ps) |")
    print("|---|---|---|---|")
    for system, name in SYSTEMS.items():
        if system in linear:
            a, b = stats(linear[system]), stats(line5[system])
            print(f"| {name} | {len(linear[system])} | {a[0]:.1f} / {a[1]:.1f} | {b[0]:.1f} / {b[1]:.1f} |")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
