"""GNSS satellite positions, velocities and clocks interpolated from precise
orbits in EF18 files, vectorised over numpy arrays.

Units and frames, everywhere in the package: positions in metres in the
Earth-fixed frame of the orbit files, velocities in m/s, clock offsets in
seconds, ranges in metres, angles in degrees. Times are GPS time (no leap
seconds): a GPS week with seconds of that week, or times: numpy
``datetime64`` values and naive ``datetime.datetime`` values and ISO strings
read on the GPS time scale, aware ``datetime.datetime`` values and ISO
strings ending in ``Z`` or an offset converted from UTC.

Queries broadcast their arguments against each other, as numpy operations
do, and give arrays of the broadcast shape. A value that is not available is
NaN, with ``ok`` False, a code in ``reason`` and a sentence in ``note``.
"""
from __future__ import annotations

import datetime
import errno
import os
import re
import threading

import numpy as np

from . import _sarvane

__all__ = [
    "ConvertError",
    "Geometry",
    "GPS_EPOCH",
    "MAX_THREADS",
    "Orbits",
    "Position",
    "REASONS",
    "CLOCK_SOURCES",
    "SECONDS_PER_WEEK",
    "SYSTEMS",
    "State",
    "convert",
    "convert_clocks",
    "gps_from_utc",
    "gps_time",
    "read_ef18",
]

ConvertError = _sarvane.ConvertError
ConvertError.__doc__ = "A conversion failed; the message names the file and, where there is one, the line."

#: The version of the loaded library, "MAJOR.MINOR.PATCH".
__version__ = _sarvane.__version__
#: Seconds in a GPS week.
SECONDS_PER_WEEK = 7 * 86400
#: The start of GPS time, week 0 second 0.
GPS_EPOCH = np.datetime64("1980-01-06T00:00:00", "ns")
#: The codes that ``reason`` holds for a value that is not available.
REASONS = _sarvane.REASONS + _sarvane.PRECISE_CLOCK_REASONS
#: The satellite systems by their SP3 letters: {"G": "GPS", "R": "GLONASS", "E": "Galileo", ...}.
SYSTEMS = dict(_sarvane.SYSTEMS)
#: The sources of a state's clock: "auto" (the precise clock where the
#: directory holds clock files, else the SP3 clock), "precise", "sp3".
CLOCK_SOURCES = ("auto", "precise", "sp3")

_NS = 10**9
_WEEK_NS = SECONDS_PER_WEEK * _NS
_INT64_MAX = np.iinfo(np.int64).max
_NAT = np.iinfo(np.int64).min
# Nanoseconds per datetime64 unit, for the units that divide a week and the
# distance from 1970-01-01 to the GPS epoch; others are brought to one of
# these first.
_UNIT_NS = {"D": 86400 * _NS, "h": 3600 * _NS, "m": 60 * _NS, "s": _NS, "ms": 10**6, "us": 10**3, "ns": 1}
_EPOCH_NS = int(GPS_EPOCH.astype(np.int64))  # since 1970-01-01


_NO_PSEUDORANGES = np.zeros(0)


def _first(mask):
    return int(np.flatnonzero(mask)[0])


# The end of an ISO time that places it in UTC: Z, or an offset from UTC.
# An ISO date, alone or with a time (numpy also reads "now" and "today").
_ISO_DATE = re.compile(r"\d{4}-\d\d-\d\d(?:[T ]|$)")
_ZONE = re.compile(r"^(?P<time>.*?[T ]\d[\d:.,]*)(?P<zone>Z|z|(?P<sign>[+-])(?P<hh>\d\d)(?::?(?P<mm>\d\d))?)$")


