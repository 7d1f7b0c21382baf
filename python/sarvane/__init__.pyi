# Type hints of the sarvane package. Units: m, m/s, s, degrees; times GPS.
import os
from typing import Any, Dict, Iterable, List, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

_Path = Union[str, bytes, os.PathLike]
_Ints = npt.ArrayLike
_Reals = npt.ArrayLike
_Satellites = npt.ArrayLike  # PRNs, or ids as strings ("G05")
_Times = npt.ArrayLike  # datetime64, datetime.datetime or ISO strings; naive: GPS, with a zone: UTC

__version__: str
SECONDS_PER_WEEK: int
GPS_EPOCH: np.datetime64
MAX_THREADS: int
REASONS: Tuple[str, ...]
SYSTEMS: Dict[str, str]
CLOCK_SOURCES: Tuple[str, ...]  # "auto", "precise", "sp3"

class ConvertError(RuntimeError): ...

class _Answer:
    ok: npt.NDArray[np.bool_]
    @property
    def reason(self) -> npt.NDArray[np.str_]: ...
    @property
    def note(self) -> npt.NDArray[np.str_]: ...

class Position(_Answer):
    xyz: npt.NDArray[np.float64]  # (..., 3) m, Earth-fixed

class State(_Answer):
    xyz: npt.NDArray[np.float64]  # (..., 3) m
    velocity: npt.NDArray[np.float64]  # (..., 3) m/s
    clock: npt.NDArray[np.float64]  # (...) s, NaN where flagged or the precise clock refuses (ok may still be True)
    clock_source: Union[str, npt.NDArray[np.str_]]  # "precise" (the clock files) or "sp3" (the orbit files); per query where systems differ
    relativity: npt.NDArray[np.float64]  # (...) s, -2 r.v / c^2

class Geometry(_Answer):
    range: npt.NDArray[np.float64]  # (...) m, 0.886 m short of the distance for numbers 1 to 37 of every system
    distance: npt.NDArray[np.float64]  # (...) m, the range with the 0.886 m added back
    pseudorange: npt.NDArray[np.float64]  # (...) m, given or standing in
    sin_elevation: npt.NDArray[np.float64]  # (...)
    xyz: npt.NDArray[np.float64]  # (..., 3) m, at transmission, frame of reception
    @property
    def azimuth(self) -> npt.NDArray[np.float64]: ...  # degrees from north, clockwise
    @property
    def elevation(self) -> npt.NDArray[np.float64]: ...  # degrees above the horizon

class Orbits:
    def __init__(self, directory: _Path, orbit_type: int = ...) -> None: ...
    @property
    def directory(self) -> _Path: ...
    @property
    def orbit_type(self) -> int: ...
    def position(self, prn: _Satellites, week: Optional[_Ints] = ..., sow: Optional[_Reals] = ..., *,
                 time: Optional[_Times] = ..., system: Optional[str] = ..., threads: int = ...) -> Position: ...
    def state(self, prn: _Satellites, week: Optional[_Ints] = ..., sow: Optional[_Reals] = ..., *,
              time: Optional[_Times] = ..., system: Optional[str] = ..., clock_source: str = ...,
              threads: int = ...) -> State: ...
    def geometry(self, prn: _Satellites, week: Optional[_Ints] = ..., sow: Optional[_Reals] = ..., *,
                 receiver: Optional[_Reals] = ..., pseudorange: Optional[_Reals] = ..., time: Optional[_Times] = ...,
                 latitude: Optional[_Reals] = ..., longitude: Optional[_Reals] = ...,
                 height: Optional[_Reals] = ..., system: Optional[str] = ..., threads: int = ...) -> Geometry: ...

def convert(inputs: Union[_Path, Iterable[_Path]], out_dir: _Path, orbit_type: int = ..., *, replace: bool = ...,
            force: bool = ..., wait: bool = ...) -> Dict[str, Any]: ...
def convert_clocks(inputs: Union[_Path, Iterable[_Path]], out_dir: _Path, *, replace: bool = ..., force: bool = ...,
                   wait: bool = ...) -> Dict[str, Any]: ...
def read_ef18(path: _Path, orbit_type: Optional[int] = ...) -> Tuple[Dict[str, Any], np.ndarray]: ...
def gps_time(week: _Ints, sow: _Reals) -> npt.NDArray[np.datetime64]: ...
def gps_from_utc(utc: _Times) -> npt.NDArray[np.datetime64]: ...
