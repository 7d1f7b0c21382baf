"""Answers of Orbits against the C interface, bit for bit, on real queries;
shapes, broadcasting and times given as datetime64."""
import gzip

import numpy as np
import pytest

import sarvane
from conftest import DAYS, WETTZELL, same_bits

STATIONS = np.array([WETTZELL, (-2353614.1, -4641385.4, 3676976.5), (-4052052.7, 4212836.0, -2545105.2)])


def real_queries(n, seed):
    """n queries over the ten days and a little beyond: satellites 1 to 32
    (some missing on some days), times at random instants, so that most are
    answered and some fall near or past the data's ends."""
    rng = np.random.default_rng(seed)
    prn = rng.integers(1, 33, n)
    instant = rng.uniform(-0.2 * 86400, 10.2 * 86400, n)  # s from 2019-04-07 00:00
    week = np.where(instant < 7 * 86400, 2048, 2049)
    sow = np.where(week == 2048, instant, instant - 7 * 86400)
    sow[::7] = np.round(sow[::7] / 900) * 900  # some exactly on epochs
    return prn, week, sow


@pytest.mark.parametrize("orbit_type", range(5))
@pytest.mark.parametrize("query", ["position", "state", "geometry"])
def test_answers_are_the_c_interface_answers(orbit_dirs, c_interface, query, orbit_type):
    prn, week, sow = real_queries(3000, seed=orbit_type)
    if orbit_type == 3:
        # Half-day files: the file that answers can depend on the order of
        # the queries, so both sides get them in time order.
        order = np.lexsort((prn, week * 604800.0 + sow))
        prn, week, sow = prn[order], week[order], sow[order]
    rng = np.random.default_rng(100 + orbit_type)
    receiver = STATIONS[rng.integers(0, 3, len(prn))]
    pseudorange = rng.uniform(2.0e7, 2.6e7, len(prn))
    orbits = sarvane.Orbits(orbit_dirs[orbit_type], orbit_type)
    status, expected = c_interface.answers(query, orbit_dirs[orbit_type], orbit_type, prn, week, sow, receiver,
                                           pseudorange)
    if query == "position":
        a = orbits.position(prn, week, sow)
        got = a.xyz
    elif query == "state":
        a = orbits.state(prn, week, sow)
        got = np.column_stack([a.xyz, a.velocity, a.clock])
    else:
        a = orbits.geometry(prn, week, sow, receiver=receiver, pseudorange=pseudorange)
        got = np.column_stack([a.range, a.sin_elevation, a.xyz])
    assert np.array_equal(a.ok, status == 1)
    assert 0.5 * len(prn) < a.ok.sum() < len(prn)
    assert same_bits(got[a.ok], expected[a.ok])
    assert np.isnan(got[~a.ok]).all()
    assert set(a.reason[~a.ok]) <= set(sarvane.REASONS) and set(a.reason[a.ok]) == {""}


def flatten(*arrays):
    shape = np.broadcast_shapes(*(np.shape(a) for a in arrays))
    return [np.broadcast_to(a, shape).reshape(-1) for a in arrays]


@pytest.mark.parametrize("prn, week, sow, shape", [
    (5, 2048, 561600.0, ()),
    (5, 2048, [561600.0, 561600.5, 561900.0, 600000.0], (4,)),
    (np.arange(1, 33).reshape(32, 1), [2048, 2049], np.array([100.0, 560000.25]).reshape(2, 1, 1), (2, 32, 2)),
    (np.int32(7), np.uint16(2049), np.float32(3600.5), ()),
    ([], [], [], (0,)),
])
def test_broadcasting_gives_the_flat_answers_in_shape(orbit_dirs, prn, week, sow, shape):
    orbits = sarvane.Orbits(orbit_dirs[4])
    a = orbits.state(prn, week, sow)
    assert a.xyz.shape == shape + (3,) and a.velocity.shape == shape + (3,)
    assert a.clock.shape == shape and a.ok.shape == shape and a.ok.dtype == bool
    p, w, s = flatten(prn, week, sow)
    flat = orbits.state(p.astype(np.int64), w.astype(np.int64), s.astype(np.float64))
    assert same_bits(a.xyz.reshape(-1, 3), flat.xyz) and same_bits(a.clock.reshape(-1), flat.clock)
    assert np.array_equal(a.ok.reshape(-1), flat.ok)


