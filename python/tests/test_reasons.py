"""Why a value is not available, and where a satellite stands: the query
tool's reasons and look angles, through the package."""
import gzip
import json
import os
import shutil
import subprocess

import numpy as np
import pytest

import sarvane
from conftest import DAYS, WETTZELL
from test_queries import STATIONS, flagged_clock_dir  # noqa: F401 (a fixture)

DAY5 = 5 * 86400.0


@pytest.fixture(scope="module")
def edge_cases(tmp_path_factory, orbit_dirs):
    """Directories that show each reason: a weekly file of days 4 and 5,
    where G08 and G22 are missing (flagged) on day 5; a daily directory
    whose file of day 5 is empty."""
    root = tmp_path_factory.mktemp("reasons")
    weekly = root / "weekly"
    sarvane.convert(DAYS[4:6], weekly, orbit_type=0)
    broken = root / "broken"
    shutil.copytree(orbit_dirs[4], broken)
    (broken / "ecf20485.ore").write_bytes(b"")
    return {"weekly": str(weekly), "broken": str(broken), "daily": orbit_dirs[4]}


@pytest.mark.parametrize("where, orbit_type, query, prn, week, sow, code", [
    ("nowhere", 4, "position", 5, 2048, DAY5, "no-directory"),
    ("daily", 4, "position", 5, 2047, DAY5, "outside-data"),
    ("daily", 2, "position", 5, 2048, DAY5, "no-file"),
    ("broken", 4, "state", 5, 2048, DAY5 + 43200, "file-rejected"),
    ("daily", 4, "position", 40, 2048, DAY5, "prn-not-in-file"),
    ("daily", 4, "geometry", 5, 2048, 1800.0, "near-data-edge"),
    ("weekly", 0, "position", 8, 2048, DAY5 - 3600, "position-flagged"),
    ("flagged", 4, "state", 5, 2048, DAY5 + 43200 + 100, "clock-flagged"),
    ("flagged", 4, "geometry", 5, 2048, DAY5 + 43200 + 100, "clock-flagged"),
])
def test_each_reason(edge_cases, flagged_clock_dir, tmp_path, where, orbit_type, query, prn, week, sow, code):
    directory = {"nowhere": str(tmp_path / "nowhere"), "flagged": flagged_clock_dir}.get(where) or edge_cases[where]
    orbits = sarvane.Orbits(directory, orbit_type)
    if query == "geometry":
        a = orbits.geometry(prn, week, sow, receiver=WETTZELL, pseudorange=2.1e7)
    else:
        a = getattr(orbits, query)(prn, week, sow)
    # A flagged clock withholds only the clock of a state, which stays ok.
    assert a.ok == (query == "state" and code == "clock-flagged") and a.reason == code
    assert a.reason is a.reason  # found once
    # The sentence beside the code: the query tool's, for the same query.
    tool_query = {"position": (), "state": ("--velocity", "--clock"),
                  "geometry": ("--receiver", ",".join(map(repr, WETTZELL)), "--pseudorange", "2.1e7")}[query]
    assert str(a.note) == tool_note(directory, orbit_type, prn, week, sow, tool_query)


def tool_note(directory, orbit_type, prn, week, sow, extra):
    tool = os.environ.get("SARVANE_QUERY_TOOL")
    if not tool:
        pytest.skip("sarvane-query is not known here (set SARVANE_QUERY_TOOL)")
    run = subprocess.run([tool, "--dir", directory, "--type", str(orbit_type), "--prn", str(prn), "--week",
                          str(week), "--sow", repr(sow), *extra, "--format", "json"], capture_output=True, text=True)
    return json.loads(run.stdout)[0]["note"]


def test_reasons_keep_the_query_shape(orbit_dirs):
    a = sarvane.Orbits(orbit_dirs[4]).position(np.arange(1, 33)[:, None], [2047, 2048], DAY5)
    assert a.reason.shape == a.note.shape == (32, 2)
    assert set(a.reason[:, 0]) == {"outside-data"} and set(a.reason[a.ok[:, 1], 1]) == {""}
    assert set(a.note[a.ok]) == {""} and all(a.note[~a.ok])


@pytest.fixture(scope="module")
def query_tool():
    tool = os.environ.get("SARVANE_QUERY_TOOL")
    if not tool:
        pytest.skip("sarvane-query is not known here (set SARVANE_QUERY_TOOL)")
    return tool


