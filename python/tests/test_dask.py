"""sarvane.dask on a dask.distributed cluster of two worker processes: the
answers are those of one process, bit for bit; and Orbits pickle."""
import pickle

import numpy as np
import pytest

import sarvane
from conftest import WETTZELL, same_bits

da = pytest.importorskip("dask.array")
distributed = pytest.importorskip("distributed")
import sarvane.dask  # noqa: E402

CHUNK = 5000


@pytest.fixture(scope="module")
def client():
    # Two worker processes on loopback, with time to start on a busy machine.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None, death_timeout=300) as cluster:
        with distributed.Client(cluster, timeout=300) as c:
            c.wait_for_workers(2, timeout=300)
            yield c


def queries(n=4 * CHUNK + 321, seed=11):
    rng = np.random.default_rng(seed)
    t = rng.uniform(4 * 3600.0, 236 * 3600.0, n)
    week = 2048 + (t >= sarvane.SECONDS_PER_WEEK)
    return rng.integers(1, 33, n), week, t - (week - 2048) * sarvane.SECONDS_PER_WEEK


def test_orbits_pickle_as_their_directory_and_orbit_type(orbit_dirs):
    orbits = sarvane.Orbits(orbit_dirs[2], 2)
    copy = pickle.loads(pickle.dumps(orbits))
    assert (copy.directory, copy.orbit_type) == (orbits.directory, 2)
    prn, week, sow = queries(500)
    assert same_bits(copy.position(prn, week, sow).xyz, orbits.position(prn, week, sow).xyz)


def chunked(*arrays):
    return [da.from_array(a, chunks=CHUNK) for a in arrays]


def in_chunks(call, n):
    """One process's answers, one call per chunk of the dask arrays' bounds."""
    parts = [call(slice(i, min(i + CHUNK, n))) for i in range(0, n, CHUNK)]
    return [np.concatenate(p) for p in zip(*parts)]


@pytest.mark.parametrize("orbit_type", [0, 4])
def test_a_cluster_answers_as_one_process(client, orbit_dirs, orbit_type):
    orbits = sarvane.Orbits(orbit_dirs[orbit_type], orbit_type)
    prn, week, sow = queries()
    n = prn.size
    pseudorange = np.full(n, 2.2e7)
    dprn, dweek, dsow, dpr = chunked(prn, week, sow, pseudorange)

    p = sarvane.dask.position(orbits, dprn, dweek, dsow)
    s = sarvane.dask.state(orbits, dprn, dweek, dsow, clock_source="sp3")
    g = sarvane.dask.geometry(orbits, dprn, dweek, dsow, receiver=WETTZELL, pseudorange=dpr)
    got = client.compute([p.xyz, p.ok, *s, *g], sync=True, timeout=600)

    local = sarvane.Orbits(orbit_dirs[orbit_type], orbit_type)

    def position(c):
        a = local.position(prn[c], week[c], sow[c])
        return a.xyz, a.ok

    def state(c):
        a = local.state(prn[c], week[c], sow[c], clock_source="sp3")
        return a.xyz, a.velocity, a.clock, a.relativity, a.ok

    def geometry(c):
        a = local.geometry(prn[c], week[c], sow[c], receiver=WETTZELL, pseudorange=pseudorange[c])
        return a.range, a.sin_elevation, a.xyz, a.ok

    want = in_chunks(position, n) + in_chunks(state, n) + in_chunks(geometry, n)
    assert want[1].mean() > 0.9
    for g_, w in zip(got, want):
        assert g_.shape == w.shape
        assert same_bits(g_, w) if w.dtype.kind == "f" else np.array_equal(g_, w)


# Satellites of every system, given by their ids, on the first bundled day
# (the one with every system): each chunk mixes them.
IDS = np.array(["G05", "E11", "R05", "C21", "J01", "E14", "C08", "R17", "G31", "E30", "C02"])


def test_a_cluster_answers_ids_of_every_system_as_one_process(client, orbit_dirs):
    orbits = sarvane.Orbits(orbit_dirs[4], 4)
    rng = np.random.default_rng(5)
    n = 2 * CHUNK + 77
    sat = rng.choice(IDS, n)
    week = np.full(n, 2048)
    sow = rng.uniform(4 * 3600.0, 20 * 3600.0, n)
    pseudorange = np.full(n, 2.2e7)
    dsat, dweek, dsow, dpr = chunked(sat, week, sow, pseudorange)

    p = sarvane.dask.position(orbits, dsat, dweek, dsow)
    s = sarvane.dask.state(orbits, dsat, dweek, dsow, clock_source="sp3")
    g = sarvane.dask.geometry(orbits, dsat, dweek, dsow, receiver=WETTZELL, pseudorange=dpr)
    got = client.compute([p.xyz, p.ok, *s, *g], sync=True, timeout=600)

    local = sarvane.Orbits(orbit_dirs[4], 4)
    a = local.position(sat, week, sow)
    b = local.state(sat, week, sow, clock_source="sp3")
    c = local.geometry(sat, week, sow, receiver=WETTZELL, pseudorange=pseudorange)
    want = [a.xyz, a.ok, b.xyz, b.velocity, b.clock, b.relativity, b.ok, c.range, c.sin_elevation, c.xyz, c.ok]
    # Every id is answered, each by its own system's files.
    assert a.ok.all() and b.ok.all()
    assert set(sat) == set(IDS)
    for g_, w in zip(got, want):
        assert g_.shape == w.shape
        assert same_bits(g_, w) if w.dtype.kind == "f" else np.array_equal(g_, w)


def test_the_queries_must_be_one_dimensional_dask_arrays(orbit_dirs):
    orbits = sarvane.Orbits(orbit_dirs[4], 4)
    with pytest.raises(TypeError, match="dask arrays"):
        sarvane.dask.position(orbits, 5, 2048, 86400.0)
    with pytest.raises(ValueError, match="1-D"):
        sarvane.dask.position(orbits, da.ones((2, 2), dtype=int), 2048, 86400.0)
    with pytest.raises(TypeError, match="sarvane.Orbits"):
        sarvane.dask.position(orbit_dirs[4], da.ones(3, dtype=int), 2048, 86400.0)
