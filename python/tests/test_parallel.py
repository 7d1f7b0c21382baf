"""Queries answered in parallel: on threads of the library (threads=N), the
answers of one thread bit for bit."""
import numpy as np
import pytest

import sarvane
from conftest import WETTZELL, same_bits


def random_queries(n, seed):
    """Random satellites at random times inside the ten days, in no order."""
    rng = np.random.default_rng(seed)
    t = rng.uniform(4 * 3600.0, 236 * 3600.0, n)
    week = 2048 + (t >= sarvane.SECONDS_PER_WEEK)
    return rng.integers(1, 33, n), week, t - (week - 2048) * sarvane.SECONDS_PER_WEEK


def answers(orbits, query, prn, week, sow, threads):
    if query == "position":
        a = orbits.position(prn, week, sow, threads=threads)
        return a.ok, [a.xyz]
    if query == "state":
        a = orbits.state(prn, week, sow, clock_source="sp3", threads=threads)
        return a.ok, [a.xyz, a.velocity, a.clock, a.relativity]
    a = orbits.geometry(prn, week, sow, receiver=WETTZELL, pseudorange=2.2e7, threads=threads)
    return a.ok, [a.range, a.sin_elevation, a.xyz]


@pytest.mark.parametrize("orbit_type", [0, 2, 4])
@pytest.mark.parametrize("query", ["position", "state", "geometry"])
def test_threads_give_the_answers_of_one_thread(orbit_dirs, orbit_type, query):
    prn, week, sow = random_queries(4 * 4096 + 123, 5)
    one = answers(sarvane.Orbits(orbit_dirs[orbit_type], orbit_type), query, prn, week, sow, 1)
    orbits = sarvane.Orbits(orbit_dirs[orbit_type], orbit_type)
    for threads in (4, 3):  # the second call reuses the engines of the first
        ok, values = answers(orbits, query, prn, week, sow, threads)
        assert np.array_equal(ok, one[0]) and ok.mean() > 0.9
        for got, want in zip(values, one[1]):
            assert same_bits(got, want)


@pytest.mark.parametrize("threads, error", [(0, ValueError), (sarvane.MAX_THREADS + 1, ValueError),
                                            (2.0, TypeError), (True, TypeError)])
def test_threads_must_be_a_count(orbit_dirs, threads, error):
    with pytest.raises(error, match="threads"):
        sarvane.Orbits(orbit_dirs[4], 4).position(5, 2048, 86400.0, threads=threads)