def from_hex(text):
    return float.fromhex(text)


def visible_rows(query_tool, directory, time, where):
    """The tool's --visible rows (all elevations) that carry no reason."""
    run = subprocess.run([query_tool, "--dir", directory, "--type", "4", "--visible", "--mask", "-90", *where,
                          "--time", time, "--format", "json", "--hex"], capture_output=True, text=True, check=True)
    return [r for r in json.loads(run.stdout) if r["reason"] is None]


def assert_same_look_angles(rows, seen):
    assert seen.ok.all()
    for name, values in (("azimuth", seen.azimuth), ("elevation", seen.elevation), ("x", seen.xyz[:, 0]),
                         ("y", seen.xyz[:, 1]), ("z", seen.xyz[:, 2])):
        assert [from_hex(r[name]) for r in rows] == values.tolist(), name
    assert ((seen.azimuth >= 0) & (seen.azimuth < 360)).all()
    assert np.array_equal(np.sign(seen.elevation), np.sign(seen.sin_elevation))


@pytest.mark.parametrize("station", range(3))
@pytest.mark.parametrize("time", ["2019-04-13T12:00:00", "2019-04-14T03:17:30.5"])
def test_look_angles_are_those_of_the_query_tool(orbit_dirs, query_tool, station, time):
    receiver = STATIONS[station]
    rows = visible_rows(query_tool, orbit_dirs[4], time, ["--receiver", ",".join(repr(v) for v in receiver)])
    assert len(rows) > 25
    prn = np.array([r["prn"] for r in rows])
    orbits = sarvane.Orbits(orbit_dirs[4])
    t = np.datetime64(time, "ns")
    # Without a pseudorange, the tool's stand-in: the distance to the
    # position at reception time.
    seen = orbits.geometry(prn, time=t, receiver=receiver)
    assert_same_look_angles(rows, seen)
    d = orbits.position(prn, time=t).xyz - receiver
    stand_in = np.sqrt(d[:, 0] * d[:, 0] + d[:, 1] * d[:, 1] + d[:, 2] * d[:, 2])
    assert seen.pseudorange.tolist() == stand_in.tolist()
    given = orbits.geometry(prn, time=t, receiver=receiver, pseudorange=stand_in)
    for name in ("range", "distance", "sin_elevation", "xyz", "azimuth", "elevation"):
        assert np.array_equal(getattr(given, name), getattr(seen, name)), name


@pytest.mark.parametrize("latitude, longitude, height", [(49.144, 12.879, 666.0), (-33.9, 18.4, 0.0),
                                                         (78.2, -15.4, 50.5)])
def test_geodetic_receivers_are_those_of_the_query_tool(orbit_dirs, query_tool, latitude, longitude, height):
    time = "2019-04-13T12:00:00"
    rows = visible_rows(query_tool, orbit_dirs[4], time, ["--lat", repr(latitude), "--lon", repr(longitude),
                                                          "--height", repr(height)])
    prn = np.array([r["prn"] for r in rows])
    orbits = sarvane.Orbits(orbit_dirs[4])
    seen = orbits.geometry(prn, time=time, latitude=latitude, longitude=longitude, height=height)
    assert_same_look_angles(rows, seen)


def test_look_angles_without_data_are_nan_with_the_reason(orbit_dirs, flagged_clock_dir, tmp_path):
    """No silent sky: wherever no data serve the geometry, with a pseudorange
    or without, every value is NaN and the reason says why."""
    cases = [  # directory, seconds of week 2048, the reason
        (str(tmp_path / "nowhere"), DAY5, "no-directory"),
        (orbit_dirs[4], 1800.0, "near-data-edge"),  # 00:30 of the first day
        (flagged_clock_dir, DAY5 + 43200 + 100, "clock-flagged"),
    ]
    for directory, sow, code in cases:
        orbits = sarvane.Orbits(directory)
        for pseudorange in (None, 2.1e7):
            g = orbits.geometry(5, 2048, sow, receiver=WETTZELL, pseudorange=pseudorange)
            assert not g.ok and g.reason == code, (directory, sow, pseudorange)
            assert g.note != ""
            for value in (g.azimuth, g.elevation, g.range, g.distance, g.sin_elevation, *g.xyz):
                assert np.isnan(value), (directory, sow, pseudorange)
