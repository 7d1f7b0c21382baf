"""The precise clock in State: taken where the directory holds clock files,
chosen by clock_source, refused with its reason, never replaced by the SP3
clock; bit for bit the C calls' answers."""
import ctypes
import gzip

import numpy as np
import pytest

import sarvane
from conftest import DATA

CLOCKS = DATA / "COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz"
ORBITS = DATA / "COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz"
WEEK = 2155
# 19:30:00 to 20:30:00 of day 3 hold clocks; the orbits serve 18:40 to 23:20.
INSIDE = 329400.0 + np.array([0.0, 15.0, 1800.0, 3599.5, 3600.0])
AFTER = 334815.0


@pytest.fixture(scope="module")
def day(tmp_path_factory):
    root = tmp_path_factory.mktemp("clocks")
    both, orbits_only = root / "both", root / "orbits"
    sarvane.convert(str(ORBITS), str(both))
    sarvane.convert(str(ORBITS), str(orbits_only))
    summary = sarvane.convert_clocks(str(CLOCKS), str(both))
    assert summary["records"] == 14036 and summary["interval"] == 30.0 and summary["intervals"] == [30.0]
    assert sorted(summary["satellites"]) == ["C", "E", "G", "J", "R"] and len(summary["files"]) == 5
    assert summary["beyond_bound"] == {} and summary["repeated_records"] == 0
    return str(both), str(orbits_only)


@pytest.mark.parametrize("satellite", ["G12", "E12"])
def test_auto_takes_the_precise_clock_bit_for_bit(day, c_interface, satellite):
    both, _ = day
    s = sarvane.Orbits(both).state(satellite, WEEK, INSIDE)
    assert s.clock_source == "precise" and s.ok.all() and not np.isnan(s.clock).any()
    assert set(s.reason) == {""}
    lib = c_interface.lib
    lib.sarvane_clock_new.restype = ctypes.c_void_p
    lib.sarvane_clock_set_orbit_path.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.sarvane_clock_offset.argtypes = [ctypes.c_void_p, ctypes.c_char, ctypes.c_int, ctypes.c_int,
                                         ctypes.c_double, ctypes.POINTER(ctypes.c_double)]
    lib.sarvane_clock_free.argtypes = [ctypes.c_void_p]
    h = lib.sarvane_clock_new()
    lib.sarvane_clock_set_orbit_path(h, both.encode())
    for sow, got in zip(INSIDE, s.clock):
        out = ctypes.c_double()
        assert lib.sarvane_clock_offset(h, satellite[0].encode(), 12, WEEK, sow, ctypes.byref(out)) == 1
        assert out.value.hex() == got.hex()
    lib.sarvane_clock_free(h)
    mixed = sarvane.Orbits(both).state([satellite, "G12" if satellite[0] == "E" else "E12"], WEEK, INSIDE[2])
    assert mixed.clock_source == "precise" and mixed.clock[0].hex() == s.clock[2].hex()


def test_sp3_by_name_and_where_no_clock_files_are(day):
    both, orbits_only = day
    by_name = sarvane.Orbits(both).state(12, WEEK, INSIDE, clock_source="sp3")
    plain = sarvane.Orbits(orbits_only).state(12, WEEK, INSIDE)
    assert by_name.clock_source == plain.clock_source == "sp3"
    assert np.array_equal(by_name.clock, plain.clock)
    precise = sarvane.Orbits(both).state(12, WEEK, INSIDE).clock
    # The same centre's two products: within 35 ps at the 5-minute epochs.
    assert abs(by_name.clock[[0, 2, 4]] - precise[[0, 2, 4]]).max() < 100e-12  # EF18 keeps 0.1 ns units


def test_a_precise_clock_that_cannot_serve_is_refused_with_its_reason(day):
    both, orbits_only = day
    s = sarvane.Orbits(both).state(12, WEEK, [INSIDE[1], AFTER])
    assert s.ok.all() and s.clock_source == "precise"
    assert not np.isnan(s.clock[0]) and np.isnan(s.clock[1])
    assert list(s.reason) == ["", "clock-outside-span"]
    assert s.note[1] == "outside the span of the clock files (ecf21553.clk)"
    asked = sarvane.Orbits(orbits_only).state(12, WEEK, INSIDE[1], clock_source="precise")
    assert asked.ok and np.isnan(asked.clock) and asked.reason == "clock-no-file"
    assert set(sarvane.REASONS) >= {"clock-outside-span", "clock-no-file", "clock-gap", "clock-sample-missing"}
    with pytest.raises(ValueError, match="clock_source must be one of"):
        sarvane.Orbits(both).state(12, WEEK, INSIDE, clock_source="rinex")


def test_a_clock_file_converted_while_an_orbits_is_in_use_is_read(day, tmp_path):
    both, _ = day
    out = tmp_path / "out"
    sarvane.convert(str(ORBITS), str(out))
    orbits = sarvane.Orbits(str(out))
    before = orbits.state(12, WEEK, INSIDE[1], clock_source="precise")
    assert before.reason == "clock-no-file" and np.isnan(before.clock)
    sarvane.convert_clocks(str(CLOCKS), str(out))
    after = orbits.state(12, WEEK, INSIDE[1], clock_source="precise")
    given = sarvane.Orbits(both).state(12, WEEK, INSIDE[1]).clock
    assert after.reason == "" and float(after.clock).hex() == float(given).hex()


def test_a_missing_sample_note_gives_the_extent_of_its_gap(tmp_path):
    # The CODE clocks without G05's samples of 20:10:00 and 20:10:30.
    lines = gzip.open(CLOCKS, "rt").read().splitlines(True)
    cut = tmp_path / "gap.clk"
    cut.write_text("".join(l for l in lines if not (l.startswith("AS G05") and l[24:29] == "20 10")))
    sarvane.convert(str(ORBITS), str(tmp_path / "out"))
    sarvane.convert_clocks(str(cut), str(tmp_path / "out"))
    # 20:09:45, 20:10:15 and 20:10:45 meet the gap; 20:11:15 is served.
    sow = np.array([331785.0, 331815.0, 331845.0, 331875.0])
    s = sarvane.Orbits(str(tmp_path / "out")).state("G05", WEEK, sow)
    gap = "clock sample missing (ecf21553.clk); G05 missing from 20:10:00 to 20:10:30 (2 epochs)"
    assert list(s.note) == [gap, gap, gap, ""]
    assert list(s.reason) == ["clock-sample-missing"] * 3 + [""]


@pytest.mark.parametrize("clock_source", ["precise", "auto"])
def test_the_precise_clock_is_given_where_no_orbit_is(day, tmp_path, clock_source):
    both, _ = day
    clocks_only = tmp_path / "clocks"
    sarvane.convert_clocks(str(CLOCKS), str(clocks_only))
    times = np.append(INSIDE, AFTER)
    s = sarvane.Orbits(str(clocks_only)).state(["G12", "E12"], WEEK, times[:, None], clock_source=clock_source)
    assert not s.ok.any() and s.clock_source == "precise"
    given = sarvane.Orbits(both).state(["G12", "E12"], WEEK, times[:, None]).clock
    assert [v.hex() for v in s.clock[:-1].ravel()] == [v.hex() for v in given[:-1].ravel()]
    assert np.isnan(s.clock[-1]).all()
    # The reason is the orbit's: no orbit file, also where the clock is given.
    assert set(s.reason.ravel()) == {"no-file"}
