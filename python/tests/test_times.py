"""GPS times from weeks and seconds, and from UTC."""
import datetime
from fractions import Fraction

import numpy as np
import pytest

import sarvane

EPOCH_NS = 315964800 * 10**9  # 1980-01-06 from 1970-01-01


def nearest_ns(week, sow):
    """The nanoseconds since 1970 nearest to the exact instant, ties to even."""
    exact = Fraction(week * 604800) * 10**9 + Fraction(sow) * 10**9
    return round(exact) + EPOCH_NS  # round() of a Fraction rounds half to even


@pytest.mark.parametrize("week, sow", [
    (2048, 561600.0), (2048, 561600.00025), (0, 0.0), (0, 1e-9), (0, 5e-10), (0, 1.5e-9),
    (2048, 0.0009765625),  # exactly 976562.5 ns: to even
    (2048, 0.0029296875),  # exactly 2929687.5 ns: to even, upwards
    (2048, -1.25), (2049, 604800.0 * 3 + 0.1), (2048, np.nextafter(561600.0, 0.0)), (2048, 5e-324),
    (14727, 517636.854775807),
])
def test_gps_time_is_the_nearest_nanosecond(week, sow):
    got = sarvane.gps_time(week, sow)
    assert got.dtype == np.dtype("datetime64[ns]") and got.shape == ()
    assert int(got.view(np.int64)) == nearest_ns(week, sow)


def test_gps_time_on_many_real_numbers():
    rng = np.random.default_rng(3)
    week = rng.integers(0, 14000, 3000)
    sow = rng.uniform(-1e6, 1e6, 3000)
    got = sarvane.gps_time(week, sow).view(np.int64)
    assert got.tolist() == [nearest_ns(w, s) for w, s in zip(week.tolist(), sow.tolist())]
    # And back: the split of those times gives the week and seconds of the
    # same instant to the nanosecond.
    w, s = sarvane._week_seconds(got.view("datetime64[ns]"))
    assert np.array_equal((w * 604800 * 10**9 + np.round(s * 1e9).astype(np.int64)) + EPOCH_NS, got)


@pytest.mark.parametrize("week, sow, error, words", [
    (2048, np.nan, ValueError, "not finite"),
    (2048, [0.0, np.inf], ValueError, "at index 1 are not finite"),
    (15000, 0.0, ValueError, "beyond what datetime64"),
    (2048.0, 0.0, TypeError, "week must be integers"),
    ([2048, 2049], [0.0, 1.0, 2.0], ValueError, r"shapes \(2,\), \(3,\)"),
])
def test_gps_time_errors(week, sow, error, words):
    with pytest.raises(error, match=words):
        sarvane.gps_time(week, sow)


@pytest.mark.parametrize("utc, gps", [
    ("1980-01-06T00:00:00", "1980-01-06T00:00:00"),
    ("1999-01-01T00:00:00", "1999-01-01T00:00:13"),
    ("2016-12-31T23:59:59", "2017-01-01T00:00:16"),
    ("2017-01-01T00:00:00", "2017-01-01T00:00:18"),
    ("2019-04-13T12:00:00.000000250", "2019-04-13T12:00:18.000000250"),
])
def test_gps_from_utc(utc, gps):
    assert sarvane.gps_from_utc(np.datetime64(utc, "ns")) == np.datetime64(gps, "ns")
    assert sarvane.gps_from_utc(np.array([utc], "datetime64[ns]"))[0] == np.datetime64(gps, "ns")


def test_gps_from_utc_refuses_times_before_gps():
    with pytest.raises(ValueError, match="1980-01-06"):
        sarvane.gps_from_utc(np.datetime64("1980-01-05T23:59:59", "s"))


# 2019-04-13 12:00:00 GPS in each form a time may take: naive values and
# strings on the GPS scale, aware values and strings with a zone in UTC
# (18 leap seconds then).
@pytest.mark.parametrize("time", [
    datetime.datetime(2019, 4, 13, 12, 0, 0),
    "2019-04-13T12:00:00",
    "2019-04-13 12:00",
    b"2019-04-13T12:00:00",
    datetime.datetime(2019, 4, 13, 11, 59, 42, tzinfo=datetime.timezone.utc),
    datetime.datetime(2019, 4, 13, 13, 59, 42, tzinfo=datetime.timezone(datetime.timedelta(hours=2))),
    "2019-04-13T11:59:42Z",
    "2019-04-13T11:59:42.000000000z",
    "2019-04-13T13:59:42+02:00",
    "2019-04-13T06:29:42-0530",
    "2019-04-13T09:59:42-02",
    np.array(["2019-04-13T11:59:42Z"], dtype=object),
])
def test_times_as_datetimes_and_iso_strings(time):
    week, sow = sarvane._week_seconds(time)
    assert (week.tolist(), sow.tolist()) in [(2048, 561600.0), ([2048], [561600.0])]


def test_times_of_mixed_forms_keep_their_shape_and_nanoseconds():
    times = [["2019-04-13T12:00:00.000000001", datetime.datetime(2019, 4, 13, 12, 0, 0, 5)],
             [np.datetime64("2019-04-13T12:00:00.5"), "2019-04-13T11:59:42.25Z"]]
    week, sow = sarvane._week_seconds(times)
    assert week.shape == (2, 2) and (week == 2048).all()
    assert sow.tolist() == [[561600.000000001, 561600.000005], [561600.5, 561600.25]]


@pytest.mark.parametrize("time, error, words", [
    ("13/04/2019 12:00", ValueError, r"time at index 0: not an ISO date and time: '13/04/2019 12:00'"),
    (["2019-04-13T12:00", "noon"], ValueError, r"time at index 1: not an ISO date and time: 'noon'"),
    ("now", ValueError, r"time at index 0: not an ISO date and time: 'now'"),
    ("20190413T120000", ValueError, r"not an ISO date and time"),
    ([datetime.date(2019, 4, 13)], TypeError, r"time at index 0: not a time: .* of type date"),
    ("1980-01-05T23:59:59Z", ValueError, r"1980-01-06"),
])
def test_times_that_are_not_times(time, error, words):
    with pytest.raises(error, match=words):
        sarvane._week_seconds(time)
