"""Bad arguments get Python's own errors, naming what was seen."""
import numpy as np
import pytest

import sarvane
from conftest import WETTZELL

GOOD = dict(prn=[5, 6], week=[2048, 2048], sow=[1000.0, 2000.0])


def ask(orbits, query, prn=GOOD["prn"], week=GOOD["week"], sow=GOOD["sow"], **keywords):
    if query == "geometry":
        keywords.setdefault("receiver", WETTZELL)
        keywords.setdefault("pseudorange", 2e7)
    return getattr(orbits, query)(prn, week, sow, **keywords)


@pytest.mark.parametrize("query", ["position", "state", "geometry"])
@pytest.mark.parametrize("arguments, error, words", [
    (dict(prn=[5, 6, 7]), ValueError, r"cannot be broadcast together: shapes prn \(3,\), week \(2,\), sow \(2,\)"),
    (dict(prn=[5.0, 6.0]), TypeError, r"prn must be integers, got dtype float64 with shape \(2,\)"),
    (dict(prn=["G05", "GPS5"]), ValueError, r"prn at index 1: not a satellite id \(such as G05, E11, or a PRN\): 'GPS5'"),
    (dict(prn=["G05", "E65"]), ValueError, r"prn 65 at index 1 is outside 1 to 64"),
    (dict(prn=["E11", "G05"], sow=[0.0, np.nan]), ValueError, r"seconds of the week at index 1 are not finite"),
    (dict(system="Q"), ValueError, r"system must be the letter of a satellite system \(G, R, E, .*\), got 'Q'"),
    (dict(system=5), TypeError, r"system must be a system's letter such as 'E', got 5"),
    (dict(prn=["G65", "G05"]), ValueError, r"prn 65 at index 0 is outside 1 to 64"),
    (dict(week=np.array(["a", "b"])), TypeError, r"week must be integers, got dtype <U1 with shape \(2,\)"),
    (dict(sow=np.array([1 + 1j])), TypeError, r"sow must be real numbers, got dtype complex128 with shape \(1,\)"),
    (dict(sow=[1000.0, np.nan]), ValueError, r"seconds of the week at index 1 are not finite"),
    (dict(sow=[np.inf, 0.0]), ValueError, r"seconds of the week at index 0 are not finite"),
    (dict(prn=[65, 5]), ValueError, r"prn 65 at index 0 is outside 1 to 64"),
    (dict(prn=[5, 0]), ValueError, r"prn 0 at index 1 is outside 1 to 64"),
    (dict(prn=[5, 257]), ValueError, r"prn 257 at index 1 is outside 1 to 64"),
    (dict(week=[-1, 2048]), ValueError, r"week -1 at index 0 is outside 0 to 65535"),
    (dict(week=[2048, 65536]), ValueError, r"week 65536 at index 1 is outside 0 to 65535"),
    (dict(week=np.array([2**40, 2048])), ValueError, r"week 1099511627776 at index 0 is outside"),
    (dict(week=np.array([2**64 - 1, 0], np.uint64)), ValueError, r"week 18446744073709551615 is out of range"),
    (dict(week=None), TypeError, r"give week and sow, or time"),
    (dict(time=np.datetime64("2019-04-13T12:00", "s")), TypeError, r"either week and sow or time, not both"),
])
def test_bad_queries_are_refused(orbit_dirs, query, arguments, error, words):
    orbits = sarvane.Orbits(orbit_dirs[4])
    with pytest.raises(error, match=words):
        ask(orbits, query, **arguments)


@pytest.mark.parametrize("time, error, words", [
    (np.array(["2019-04-13T12:00", "NaT"], "datetime64[s]"), ValueError, r"time is NaT \(not a time\) at index 1"),
    (np.array([1.5]), TypeError, r"time must be datetime64 values, datetime.datetime values or ISO strings, "
                                 r"got dtype float64 with shape \(1,\)"),
    (np.array(["2019-04-13"], "datetime64[ps]"), TypeError, r"unit 'ps': use nanoseconds or a coarser unit"),
    (np.datetime64("1980-01-05T23:59:59.999999999"), ValueError, r"before the GPS epoch 1980-01-06"),
    (np.datetime64("3300-01-01", "D"), ValueError, r"after GPS week 65535"),
    (np.array([2**62], "datetime64[Y]"), ValueError, r"beyond the years that GPS weeks reach"),
    (np.array([2**62], "datetime64[4s]"), ValueError, r"outside what datetime64\[s\] can hold"),
])
def test_bad_times_are_refused(orbit_dirs, time, error, words):
    orbits = sarvane.Orbits(orbit_dirs[4])
    with pytest.raises(error, match=words):
        orbits.position(5, time=time)


