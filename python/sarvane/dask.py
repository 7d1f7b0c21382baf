"""The queries of dask arrays, answered chunk by chunk where the chunks are
computed: on the threads of a process or the workers of a
``dask.distributed`` cluster, each process opening the orbits once and
reusing them for every chunk it answers.

    import dask.array as da
    import sarvane, sarvane.dask

    orbits = sarvane.Orbits("/data/orbits", orbit_type=4)
    p = sarvane.dask.position(orbits, prn, week, sow)   # dask arrays
    xyz, ok = dask.compute(p.xyz, p.ok)

prn, week and sow (and pseudorange, receiver) are 1-D arrays of one length,
dask or numpy (numpy ones and scalars are broadcast to the first dask
array's chunks). Every chunk is answered as ``Orbits`` answers it in one
call, so the values are those of the same queries asked of ``Orbits`` in
chunks of the same bounds: bit for bit those of one call for orbit types 0,
1, 2 and 4 with every file present.
"""
from __future__ import annotations

import threading
from collections import namedtuple

import dask.array as da
import numpy as np

from . import Orbits

__all__ = ["Positions", "States", "Geometries", "position", "state", "geometry"]

#: Lazy positions: ``xyz`` (n, 3) m and ``ok`` (n,) bool dask arrays.
Positions = namedtuple("Positions", "xyz ok")
#: Lazy states: ``xyz`` (n, 3) m, ``velocity`` (n, 3) m/s, ``clock`` (n,)
#: s, ``relativity`` (n,) s and ``ok`` (n,) bool, as ``Orbits.state``
#: gives them (a clock not available is NaN).
States = namedtuple("States", "xyz velocity clock relativity ok")
#: Lazy geometry: ``range`` (n,) m, ``sin_elevation`` (n,), ``xyz`` (n, 3)
#: m and ``ok`` (n,) bool, as ``Orbits.geometry`` gives them.
Geometries = namedtuple("Geometries", "range sin_elevation xyz ok")

# The orbits this process opened, by directory and orbit type, reused by
# every chunk it answers.
_opened = {}
_opening = threading.Lock()


def _orbits(directory, orbit_type):
    with _opening:
        key = (directory, orbit_type)
        if key not in _opened:
            _opened[key] = Orbits(directory, orbit_type)
        return _opened[key]


# What one chunk of each query gives, as the columns of one float64 array
# (booleans as 0 and 1), so that one task answers each chunk once.
def _position_chunk(prn, week, sow, *, directory, orbit_type):
    p = _orbits(directory, orbit_type).position(prn, week, sow)
    return np.column_stack([p.xyz, p.ok])


def _state_chunk(prn, week, sow, *, directory, orbit_type, clock_source):
    s = _orbits(directory, orbit_type).state(prn, week, sow, clock_source=clock_source)
    return np.column_stack([s.xyz, s.velocity, s.clock, s.relativity, s.ok])


def _geometry_chunk(prn, week, sow, pseudorange, x, y, z, *, directory, orbit_type):
    g = _orbits(directory, orbit_type).geometry(prn, week, sow, receiver=np.column_stack([x, y, z]),
                                                pseudorange=pseudorange)
    return np.column_stack([g.range, g.sin_elevation, g.xyz, g.ok])


def _columns(orbits, chunk, width, arrays, **options):
    if not isinstance(orbits, Orbits):
        raise TypeError(f"orbits must be a sarvane.Orbits, got {type(orbits).__name__}")
    first = next((a for a in arrays if isinstance(a, da.Array)), None)
    if first is None:
        raise TypeError("give the queries as dask arrays (at least one of them)")
    if first.ndim != 1:
        raise ValueError(f"the query arrays must be 1-D, got shape {first.shape}")
    chunks = first.chunks
    given = []
    for a in arrays:
        a = da.asarray(a) if isinstance(a, da.Array) else da.from_array(np.broadcast_to(a, first.shape),
                                                                         chunks=chunks)
        if a.shape != first.shape:
            raise ValueError(f"the query arrays differ in shape: {a.shape} and {first.shape}")
        given.append(a.rechunk(chunks))
    return da.map_blocks(chunk, *given, dtype=np.float64, chunks=(chunks[0], (width,)), new_axis=1,
                         directory=orbits.directory, orbit_type=orbits.orbit_type, **options)


def position(orbits, prn, week, sow):
    """Satellite positions of Orbits.position, chunk by chunk. Returns Positions."""
    c = _columns(orbits, _position_chunk, 4, [prn, week, sow])
    return Positions(c[:, 0:3], c[:, 3] == 1)


def state(orbits, prn, week, sow, *, clock_source="auto"):
    """Satellite states of Orbits.state, chunk by chunk. Returns States."""
    c = _columns(orbits, _state_chunk, 9, [prn, week, sow], clock_source=clock_source)
    return States(c[:, 0:3], c[:, 3:6], c[:, 6], c[:, 7], c[:, 8] == 1)


def geometry(orbits, prn, week, sow, *, receiver, pseudorange):
    """What receivers see, of Orbits.geometry, chunk by chunk: receiver (n, 3)
    or (3,) m Earth-fixed, pseudorange (n,) m. Returns Geometries."""
    rx = receiver if isinstance(receiver, da.Array) else np.asarray(receiver, np.float64)
    if rx.shape[-1:] != (3,):
        raise ValueError(f"receiver must have shape (3,) or (n, 3), got shape {rx.shape}")
    c = _columns(orbits, _geometry_chunk, 6, [prn, week, sow, pseudorange, rx[..., 0], rx[..., 1], rx[..., 2]])
    return Geometries(c[:, 0], c[:, 1], c[:, 2:5], c[:, 5] == 1)
