"""Satellites of every system: each answered by an engine on its system's
directory under the orbit directory, bit for bit the C interface's answers
there; mixed arrays answered per system in order; refusals with reasons."""
import os
import pickle

import numpy as np
import pytest

import sarvane
from conftest import WETTZELL, same_bits
from test_reasons import tool_note

WEEK = 2048
# The first bundled day (week 2048 day 0), the only one with every system:
# inside the day, near its end, and beyond its data (the other days hold
# GPS alone).
SOW = np.array([9000.0, 20000.25, 43200.0, 61234.5, 84600.0, 100000.0])
SATELLITES = [("E", 11), ("R", 3), ("C", 8), ("J", 1), ("E", 36)]


@pytest.fixture(scope="module")
def root(orbit_dirs):
    return orbit_dirs[4]


def values(answer, query):
    """The C interface's values of a query: position xyz; state xyz,
    velocity, clock; geometry range, sin_elevation, xyz."""
    if query == "position":
        return answer.xyz
    if query == "state":
        return np.concatenate([answer.xyz, answer.velocity, answer.clock[..., None]], axis=-1)
    return np.concatenate([answer.range[..., None], answer.sin_elevation[..., None], answer.xyz], axis=-1)


def ask(orbits, query, prn, sow, **keywords):
    if query == "geometry":
        keywords.update(receiver=WETTZELL, pseudorange=2.2e7)
    return getattr(orbits, query)(prn, WEEK, sow, clock_source="sp3", **keywords) if query == "state" else \
        getattr(orbits, query)(prn, WEEK, sow, **keywords)


@pytest.mark.parametrize("query", ["position", "state", "geometry"])
@pytest.mark.parametrize("letter, number", SATELLITES)
def test_ids_are_answered_by_their_systems_directory_bit_for_bit(root, c_interface, query, letter, number):
    satellite = f"{letter}{number:02d}"
    got = ask(sarvane.Orbits(root), query, satellite, SOW)
    n = SOW.size
    status, expected = c_interface.answers(query, os.path.join(root, letter), 4, [number] * n, [WEEK] * n, SOW,
                                           receiver=[WETTZELL] * n, pseudorange=[2.2e7] * n)
    assert list(got.ok) == list(status == 1) == [True] * 4 + [False] * 2
    assert same_bits(values(got, query), expected)
    # The same with the number and system=, and on the system's own directory.
    assert same_bits(values(ask(sarvane.Orbits(root), query, number, SOW, system=letter), query), expected)
    own = sarvane.Orbits(os.path.join(root, letter))
    assert same_bits(values(ask(own, query, satellite, SOW), query), expected)
    assert list(got.reason) == [""] * 4 + ["near-data-edge", "outside-data"]
    if query == "geometry":
        # The library takes 0.886 m off the range of numbers 1 to 37 of any
        # system; the distance puts it back.
        assert same_bits(got.distance, got.range + 0.886)


@pytest.mark.parametrize("query", ["position", "state", "geometry"])
def test_a_mixed_array_is_answered_per_system_in_order(root, query):
    satellites = np.array([["E11", "G05", "R03"], ["G05", "C08", "E11"]])
    sow = SOW[[0, 4, 5]]
    orbits = sarvane.Orbits(root)
    got = ask(orbits, query, satellites, sow)
    assert got.ok.shape == (2, 3)
    for index in np.ndindex(2, 3):
        alone = ask(sarvane.Orbits(root), query, satellites[index], sow[index[1]])
        assert same_bits(values(got, query)[index], values(alone, query)), index
        assert (got.ok[index], got.reason[index], got.note[index]) == (alone.ok, alone.reason, alone.note)
    # GPS ids answer as GPS numbers do.
    assert same_bits(values(got, query)[1, 0], values(ask(orbits, query, 5, sow[0]), query))


def test_a_system_absent_under_the_directory_is_not_available_with_its_reason(root):
    p = sarvane.Orbits(root).position(["I02", "G05", "S20"], WEEK, 43200.0)
    assert list(p.ok) == [False, True, False] and np.isnan(p.xyz[[0, 2]]).all()
    assert list(p.reason) == ["no-directory", "", "no-directory"]
    s = sarvane.Orbits(root).state("I02", WEEK, 43200.0)
    assert not s.ok and np.isnan(s.clock) and s.reason == "no-directory"


@pytest.mark.parametrize("below, satellite, sow, code, words", [
    ("", "E11", 84600.0, "near-data-edge", "the data of E11 end at 2019-04-07T23:45:00"),
    ("E", "E11", 84600.0, "near-data-edge", "the data of E11 end at 2019-04-07T23:45:00"),
    ("", "R03", 100000.0, "outside-data", "the data of the orbit directory end at 2019-04-07T23:45:00"),
    ("", "E06", 43200.0, "prn-not-in-file", "ecf20480.ore does not list E06"),
    ("E", "E06", 43200.0, "prn-not-in-file", "ecf20480.ore does not list E06"),
])
def test_notes_of_other_systems_are_the_query_tools(root, below, satellite, sow, code, words):
    directory = os.path.join(root, below) if below else root
    a = sarvane.Orbits(directory).position(satellite, WEEK, sow)
    assert a.reason == code
    assert str(a.note) == tool_note(directory, 4, satellite, WEEK, sow, ())
    # The satellite by its id, and advice that converts its system into the
    # directory given.
    assert words in str(a.note)
    if code != "prn-not-in-file":
        assert str(a.note).endswith(f"; convert with sarvane-convert --out {directory} --systems {satellite[0]} "
                                    "--type 4 <product of 2019-04-08>")


def test_numbers_of_another_system_and_bad_systems_are_refused(root):
    galileo = sarvane.Orbits(os.path.join(root, "E"))
    with pytest.raises(ValueError, match="holds Galileo files .*: GPS satellites are not answered from it"):
        galileo.position(11, WEEK, 43200.0)
    with pytest.raises(ValueError, match="holds Galileo files .*: GLONASS satellites are not answered from it"):
        galileo.position("R03", WEEK, 43200.0)
    with pytest.raises(ValueError, match=r"system must be the letter of a satellite system \(G, R, E, C, J, .*\), got 'X'"):
        galileo.position(11, WEEK, 43200.0, system="X")
    with pytest.raises(TypeError, match="satellite ids name their own system"):
        galileo.position("E11", WEEK, 43200.0, system="E")
    assert galileo.position("E11", WEEK, 43200.0).ok


def test_a_copy_reopens_every_system(root):
    orbits = sarvane.Orbits(root)
    first = orbits.geometry(["E11", "G05", "J01"], WEEK, 43200.0, receiver=WETTZELL)
    copy = pickle.loads(pickle.dumps(orbits))
    again = copy.geometry(["E11", "G05", "J01"], WEEK, 43200.0, receiver=WETTZELL)
    assert same_bits(first.xyz, again.xyz) and same_bits(first.range, again.range)
    assert (copy.directory, copy.orbit_type) == (orbits.directory, orbits.orbit_type)
