"""The converter in process and the EF18 reader."""
import gzip
import os
import pathlib

import numpy as np
import pytest

import sarvane
from conftest import DATA, DAYS, same_bits


def test_convert_summarises_what_it_wrote(tmp_path):
    summary = sarvane.convert(DAYS[4:6], tmp_path / "out", orbit_type=2)
    assert [f["name"] for f in summary["files"]] == ["ecf20484.orb", "ecf20485.orb"]
    assert sorted(n for n in os.listdir(tmp_path / "out") if not n.startswith(".")) == ["ecf20484.orb",
                                                                                         "ecf20485.orb"]
    assert summary["inputs"] == 2 and summary["epochs"] == 192 and summary["supplied_epochs"] == 192
    assert summary["first"] == np.datetime64("2019-04-11T00:00:00", "ns")
    assert summary["last"] == np.datetime64("2019-04-12T23:45:00", "ns")
    assert summary["interval"] == 900.0 and summary["prns"] == list(range(1, 33))
    assert summary["out_dir"] == str(tmp_path / "out")
    assert [(f["satellites"], f["epochs"], f["action"]) for f in summary["files"]] == [(32, 96, "created"),
                                                                                       (30, 96, "created")]
    assert summary["waited_for_lock"] is False


def test_convert_takes_inputs_of_two_intervals_each_on_its_grid(tmp_path):
    code = str(pathlib.Path(DAYS[0]).parent / "COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz")
    summary = sarvane.convert([DAYS[0], code], tmp_path / "out", orbit_type=4)
    assert summary["intervals"] == [900.0, 300.0]
    assert summary["interval"] == 900.0 and summary["epochs"] == 96
    assert [(f["name"], f["epochs"]) for f in summary["files"] if f["system"] == "G"] == [
        ("ecf20480.ore", 96), ("ecf21553.ore", 72), ("ecf21554.ore", 1)]


def test_convert_writes_every_system_and_orbits_refuse_another_systems_directory(tmp_path):
    summary = sarvane.convert(DAYS[0], tmp_path / "out", orbit_type=4)
    assert [(s["system"], len(s["satellites"]), s["files"]) for s in summary["systems"]] == [
        ("G", 31, 1), ("R", 22, 1), ("E", 21, 1), ("C", 29, 1), ("J", 4, 1)]
    assert summary["systems"][2]["directory"] == str(tmp_path / "out" / "E")
    assert summary["systems"][2]["satellites"][:3] == ["E01", "E02", "E03"]
    assert [f["system"] for f in summary["files"]] == ["G", "R", "E", "C", "J"]
    assert sarvane.read_ef18(tmp_path / "out" / "E" / "ecf20480.ore")[0]["prns"][:3] == [1, 2, 3]
    with pytest.raises(ValueError, match="holds Galileo files .*: GPS satellites are not answered from it"):
        sarvane.Orbits(tmp_path / "out" / "E", orbit_type=4).position(11, 2048, 43200.0)
    assert sarvane.Orbits(tmp_path / "out", orbit_type=4).position(11, 2048, 43200.0).ok


def test_convert_day_by_day_merges_as_one_run(tmp_path):
    # Weekly files: each day converted on its own extends the week's file,
    # which ends as the one-run conversion of the same days.
    sarvane.convert(DAYS[:7], tmp_path / "once", orbit_type=0)
    for k, day in enumerate(DAYS[2:5]):
        summary = sarvane.convert(day, tmp_path / "daily", orbit_type=0)
        assert summary["files"][0]["action"] == ("created" if k == 0 else "extended")
    for day in DAYS[:2] + DAYS[5:7]:
        sarvane.convert(day, tmp_path / "daily", orbit_type=0)
    once = open(tmp_path / "once" / "ecf2048.eph", "rb").read()
    assert open(tmp_path / "daily" / "ecf2048.eph", "rb").read() == once
    replaced = sarvane.convert(DAYS[3], tmp_path / "daily", orbit_type=0, replace=True)
    assert replaced["files"][0]["action"] == "rewritten"
    assert sarvane.read_ef18(tmp_path / "daily" / "ecf2048.eph")[0]["epoch_count"] == 96