def test_geometry_broadcasts_receivers_and_pseudoranges(orbit_dirs):
    orbits = sarvane.Orbits(orbit_dirs[4])
    prn = np.arange(1, 33)
    one = orbits.geometry(prn, 2048, 561600.0, receiver=WETTZELL, pseudorange=2.1e7)
    each = orbits.geometry(prn, 2048, 561600.0, receiver=np.tile(WETTZELL, (32, 1)), pseudorange=np.full(32, 2.1e7))
    assert one.range.shape == (32,) and one.xyz.shape == (32, 3)
    assert same_bits(one.range, each.range) and same_bits(one.xyz, each.xyz)
    grid = orbits.geometry(prn[:, None], 2048, 561600.0, receiver=STATIONS, pseudorange=2.1e7)
    assert grid.range.shape == (32, 3)
    assert same_bits(grid.range[:, 1], orbits.geometry(prn, 2048, 561600.0, receiver=STATIONS[1],
                                                       pseudorange=2.1e7).range)


# One instant, 2019-04-13 12:00:00.000250 GPS (week 2048, 561600.00025 s),
# in each unit that holds it, and coarser instants in coarser units.
@pytest.mark.parametrize("time, week, sow", [
    (np.datetime64("2019-04-13T12:00:00.000250000", "ns"), 2048, 561600.00025),
    (np.datetime64("2019-04-13T12:00:00.000250", "us"), 2048, 561600.00025),
    (np.datetime64("2019-04-13T12:00:00.123", "ms"), 2048, 561600.123),
    (np.datetime64("2019-04-13T12:00:00", "s"), 2048, 561600.0),
    (np.datetime64("2019-04-13T12:00:00", "10s"), 2048, 561600.0),
    (np.datetime64("2019-04-13T12:07", "m"), 2048, 562020.0),
    (np.datetime64("2019-04-13T12", "h"), 2048, 561600.0),
    (np.datetime64("2019-04-14", "D"), 2049, 0.0),
    (np.datetime64("2019-04-11", "W"), 2048, 4 * 86400.0),  # weeks of numpy start on Thursdays
    (np.datetime64("2019-04", "M"), 2047, 86400.0),
    (np.datetime64("1980-01-06T00:00:00.000000001", "ns"), 0, 1e-9),
    (np.datetime64("2262-04-11T23:47:16.854775807", "ns"), 14_727, 517_636.854775807),
])
def test_datetime64_gives_the_exact_week_and_seconds(orbit_dirs, time, week, sow):
    w, s = sarvane._week_seconds(time)
    assert (int(w), float(s)) == (week, sow)
    orbits = sarvane.Orbits(orbit_dirs[4])
    by_time = orbits.position(5, time=np.array([time, time]))
    by_week = orbits.position(5, week, [sow, sow])
    assert same_bits(by_time.xyz, by_week.xyz) and np.array_equal(by_time.ok, by_week.ok)


def test_datetime64_seconds_are_the_nearest_double():
    # Random nanoseconds over 40 years: the seconds must be the double
    # nearest to the integer nanoseconds into the week, found exactly here
    # with Python's integers.
    rng = np.random.default_rng(7)
    ns = rng.integers(0, 40 * 365 * 86400 * 10**9, 5000)
    week, sow = sarvane._week_seconds(sarvane.GPS_EPOCH + ns.astype("timedelta64[ns]"))
    for n, w, s in zip(ns.tolist(), week.tolist(), sow.tolist()):
        into = n - w * 604800 * 10**9
        assert 0 <= into < 604800 * 10**9
        # s is nearest: the exact rational into/1e9 lies within half an ulp.
        from fractions import Fraction
        assert abs(Fraction(s) - Fraction(into, 10**9)) <= Fraction(np.spacing(s)) / 2