def _gps_nanoseconds_of(name, index, item):
    """(nanoseconds since 1970 of item read as written, whether it is UTC) for
    one datetime.datetime, ISO string or numpy datetime64."""
    if isinstance(item, bytes):
        item = item.decode("ascii", "replace")
    if isinstance(item, str):
        text = item.strip()
        zone = _ZONE.match(text)
        offset_ns = 0
        if zone:
            text = zone["time"]
            if zone["sign"]:
                minutes = int(zone["hh"]) * 60 + int(zone["mm"] or 0)
                offset_ns = (-1 if zone["sign"] == "-" else 1) * minutes * 60 * _NS
        try:
            if not _ISO_DATE.match(text):
                raise ValueError(text)
            value = np.datetime64(text, "ns")
        except ValueError:
            raise ValueError(f"{name} at index {index}: not an ISO date and time: {item!r}") from None
        if np.isnat(value):
            raise ValueError(f"{name} at index {index}: not an ISO date and time: {item!r}")
        return int(value.astype(np.int64)) - offset_ns, zone is not None
    if isinstance(item, datetime.datetime):
        offset = item.utcoffset()
        naive = item.replace(tzinfo=None)
        ns = int(np.datetime64(naive, "us").astype(np.int64)) * 1000
        return (ns, False) if offset is None else (ns - (offset // datetime.timedelta(microseconds=1)) * 1000, True)
    if isinstance(item, np.datetime64):
        return int(item.astype("datetime64[ns]").astype(np.int64)), False
    raise TypeError(f"{name} at index {index}: not a time: {item!r} of type {type(item).__name__}")


def _as_datetime64(name, value):
    """value as datetime64 on the GPS scale: datetime64 arrays as they are;
    datetime.datetime values and ISO strings one by one, those given in UTC
    (aware values, strings with Z or an offset) converted by the leap-second
    table; anything else unchanged, for _datetimes to refuse."""
    if isinstance(value, (str, bytes, datetime.datetime)):
        value = np.array(value, dtype=object)
    a = np.asarray(value)
    if a.dtype.kind not in "OUS":
        return a
    items = a.reshape(-1)
    ns = np.empty(items.size, np.int64)
    utc = np.zeros(items.size, bool)
    for i, item in enumerate(items):
        ns[i], utc[i] = _gps_nanoseconds_of(name, i, item)
    times = ns.view("datetime64[ns]")
    if utc.any():
        times[utc] = gps_from_utc(times[utc])
    return times.reshape(a.shape)


def _datetimes(name, value, kinds="numpy datetime64 values"):
    """value as datetime64 of one of _UNIT_NS's units, and that unit."""
    t = np.asarray(value)
    if t.dtype.kind != "M":
        raise TypeError(f"{name} must be {kinds}, got dtype {t.dtype} with shape {t.shape}")
    unit, count = np.datetime_data(t.dtype)
    raw = t.view(np.int64)
    nat = raw == _NAT
    if nat.any():
        raise ValueError(f"{name} is NaT (not a time) at index {_first(nat.reshape(-1))}")
    if unit in ("Y", "M", "W"):
        # Calendar units and weeks (which start on 1970-01-01, a Thursday) as days.
        if raw.size and np.abs(raw).max() > 10**6:
            raise ValueError(f"{name} lies beyond the years that GPS weeks reach")
        return t.astype("datetime64[D]"), "D"
    if unit not in _UNIT_NS:
        raise TypeError(f"{name} has datetime64 unit {unit!r}: use nanoseconds or a coarser unit")
    if count != 1:
        if raw.size and np.abs(raw).max() > _INT64_MAX // count:
            raise ValueError(f"{name} lies outside what datetime64[{unit}] can hold")
        return t.astype(f"datetime64[{unit}]"), unit
    return t, unit


def _week_seconds(time):
    """GPS week and seconds of the week of datetime64 GPS times.

    Exact: the whole units since the GPS epoch are split into weeks and a
    remainder in integers; the seconds are the double nearest to that
    remainder (the one rounding of one division).
    """
    t, unit = _datetimes("time", _as_datetime64("time", time),
                         "datetime64 values, datetime.datetime values or ISO strings")
    step = _UNIT_NS[unit]
    per_week = _WEEK_NS // step
    raw = t.view(np.int64)
    epoch = _EPOCH_NS // step
    early = raw < epoch
    if early.any():
        raise ValueError(f"time {t.reshape(-1)[_first(early.reshape(-1))]} is before the GPS epoch 1980-01-06")
    since = raw - epoch
    week = since // per_week
    late = week > _sarvane.MAX_GPS_WEEK
    if late.any():
        raise ValueError(f"time {t.reshape(-1)[_first(late.reshape(-1))]} is after GPS week {_sarvane.MAX_GPS_WEEK}")
    remainder = (since - week * per_week) * step  # ns into the week, below 2^53
    return week, remainder / float(_NS)


def _integers(name, value):
    a = np.asarray(value)
    if a.dtype.kind not in "iu" and not (a.size == 0 and a.dtype.kind == "f"):
        raise TypeError(f"{name} must be integers, got dtype {a.dtype} with shape {a.shape}")
    if a.dtype == np.uint64 and a.size and a.max() > _INT64_MAX:
        raise ValueError(f"{name} {a.max()} is out of range")
    return a


def _system(system):
    """The letter of a system= argument, GPS for None."""
    if system is None:
        return "G"
    if not isinstance(system, str):
        raise TypeError(f"system must be a system's letter such as 'E', got {system!r}")
    if system not in SYSTEMS:
        raise ValueError(f"system must be the letter of a satellite system ({', '.join(SYSTEMS)}), got {system!r}")
    return system


def _satellites(value, system):
    """(system letters, numbers) of satellite numbers of `system` (GPS by
    default) or of satellite ids ("G05", "E11", "5"): the letters one str
    where all are of one system, else an array of them."""
    a = np.asarray(value)
    if a.dtype.kind in "US" or (a.dtype.kind == "O" and all(isinstance(v, (str, bytes)) for v in a.flat)):
        if system is not None:
            raise TypeError("system= goes with satellite numbers: satellite ids name their own system")
        if a.dtype.kind in "US" and not isinstance(value, np.ndarray):
            # numpy's str and bytes arrays drop trailing NULs: keep the ids as given.
            a = np.asarray(value, dtype=object)
        ids = [v.decode("ascii", "replace") if isinstance(v, bytes) else str(v) for v in a.flat]
        letters, numbers = _sarvane.satellite_ids(ids)
        distinct = set(letters)
        letters = letters[0] if len(distinct) == 1 else np.array(list(letters), "U1").reshape(a.shape)
        return ("G" if not distinct else letters), numbers.reshape(a.shape)
    return _system(system), _integers("prn", a)


def _reals(name, value):
    a = np.asarray(value)
    if a.dtype.kind not in "fiu":
        raise TypeError(f"{name} must be real numbers, got dtype {a.dtype} with shape {a.shape}")
    return a


#: The most threads a query call takes.
MAX_THREADS = _sarvane.MAX_THREADS


def _threads(threads):
    if isinstance(threads, bool) or not isinstance(threads, (int, np.integer)):
        raise TypeError(f"threads must be an integer 1 to {MAX_THREADS}, got {threads!r}")
    if not 1 <= threads <= MAX_THREADS:
        raise ValueError(f"threads must be 1 to {MAX_THREADS}, got {threads}")
    return int(threads)


def _check_orbit_type(orbit_type):
    last = _sarvane.ORBIT_TYPE_COUNT - 1
    if isinstance(orbit_type, bool) or not isinstance(orbit_type, (int, np.integer)):
        raise TypeError(f"orbit_type must be an integer 0 to {last}, got {orbit_type!r}")
    if not 0 <= orbit_type <= last:
        raise ValueError(f"orbit_type must be 0 to {last}, got {orbit_type}")


def _flat(a, shape, dtype):
    return np.ascontiguousarray(np.broadcast_to(a, shape), dtype=dtype).reshape(-1)


class _Queries:
    """The query arrays broadcast, flat, in the types of the compiled loops."""

    def __init__(self, prn, week, sow, time, system=None, **extra):
        if time is not None:
            if week is not None or sow is not None:
                raise TypeError("give either week and sow or time, not both")
            week, sow = _week_seconds(time)
        elif week is None or sow is None:
            raise TypeError("give week and sow, or time")
        letters, prn = _satellites(prn, system)
        arrays = {"prn": prn, "week": _integers("week", week), "sow": _reals("sow", sow)}
        shapes = {name: a.shape for name, a in arrays.items()}
        shapes.update(extra)
        try:
            self.shape = np.broadcast_shapes(*shapes.values())
        except ValueError:
            seen = ", ".join(f"{name} {shape}" for name, shape in shapes.items())
            raise ValueError(f"the query arrays cannot be broadcast together: shapes {seen}") from None
        self.prn = _flat(arrays["prn"], self.shape, np.int64)
        self.week = _flat(arrays["week"], self.shape, np.int64)
        self.sow = _flat(arrays["sow"], self.shape, np.float64)
        # The queries of each system: (letter, their indices, None for all).
        if isinstance(letters, str):
            self.groups = [(letters, None)]
        else:
            flat = _flat(letters, self.shape, "U1")
            self.groups = [(letter, np.flatnonzero(flat == letter)) for letter in np.unique(flat)]

    def shaped(self, a, *trailing):
        return a.reshape(self.shape + trailing)


class _Answer:
    __slots__ = ("ok", "_reason", "_note", "_ask", "_complete", "_given")

    def __init__(self, ok, ask, complete=None, given=None):
        self.ok = ok
        self._reason = None
        self._note = None
        self._ask = ask
        # Where every value is given: ok, or less where a part of an answer
        # that is ok may still be missing (a state's clock).
        self._complete = ok if complete is None else complete
        # Reasons already known (the precise clock's): (codes, notes), "" where none.
        self._given = given

    def _find_reasons(self):
        if self._reason is None:
            orbits, query, q, pseudorange = self._ask
            known = self._complete.reshape(-1)
            if self._given is not None:
                known = known | (self._given[0] != "")
            codes, notes = orbits._per_system(q, lambda source, letter, prn, week, sow, part: source.reasons(
                query, prn, week, sow, part(known), part(pseudorange) if pseudorange.size else pseudorange))
            if self._given is not None:
                codes = np.where(self._given[0] != "", self._given[0], codes)
                notes = np.where(self._given[0] != "", self._given[1], notes)
            self._reason, self._note = q.shaped(codes), q.shaped(notes)
            self._ask = None
            self._given = None

    @property
    def reason(self):
        """Why each value is not available: a code of REASONS, "" where every value is given.

        Found when first read, from what the orbit directory holds then.
        """
        self._find_reasons()
        return self._reason

    @property
    def note(self):
        """The reason of each unavailable value in one sentence (as the query
        tool words it: the file looked for, the data's span), "" where every value is given."""
        self._find_reasons()
        return self._note

    def __repr__(self):
        fields = ", ".join(f"{name}={getattr(self, name)!r}" for name in self._fields)
        return f"{type(self).__name__}({fields})"


class Position(_Answer):
    """Satellite positions: ``xyz`` (..., 3) in m, Earth-fixed; ``ok`` (...) bool."""

    __slots__ = ("xyz",)
    _fields = ("xyz", "ok")


class State(_Answer):
    """Satellite states: ``xyz`` (..., 3) m, ``velocity`` (..., 3) m/s,
    ``clock`` (...) s (the satellite clock's offset, the product's, without
    the periodic relativistic term), ``relativity`` (...) s (that term,
    -2 r.v / c^2 of ``xyz`` and ``velocity``), ``ok`` (...) bool.

    ``ok`` says that the position and the velocity are given. The clock has
    its own availability: where only the satellite's clock sample is flagged
    in the files, ``ok`` is True and ``clock`` alone is NaN, with ``reason``
    "clock-flagged"; ``relativity`` is given wherever ``ok`` is.

    ``clock_source`` says which clock ``clock`` holds: "precise" (the
    precise clock files, interpolated linearly between their 30-s or 5-s
    samples; where they cannot serve a time the clock is NaN with a
    "clock-..." reason, never the SP3 clock) or "sp3" (the orbit files').
    The precise clock is given wherever the clock files hold the time, also
    where ``ok`` is False (no orbit there, such as at the orbits' data edge
    or in a directory of clock files alone); ``reason`` is then the orbit's.
    """

    __slots__ = ("xyz", "velocity", "clock", "relativity", "clock_source")
    _fields = ("xyz", "velocity", "clock", "clock_source", "relativity", "ok")


class Geometry(_Answer):
    """What a receiver sees: ``range`` (...) m, the range corrected for the
    Earth's rotation, 0.886 m shorter than the distance for satellite
    numbers 1 to 37 (of every system: the library's reduction);
    ``distance`` (...) m, that range with the 0.886 m added back (one rounding
    away from the distance before the reduction); ``sin_elevation`` (...);
    ``xyz`` (..., 3) m, the satellite at transmission time in the
    Earth-fixed frame of reception; ``azimuth`` and ``elevation`` (...)
    degrees, from the receiver's local east-north-up frame; ``pseudorange``
    (...) m, the one given or, without one, the distance that stood in for
    it; ``ok`` (...) bool.
    """

    __slots__ = ("range", "distance", "sin_elevation", "xyz", "pseudorange", "_receiver", "_direction")
    _fields = ("range", "distance", "sin_elevation", "xyz", "pseudorange", "ok")

    def _directions(self):
        if self._direction is None:
            azimuth, elevation = _sarvane.azimuth_elevation(self._receiver, self.xyz.reshape(-1, 3))
            shape = self.ok.shape
            self._direction = (azimuth.reshape(shape), elevation.reshape(shape))
        return self._direction

    @property
    def azimuth(self):
        """Azimuth of the satellite from the receiver, degrees clockwise from north, 0 to 360."""
        return self._directions()[0]

    @property
    def elevation(self):
        """Elevation of the satellite above the receiver's horizon, degrees, -90 to 90."""
        return self._directions()[1]


class Orbits:
    """The orbits of one directory of EF18 files of one orbit type: GPS in
    it, each other system in the directory of its letter below it (as
    ``convert`` writes them), each system served by an engine of its own,
    opened at the system's first query.

    ``orbit_type`` chooses the file family: 0 weekly ``.eph``, 1 weekly
    ``.prc``, 2 daily ``.orb``, 3 half-day ``.orb``, 4 daily ``.ore`` (wide
    encoding). A directory that does not exist (or lacks files) is no error:
    its queries answer not available.

    Each object holds a lock: threads that share one take turns, while the
    queries of different objects run in parallel (the loops run with the
    interpreter lock released).

    Objects pickle as their directory and orbit type: a copy (in another
    process, as ``sarvane.dask`` sends them to workers) opens the same
    files afresh.
    """

    def __init__(self, directory, orbit_type=4):
        _check_orbit_type(orbit_type)
        self._directory = os.fspath(directory)
        self._native = _native_path(self._directory)
        self._orbit_type = int(orbit_type)
        # One engine per system, opened on its first query.
        self._sources = {}
        self._opening = threading.Lock()
        self._precise = _sarvane.PreciseClockSource(self._native)

    def _source(self, letter):
        """The engine of a system's satellites, on its directory under this one."""
        source = self._sources.get(letter)
        if source is None:
            with self._opening:
                source = self._sources.get(letter)
                if source is None:
                    source = _sarvane.OrbitSource(self._native, self._orbit_type, letter)
                    self._sources[letter] = source
        return source

    def _per_system(self, q, call):
        """call(source, letter, prn, week, sow, part) answered by each
        system's engine for its queries (part(a) takes them from a flat array
        of all queries), its arrays put back in the order of the queries."""
        if len(q.groups) == 1:
            letter = q.groups[0][0]
            return call(self._source(letter), letter, q.prn, q.week, q.sow, lambda a: a)
        # Faults are named by their index among all the queries.
        _sarvane.check_queries(q.prn, q.week, q.sow)
        n = q.prn.size
        out = None
        for letter, index in q.groups:
            answers = call(self._source(letter), letter, q.prn[index], q.week[index], q.sow[index],
                           lambda a, index=index: a[index])
            if out is None:
                out = [np.empty((n,) + a.shape[1:], object if a.dtype.kind == "U" else a.dtype) for a in answers]
            for whole, a in zip(out, answers):
                whole[index] = a
        return tuple(a.astype(str) if a.dtype == object else a for a in out)

    @property
    def directory(self):
        """The directory of the EF18 files."""
        return self._directory

    @property
    def orbit_type(self):
        """The orbit type, 0 to 4."""
        return self._orbit_type

    def __repr__(self):
        return f"Orbits({self._directory!r}, orbit_type={self.orbit_type})"

    def __reduce__(self):
        # A copy, in this process or another, opens the same directory with
        # the same orbit type; its files and windows are its own.
        return (type(self), (self._directory, self.orbit_type))

    def position(self, prn, week=None, sow=None, *, time=None, system=None, threads=1):
        """Satellite positions at GPS times.

        prn: satellite numbers 1 to 64 of ``system`` (a letter: "G", GPS, by
        default, "E", "R", "C", "J", ...), or satellite ids as strings ("E11",
        "G05", "G5", "5" for GPS), of any systems at once. week: GPS weeks 0 to 65535. sow: seconds of the week
        (s). Or time in place of week and sow: datetime64 values or naive
        datetime.datetime values or ISO strings on the GPS time scale; aware
        datetime.datetime values and ISO strings ending in Z or an offset
        are UTC, converted by the leap-second table. All broadcast together.
        threads: how many threads answer the queries (1 to MAX_THREADS): the
        queries in time order are cut into that many parts of at least 4096,
        each answered by an engine of its own (kept for later calls, one
        engine and its files in memory per thread); the answers are those of
        one thread, bit for bit, for orbit types 0, 1, 2 and 4 with every
        file present (for type 3 a time that two half-day files hold may be
        answered from the other near a part's first times).

        Returns a Position: ``xyz`` (..., 3) m Earth-fixed, ``ok``, ``reason``.
        """
        q = _Queries(prn, week, sow, time, system)
        threads = _threads(threads)
        xyz, ok = self._per_system(q, lambda source, letter, p, w, t, part: source.position(p, w, t, threads))
        answer = Position(q.shaped(ok), (self, "position", q, _NO_PSEUDORANGES))
        answer.xyz = q.shaped(xyz, 3)
        return answer

    def state(self, prn, week=None, sow=None, *, time=None, system=None, clock_source="auto", threads=1):
        """Satellite position (m), velocity (m/s) and clock offset (s) at GPS times.

        Arguments as for position (threads too). clock_source: "auto" (the default) takes
        the precise clock where the directory holds clock files (.clk, which
        ``convert`` writes from RINEX clock files), else the orbit files'
        clock; "precise" or "sp3" that one by name. Returns a State.
        """
        if clock_source not in CLOCK_SOURCES:
            raise ValueError(f"clock_source must be one of {CLOCK_SOURCES}, got {clock_source!r}")
        q = _Queries(prn, week, sow, time, system)
        threads = _threads(threads)
        given = None

        def answer_system(source, letter, p, w, t, part):
            xyz, velocity, clock, relativity, ok, clock_ok = source.state(p, w, t, threads)
            codes = notes = np.full(ok.shape, "")
            precise = self._precise.uses_precise(clock_source, letter)
            if precise:
                exact, codes, notes = self._precise.clock(p, w, t, letter)
                # Wherever the clock files hold t, also without an orbit there.
                clock = exact
                clock_ok = ok & ~np.isnan(exact)
                codes, notes = np.where(ok, codes, ""), np.where(ok, notes, "")
            source_name = np.full(ok.shape, "precise" if precise else "sp3")
            return xyz, velocity, clock, relativity, ok, clock_ok, codes, notes, source_name

        xyz, velocity, clock, relativity, ok, clock_ok, codes, notes, used = self._per_system(q, answer_system)
        if (codes != "").any():
            given = (codes, notes)
        names = np.unique(used)
        clock_source = str(names[0]) if names.size == 1 else q.shaped(used)
        answer = State(q.shaped(ok), (self, "state", q, _NO_PSEUDORANGES), q.shaped(clock_ok), given)
        answer.xyz = q.shaped(xyz, 3)
        answer.velocity = q.shaped(velocity, 3)
        answer.clock = q.shaped(clock)
        answer.clock_source = clock_source
        answer.relativity = q.shaped(relativity)
        return answer

    def geometry(self, prn, week=None, sow=None, *, receiver=None, pseudorange=None, time=None, latitude=None,
                 longitude=None, height=None, system=None, threads=1):
        """What a receiver sees of the satellites at reception times.

        prn, week, sow or time as for position, the times of reception.
        receiver: Earth-fixed receiver positions (m), shape (3,) or (..., 3);
        or latitude and longitude (degrees) with height (m, default 0) on the
        WGS-84 ellipsoid in its place. pseudorange: the measured pseudoranges
        (m); without them, the distance from the receiver to the satellite's
        position at the reception time stands in (as in ``sarvane-query
        --visible``), which gives the look angles of the satellites. All
        broadcast together. threads as for position.

        Returns a Geometry.
        """
        rx = _receiver(receiver, latitude, longitude, height)
        shapes = {"receiver": rx.shape[:-1]}
        if pseudorange is not None:
            pr = _reals("pseudorange", pseudorange)
            shapes["pseudorange"] = pr.shape
        q = _Queries(prn, week, sow, time, system, **shapes)
        rx = np.ascontiguousarray(np.broadcast_to(rx, q.shape + (3,)), dtype=np.float64).reshape(-1, 3)
        given = None if pseudorange is None else _flat(pr, q.shape, np.float64)
        threads = _threads(threads)
        pr, range_, distance, sine, xyz, ok = self._per_system(q, lambda source, letter, p, w, t, part: source.geometry(
            p, w, t, part(rx), None if given is None else part(given), threads))
        # Where no position stood in, the reasons look at the reception time alone.
        asked = pr if given is not None else np.where(np.isnan(pr), 0.0, pr)
        answer = Geometry(q.shaped(ok), (self, "geometry", q, asked))
        answer.range = q.shaped(range_)
        answer.distance = q.shaped(distance)
        answer.sin_elevation = q.shaped(sine)
        answer.xyz = q.shaped(xyz, 3)
        answer.pseudorange = q.shaped(pr)
        answer._receiver = rx
        answer._direction = None
        return answer


def _receiver(receiver, latitude, longitude, height):
    """The Earth-fixed receiver positions (..., 3) of either argument form."""
    geodetic = latitude is not None or longitude is not None or height is not None
    if receiver is not None:
        if geodetic:
            raise TypeError("give either receiver or latitude, longitude (and height), not both")
        rx = _reals("receiver", receiver)
        if rx.shape[-1:] != (3,):
            raise ValueError(f"receiver must have shape (3,) or (..., 3), got shape {rx.shape}")
        return rx
    if latitude is None or longitude is None:
        raise TypeError("give the receiver: receiver=(x, y, z), or latitude and longitude (and height)")
    values = {"latitude": _reals("latitude", latitude), "longitude": _reals("longitude", longitude),
              "height": _reals("height", 0.0 if height is None else height)}
    try:
        shape = np.broadcast_shapes(*(v.shape for v in values.values()))
    except ValueError:
        seen = ", ".join(f"{name} {v.shape}" for name, v in values.items())
        raise ValueError(f"the receiver's coordinates cannot be broadcast together: shapes {seen}") from None
    flat = {name: _flat(v, shape, np.float64) for name, v in values.items()}
    for name, v in flat.items():
        bad = ~np.isfinite(v)
        if bad.any():
            raise ValueError(f"{name} at index {_first(bad)} is not finite")
    outside = np.abs(flat["latitude"]) > 90
    if outside.any():
        raise ValueError(f"latitude {flat['latitude'][_first(outside)]} at index {_first(outside)} is outside -90 to 90")
    return _sarvane.receiver_from_geodetic(flat["latitude"], flat["longitude"], flat["height"]).reshape(shape + (3,))


def _native_path(path):
    """A path as the compiled part takes it, bytes in the file system's
    encoding. The C side reads a path up to its first NUL and would use what
    comes before it, so a path that holds one is refused, as os.stat does."""
    native = os.fsencode(path)
    if b"\0" in native:
        raise ValueError(f"embedded null byte in the path {os.fsdecode(native)!r}")
    return native


def _path_exists(path):
    if not os.path.exists(path):
        raise FileNotFoundError(errno.ENOENT, os.strerror(errno.ENOENT), os.fsdecode(path))


def _input_paths(inputs):
    """One path or a list of them, as bytes, each an existing file."""
    if isinstance(inputs, (str, bytes, os.PathLike)):
        inputs = [inputs]
    paths = [_native_path(p) for p in inputs]
    if not paths:
        raise ValueError("no input files")
    for p in paths:
        _path_exists(p)
    return paths


def _with_datetimes(summary):
    """A converter's summary with its first and last epoch as datetime64."""
    for end in ("first", "last"):
        summary[end] = GPS_EPOCH + np.timedelta64(summary.pop(end + "_ns"), "ns")
    return summary


def convert(inputs, out_dir, orbit_type=4, *, replace=False, force=False, wait=True):
    """Converts SP3 files into the EF18 files of an orbit type, in this process.

    inputs: one path or a list of paths of SP3 files (plain, gzip, compress,
    bzip2, xz or zstd). out_dir: the output directory, created when missing.
    orbit_type: 0 to 4, as for Orbits. The files already in out_dir are
    merged with the inputs, unless replace; force resolves conflicts between
    sources in favour of the later one instead of failing; wait=False fails
    at once when another converter holds the directory's lock. Each output
    file is replaced atomically.

    Returns the summary as a dict: the files written (name, action
    "created"/"extended"/"rewritten", satellites, epochs, flagged samples),
    the satellites, the inputs' epochs, their first and last epoch
    (datetime64, GPS) and interval (s), those of the first input's grid
    when the inputs lie on several (intervals gives each grid's interval,
    in the order of its first input; each is converted on its own), the
    epochs and samples (a satellite at an epoch) that several sources held
    and how many of those differed
    in position and in clock (largest disagreements in m and ns), the
    inputs' velocity records, which are not used, and the files there left
    as they were (on another grid of epochs). Raises FileNotFoundError for a
    missing input and ConvertError for any other fault.
    """
    paths = _input_paths(inputs)
    _check_orbit_type(orbit_type)
    summary = _sarvane.convert(paths, _native_path(out_dir), int(orbit_type), bool(replace), bool(force),
                               bool(wait))
    summary["out_dir"] = os.fspath(out_dir)
    return _with_datetimes(summary)


def convert_clocks(inputs, out_dir, *, replace=False, force=False, wait=True):
    """Converts RINEX clock files (2.x, 3.0x; compressed as for convert) into
    the precise clock files beside the orbits, in this process.

    One file per system and GPS day: GPS in out_dir, the other systems in
    out_dir/E, out_dir/R, ... replace, force and wait as for convert: the
    files there are merged with the inputs, differing values of one sample
    are a conflict unless force (the later source wins).

    Returns the summary as a dict: records read, their first and last epoch
    (datetime64, GPS) and interval (s; the smallest, when the inputs have
    several: intervals lists each, ascending, and each day's file is on the
    interval of its inputs), the satellites by system letter,
    and the files written (path, system, action, satellites, epochs,
    missing samples); beyond_bound counts by system letter the values
    beyond 1 s that were stored as missing, repeated_records the records an
    input repeats with the same value. Raises FileNotFoundError for a missing input and
    ConvertError for any other fault.
    """
    paths = _input_paths(inputs)
    summary = _sarvane.convert_clocks(paths, _native_path(out_dir), bool(replace), bool(force), bool(wait))
    return _with_datetimes(summary)


def read_ef18(path, orbit_type=None):
    """Reads an EF18 file whole, without the library's interpolation.

    orbit_type: the file's orbit type (only 4, the wide encoding, reads
    differently); by default 4 for a ``.ore`` name, else compact.

    Returns (header, samples). header: a dict of the header fields
    (``gps_week``, ``week_seconds`` s, ``epoch_interval`` s, ``epoch_count``,
    ``prns``, ``accuracy``, the start date and the labels as str, without
    the blanks that pad them).
    samples: a structured array in file order (epoch by epoch, satellite by
    satellite) with fields ``epoch`` (index j; its time is week_seconds +
    j × epoch_interval of gps_week), ``prn``, ``x``, ``y``, ``z`` (m),
    ``clock`` (s) and ``pos_flag``, ``clock_flag`` (0: usable).

    Raises FileNotFoundError when the file is missing and ValueError when it
    is not a whole EF18 file. A file of another kind (SP3, RINEX clock or
    observation, ANTEX, a clock file of this library; compressed data are
    told after decompression) is named as that, with what reads it, before
    any of its bytes are read as a header.
    """
    native = _native_path(path)
    _path_exists(native)
    if orbit_type is not None:
        _check_orbit_type(orbit_type)
    return _sarvane.read_ef18(native, -1 if orbit_type is None else int(orbit_type))


def gps_time(week, sow):
    """The datetime64[ns] GPS times of GPS weeks and seconds of the week (s).

    Each is the nanosecond nearest to week × 604800 + sow seconds (ties to
    even). Broadcasts; sow must be finite.
    """
    w = _integers("week", week)
    s = _reals("sow", sow)
    try:
        shape = np.broadcast_shapes(w.shape, s.shape)
    except ValueError:
        raise ValueError(f"week and sow cannot be broadcast together: shapes {w.shape}, {s.shape}") from None
    ns = _sarvane.gps_nanoseconds(_flat(w, shape, np.int64), _flat(s, shape, np.float64))
    if ns.size and ns.max() > _INT64_MAX - _EPOCH_NS:
        raise ValueError("a time lies beyond what datetime64[ns] can hold (2262)")
    return (ns + _EPOCH_NS).view("datetime64[ns]").reshape(shape)


def gps_from_utc(utc):
    """GPS times (datetime64[ns]) of UTC times (datetime64), by the leap-second table.

    Raises ValueError for times before 1980-01-06, where GPS time begins.
    """
    t, unit = _datetimes("utc", utc)
    step = _UNIT_NS[unit]
    raw = t.view(np.int64)
    if raw.size and (raw.max() > (_INT64_MAX - 100 * _NS) // step or raw.min() < _EPOCH_NS // step):
        raise ValueError("utc lies outside 1980-01-06 to 2262")
    since = (raw - _EPOCH_NS // step) * step  # ns since 1980-01-06 00:00 UTC
    leap = _sarvane.leap_seconds(since.reshape(-1)).reshape(since.shape)
    return (since + leap * _NS + _EPOCH_NS).view("datetime64[ns]")