def test_convert_without_waiting_fails_while_another_converts(tmp_path):
    import fcntl
    sarvane.convert(DAYS[0], tmp_path, orbit_type=4)
    lock_files = [n for n in os.listdir(tmp_path) if n.startswith(".") and n.endswith(".lock")]
    assert len(lock_files) == 1
    with open(tmp_path / lock_files[0], "a") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        with pytest.raises(sarvane.ConvertError, match="lock|another"):
            sarvane.convert(DAYS[1], tmp_path, orbit_type=4, wait=False)


def test_convert_errors(tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        sarvane.convert([DAYS[0], tmp_path / "absent.sp3"], tmp_path / "out")
    assert missing.value.filename == str(tmp_path / "absent.sp3")
    not_sp3 = tmp_path / "notes.txt"
    not_sp3.write_text("hello\n")
    with pytest.raises(sarvane.ConvertError, match="notes.txt"):
        sarvane.convert(not_sp3, tmp_path / "out")
    assert isinstance(sarvane.ConvertError("x"), RuntimeError)
    with pytest.raises(ValueError, match="no input files"):
        sarvane.convert([], tmp_path / "out")
    assert not (tmp_path / "out").exists() or not os.listdir(tmp_path / "out")


@pytest.mark.parametrize("orbit_type, name", [(4, "ecf20484.ore"), (2, "ecf20484.orb"), (0, "ecf2048.eph")])
def test_read_ef18_gives_the_samples_the_library_serves(orbit_dirs, orbit_type, name):
    header, samples = sarvane.read_ef18(os.path.join(orbit_dirs[orbit_type], name))
    assert header["gps_week"] == 2048 and header["epoch_interval"] == 900.0
    assert header["satellite_count"] == len(header["prns"]) == len(header["accuracy"])
    assert header["agency"] == "WHU" and header["coordinate_system"] == "IGb08"
    assert (header["data_used"], header["orbit_label"]) == ("u+U", "FIT")
    count, sats = header["epoch_count"], header["satellite_count"]
    assert samples.shape == (count * sats,)
    assert np.array_equal(samples["epoch"], np.repeat(np.arange(count), sats))
    assert np.array_equal(samples["prn"], np.tile(header["prns"], count))
    # At an epoch away from the file's ends the library serves the sample itself.
    usable = samples[(samples["epoch"] == count // 2) & (samples["pos_flag"] == 0)]
    assert len(usable) > 20
    sow = header["week_seconds"] + (count // 2) * header["epoch_interval"]
    answer = sarvane.Orbits(orbit_dirs[orbit_type], orbit_type).state(usable["prn"], 2048, sow)
    assert answer.ok.all()
    assert same_bits(answer.xyz, np.column_stack([usable["x"], usable["y"], usable["z"]]))
    assert same_bits(answer.clock, usable["clock"])


def test_read_ef18_flags(tmp_path):
    # G08 and G22 are missing on day 2048/5: a weekly file of days 4 and 5
    # holds them flagged, position and clock, through day 5.
    summary = sarvane.convert(DAYS[4:6], tmp_path, orbit_type=1)
    header, samples = sarvane.read_ef18(tmp_path / "ecf2048.prc")
    flagged = samples["pos_flag"] != 0
    assert np.array_equal(flagged, samples["clock_flag"] != 0)
    expected = np.isin(samples["prn"], [8, 22]) & (samples["epoch"] >= 96)
    assert np.array_equal(flagged, expected)
    assert summary["files"][0]["position_flags"] == summary["files"][0]["clock_flags"] == flagged.sum() == 192


def test_read_ef18_errors(orbit_dirs, tmp_path):
    with pytest.raises(FileNotFoundError):
        sarvane.read_ef18(tmp_path / "ecf20480.ore")
    with pytest.raises(ValueError, match="not a regular file"):
        sarvane.read_ef18(tmp_path)
    empty = tmp_path / "ecf20481.ore"
    empty.write_bytes(b"")
    with pytest.raises(ValueError, match="not EF18: 0 bytes, too short for the header"):
        sarvane.read_ef18(empty)
    whole = open(os.path.join(orbit_dirs[4], "ecf20484.ore"), "rb").read()
    cut = tmp_path / "ecf20482.ore"
    cut.write_bytes(whole[: 1320 + 100 * 30 + 7])
    with pytest.raises(ValueError, match="cut after 100 of 3072 samples"):
        sarvane.read_ef18(cut)


@pytest.mark.parametrize("name, content, words", [
    # Read as EF18 headers, these promise absurd numbers of samples: each is
    # named for its kind before its bytes are read as a header.
    ("ecf2048.eph", "sp3", r"ecf2048.eph: not EF18: an SP3 file: convert it with sarvane.convert$"),
    ("ecf20480.ore", "sp3 head", r"ecf20480.ore: not EF18: an SP3 file: convert it with sarvane.convert$"),
    ("ecf20480.ore", "gzip sp3", r"not EF18: an SP3 file, gzip compressed: convert it with sarvane.convert$"),
    ("ecf21553.ore", "rinex clock",
     r"not EF18: a RINEX clock file, gzip compressed: convert it with sarvane.convert_clocks$"),
    ("ecf21553.ore", "clock file",
     r"ecf21553.ore: not EF18: a clock file of this library: sarvane.Orbits of its directory serves it"),
    ("ecf20480.ore", "gzip other", r"ecf20480.ore: not EF18: no file of a known kind, gzip compressed$"),
])
def test_read_ef18_names_the_kind_of_another_file(tmp_path, name, content, words):
    text = gzip.open(DAYS[0]).read()
    clocks = str(DATA / "COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz")
    if content == "clock file":
        sarvane.convert_clocks(clocks, tmp_path / "clocks")
    data = {"sp3": lambda: text, "sp3 head": lambda: text[:600], "gzip sp3": lambda: open(DAYS[0], "rb").read(),
            "rinex clock": lambda: open(clocks, "rb").read(),
            "clock file": lambda: (tmp_path / "clocks" / "ecf21553.clk").read_bytes(),
            "gzip other": lambda: gzip.compress(bytes(2000))}[content]()
    path = tmp_path / name
    path.write_bytes(data)
    with pytest.raises(ValueError, match=words):
        sarvane.read_ef18(path)


@pytest.mark.parametrize("orbit_type, name", [(4, "ecf20484.ore"), (2, "ecf20484.orb")])
def test_read_ef18_takes_the_encoding_of_an_orbit_type_given(orbit_dirs, tmp_path, orbit_type, name):
    renamed = tmp_path / "day.bin"
    renamed.write_bytes(open(os.path.join(orbit_dirs[orbit_type], name), "rb").read())
    header, samples = sarvane.read_ef18(renamed, orbit_type=orbit_type)
    expected_header, expected = sarvane.read_ef18(os.path.join(orbit_dirs[orbit_type], name))
    assert header == expected_header and samples.tobytes() == expected.tobytes()


def test_convert_twice_says_what_the_merge_kept(tmp_path):
    sarvane.convert(DAYS[0], tmp_path, orbit_type=4)
    before = (tmp_path / "ecf20480.ore").read_bytes()
    again = sarvane.convert(DAYS[0], tmp_path, orbit_type=4)
    # Every record of the day's 96 epochs (every system's), held by the input
    # and the files there, all identical.
    records = sum(line.startswith(b"P") for line in gzip.open(DAYS[0]))
    assert (again["shared_epochs"], again["shared_samples"]) == (96, records)
    assert (again["resolved_samples"], again["resolved_positions"], again["resolved_clocks"]) == (0, 0, 0)
    assert again["velocity_records"] == {} and again["neighbours_not_merged"] == []
    assert (tmp_path / "ecf20480.ore").read_bytes() == before


@pytest.mark.parametrize("call", [
    lambda orbits, out: sarvane.Orbits(orbits + "\0garbage"),
    lambda orbits, out: sarvane.Orbits(os.fsencode(orbits) + b"\0garbage"),
    lambda orbits, out: sarvane.Orbits(pathlib.Path(orbits + "\0garbage")),
    lambda orbits, out: sarvane.convert(DAYS[0], out + "\0garbage"),
    lambda orbits, out: sarvane.convert(DAYS[0] + "\0garbage", out),
    lambda orbits, out: sarvane.convert_clocks(DAYS[0], out + "\0garbage"),
    lambda orbits, out: sarvane.read_ef18(os.path.join(orbits, "ecf20480.ore") + "\0garbage"),
], ids=["orbits", "orbits-bytes", "orbits-path", "convert-out", "convert-input", "convert-clocks-out", "read-ef18"])
def test_paths_with_a_nul_byte_are_refused(orbit_dirs, tmp_path, call):
    # The C side would read the path up to the NUL: Orbits answered from the
    # directory before it, convert wrote there.
    with pytest.raises(ValueError, match="embedded null byte in the path"):
        call(orbit_dirs[4], str(tmp_path))
    assert os.listdir(tmp_path) == []