def test_missing_directory_answers_not_available(tmp_path):
    orbits = sarvane.Orbits(tmp_path / "nowhere", orbit_type=2)
    a = orbits.geometry([1, 2, 3], 2048, 1000.0, receiver=WETTZELL, pseudorange=2e7)
    assert not a.ok.any() and np.isnan(a.range).all() and np.isnan(a.xyz).all()
    assert np.isnan(a.sin_elevation).all()  # not the -0.5 placeholder of the C calls
    assert a.reason.shape == (3,) and set(a.reason) <= set(sarvane.REASONS)
    assert repr(orbits) == f"Orbits({str(tmp_path / 'nowhere')!r}, orbit_type=2)"


@pytest.fixture(scope="module")
def flagged_clock_dir(tmp_path_factory):
    """Day 2048/5 with the clock of G05 flagged at 12:00 (999999.999999, as
    real products flag a bad clock)."""
    root = tmp_path_factory.mktemp("flagged")
    day = next(d for d in DAYS if "20191020000" in d)
    lines = gzip.open(day, "rt").read().split("\n")
    at = lines.index("*  2019  4 12 12  0  0.00000000")
    row = next(i for i in range(at + 1, len(lines)) if lines[i].startswith("PG05"))
    lines[row] = lines[row][:46] + " 999999.999999" + lines[row][60:]
    sp3 = root / "flagged.sp3"
    sp3.write_text("\n".join(lines))
    sarvane.convert([str(sp3)], str(root / "orbits"), orbit_type=4)
    return str(root / "orbits")


def test_a_flagged_clock_withholds_only_the_clock(flagged_clock_dir, orbit_dirs):
    sow = 5 * 86400 + 43200 + np.arange(-1800.0, 1801.0, 150.0)
    state = sarvane.Orbits(flagged_clock_dir).state(5, 2048, sow)
    clean = sarvane.Orbits(orbit_dirs[4]).state(5, 2048, sow)
    assert state.ok.all() and clean.ok.all() and not np.isnan(clean.clock).any()
    # The clock is withheld exactly where the clock line of the window uses
    # the flagged sample: the two sample intervals that it bounds.
    since = sow - (5 * 86400 + 43200)
    flagged = (since >= -900) & (since < 900)
    assert np.array_equal(np.isnan(state.clock), flagged)
    assert list(state.reason) == ["clock-flagged" if f else "" for f in flagged]
    assert all(state.note[flagged]) and not any(state.note[~flagged])
    # Every part given is the unflagged files' (mid-day: the windows read
    # this day alone), bit for bit.
    assert same_bits(state.xyz, clean.xyz) and same_bits(state.velocity, clean.velocity)
    assert same_bits(state.clock[~flagged], clean.clock[~flagged])
    assert same_bits(state.relativity, clean.relativity)
    r, v = state.xyz, state.velocity
    expected = ((v[:, 2] * r[:, 2] + v[:, 1] * r[:, 1]) + v[:, 0] * r[:, 0]) * (-2 / (299792458.0 * 299792458.0))
    assert same_bits(state.relativity, expected)
    assert (np.abs(state.relativity) < 1e-7).all()


def test_relativity_is_nan_where_no_state_is_given(orbit_dirs):
    state = sarvane.Orbits(orbit_dirs[4]).state(5, 2048, [1.0, 561600.0])
    assert list(state.ok) == [False, True]
    assert np.isnan(state.relativity[0]) and not np.isnan(state.relativity[1])


def test_distance_is_the_range_without_its_reduction(orbit_dirs):
    # The corrected range of PRN 1 to 37 is 0.886 m short of the distance
    # from the receiver to the satellite at transmission (rotated into the
    # frame of reception; the range's rotation is first order, within a
    # millimetre of the position's); distance adds it back.
    orbits = sarvane.Orbits(orbit_dirs[4])
    prn = np.arange(1, 33)
    g = orbits.geometry(prn, 2048, 561600.0, receiver=WETTZELL, pseudorange=2.2e7)
    assert g.ok.sum() > 25
    d = g.xyz[g.ok] - WETTZELL
    straight = np.sqrt((d * d).sum(axis=1))
    assert np.abs(g.distance[g.ok] - straight).max() < 1e-3
    assert np.abs(g.range[g.ok] - straight + 0.886).max() < 1e-3
    assert np.isnan(g.distance[~g.ok]).all()
