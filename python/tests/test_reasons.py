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
    ("daily", 4, "position", 5, 2047, DAY5, "no-file"),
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
    assert not a.ok and a.reason == code
    assert a.reason is a.reason  # found once


def test_reasons_keep_the_query_shape(orbit_dirs):
    a = sarvane.Orbits(orbit_dirs[4]).position(np.arange(1, 33)[:, None], [2047, 2048], DAY5)
    assert a.reason.shape == (32, 2)
    assert set(a.reason[:, 0]) == {"no-file"} and set(a.reason[a.ok[:, 1], 1]) == {""}


@pytest.fixture(scope="module")
def query_tool():
    tool = os.environ.get("SARVANE_QUERY_TOOL")
    if not tool:
        pytest.skip("sarvane-query is not known here (set SARVANE_QUERY_TOOL)")
    return tool


def from_hex(text):
    return float.fromhex(text)


@pytest.mark.parametrize("station", range(3))
@pytest.mark.parametrize("time", ["2019-04-13T12:00:00", "2019-04-14T03:17:30.5"])
def test_look_angles_are_those_of_the_query_tool(orbit_dirs, query_tool, station, time):
    receiver = STATIONS[station]
    run = subprocess.run([query_tool, "--dir", orbit_dirs[4], "--type", "4", "--visible", "--mask", "-90",
                          "--receiver", ",".join(repr(v) for v in receiver), "--time", time, "--format", "json",
                          "--hex"], capture_output=True, text=True, check=True)
    rows = [r for r in json.loads(run.stdout) if r["reason"] is None]
    assert len(rows) > 25
    prn = np.array([r["prn"] for r in rows])
    orbits = sarvane.Orbits(orbit_dirs[4])
    t = np.datetime64(time, "ns")
    at_reception = orbits.position(prn, time=t)
    d = at_reception.xyz - receiver
    stand_in = np.sqrt(d[:, 0] * d[:, 0] + d[:, 1] * d[:, 1] + d[:, 2] * d[:, 2])  # the tool's rule
    seen = orbits.geometry(prn, time=t, receiver=receiver, pseudorange=stand_in)
    assert seen.ok.all()
    for name, values in (("azimuth", seen.azimuth), ("elevation", seen.elevation), ("x", seen.xyz[:, 0]),
                         ("y", seen.xyz[:, 1]), ("z", seen.xyz[:, 2])):
        assert [from_hex(r[name]) for r in rows] == values.tolist(), name
    assert ((seen.azimuth >= 0) & (seen.azimuth < 360)).all()
    assert np.array_equal(np.sign(seen.elevation), np.sign(seen.sin_elevation))