@pytest.mark.parametrize("receiver, pseudorange, error, words", [
    ((1.0, 2.0), 2e7, ValueError, r"receiver must have shape \(3,\) or \(\.\.\., 3\), got shape \(2,\)"),
    (np.zeros((3, 3)), 2e7, ValueError, r"shapes prn \(2,\), week \(2,\), sow \(2,\), receiver \(3,\)"),
    (WETTZELL, [2e7, 2e7, 2e7], ValueError, r"pseudorange \(3,\)"),
    (("a", "b", "c"), 2e7, TypeError, r"receiver must be real numbers, got dtype <U1 with shape \(3,\)"),
    ((np.nan, 0.0, 0.0), 2e7, ValueError, r"receiver position at index 0 is not finite"),
    ((4075.5804, 931.8539, 4801.5682), 2e7, ValueError,
     r"receiver at index 0: the receiver 4075.5804, 931.8539, 4801.5682 lies 6.4 km from the Earth's centre, "
     r"closer than 6000 km: give X, Y, Z in metres"),
    ([WETTZELL, (0.0, 0.0, 0.0)], 2e7, ValueError, r"receiver at index 1: .* closer than 6000 km"),
    ((4075.5804, 931.8539, 4801.5682), None, ValueError, r"receiver at index 0: .* in metres, not kilometres"),
    (WETTZELL, [2e7, np.inf], ValueError, r"pseudorange at index 1 is not finite"),
])
def test_bad_receivers_are_refused(orbit_dirs, receiver, pseudorange, error, words):
    orbits = sarvane.Orbits(orbit_dirs[4])
    with pytest.raises(error, match=words):
        ask(orbits, "geometry", receiver=receiver, pseudorange=pseudorange)


@pytest.mark.parametrize("orbit_type, error", [(5, ValueError), (-1, ValueError), (4.0, TypeError),
                                               (True, TypeError), ("4", TypeError)])
def test_orbit_types_are_0_to_4(tmp_path, orbit_type, error):
    with pytest.raises(error, match="orbit_type"):
        sarvane.Orbits(tmp_path, orbit_type)
    with pytest.raises(error, match="orbit_type"):
        sarvane.convert([__file__], tmp_path, orbit_type)


@pytest.mark.parametrize("ids", [["G05", "G32"], ["g5", " G32 "], np.array([b"G05", b"32"]), ["5", "32"],
                                 np.array(["G05", "G32"], dtype=object)])
def test_satellite_ids_are_the_prns(orbit_dirs, ids):
    orbits = sarvane.Orbits(orbit_dirs[4])
    by_id = orbits.position(ids, 2048, 561600.0)
    by_prn = orbits.position([5, 32], 2048, 561600.0)
    assert by_id.ok.all() and np.array_equal(by_id.xyz.view(np.int64), by_prn.xyz.view(np.int64))


@pytest.mark.parametrize("ids, shown", [("G05\x00", "'G05\\0'"), (["G05", "G05\x00"], "'G05\\0'"),
                                        ([b"G05\x00"], "'G05\\0'"), (["G0\x005"], "'G0\\05'")])
def test_a_nul_in_an_id_is_refused_and_shown(orbit_dirs, ids, shown):
    orbits = sarvane.Orbits(orbit_dirs[4])
    index = len(ids) - 1 if isinstance(ids, list) else 0
    with pytest.raises(ValueError) as refused:
        orbits.position(ids, 2048, 561600.0)
    assert str(refused.value) == f"prn at index {index}: not a satellite id (such as G05, E11, or a PRN): {shown}"


def spelt_in(directory, length):
    """The same directory in exactly `length` bytes: a '/' and "/." segments added."""
    text = directory + ("/" if (length - len(directory)) % 2 else "")
    return text + "/." * ((length - len(text)) // 2)


@pytest.mark.parametrize("satellite, length", [("G05", 238), ("G05", 239), ("E11", 236), ("E11", 237)])
def test_directories_longer_than_the_library_takes_are_refused(orbit_dirs, satellite, length):
    root = spelt_in(orbit_dirs[4], length)
    if satellite == "G05" and length > 238:
        with pytest.raises(ValueError) as refused:
            sarvane.Orbits(root)
        assert str(refused.value) == f"{root}: a directory of 239 bytes, longer than the 238 the library takes"
        return
    orbits = sarvane.Orbits(root)
    if satellite == "E11" and length + 2 > 238:
        with pytest.raises(ValueError) as refused:
            orbits.position(satellite, 2048, 43200.0)
        assert str(refused.value) == f"{root}/E: a directory of 239 bytes, longer than the 238 the library takes"
        return
    answer = orbits.position(satellite, 2048, 43200.0)
    expected = sarvane.Orbits(orbit_dirs[4]).position(satellite, 2048, 43200.0)
    assert answer.ok and np.array_equal(answer.xyz.view(np.int64), expected.xyz.view(np.int64))
