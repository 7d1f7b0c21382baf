"""An orbit directory where a file read by name (a system record, a clock
file, the converter's lock) is a FIFO or a loop of symbolic links, or where
a system's directory is a regular file: queries and conversions refuse at
once, saying what is there. Each runs in a child interpreter with a
deadline, so that one that waits on a FIFO fails instead of hanging."""
import os
import subprocess
import sys

import pytest

from conftest import DATA

ORBITS = str(DATA / "COD0MGXFIN_20211180000_01D_05M_ORB.SP3.gz")
CLOCKS = str(DATA / "COD0MGXFIN_20211180000_01D_30S_CLK.CLK.gz")
DEADLINE = 60  # seconds: generous on a busy machine; the answers take milliseconds

# Prints what a child is told: the error's type and words, or the reason
# and note of the answer.
CHILD = """
import sys
import sarvane
d, call, satellite, orbits = sys.argv[1:]
try:
    if call == "convert":
        sarvane.convert([orbits], d)
        print("converted")
    else:
        a = getattr(sarvane.Orbits(d), call)([satellite], 2155, 331200.0)
        print(a.reason[0], "|", a.note[0])
except Exception as e:
    print(type(e).__name__, "|", e)
"""


def fifo(path):
    if os.path.lexists(path):
        os.remove(path)
    os.mkfifo(path)


def loop(path):
    """path -> loop -> path"""
    if os.path.lexists(path):
        os.remove(path)
    os.symlink("loop", path)
    os.symlink(os.path.basename(path), os.path.join(os.path.dirname(path), "loop"))


def regular_file(path):
    for name in os.listdir(path):
        os.remove(os.path.join(path, name))
    os.rmdir(path)
    with open(path, "w") as f:
        f.write("E\n")


CASES = [
    ("fifo-record", "E/.sarvane-system", fifo, "position", "E11",
     "ValueError | {D}/E/.sarvane-system is a FIFO, not a regular file: Galileo satellites are not answered "
     "from it"),
    ("fifo-record-of-gps", ".sarvane-system", fifo, "position", "G05",
     "ValueError | {D}/.sarvane-system is a FIFO, not a regular file: GPS satellites are not answered from it"),
    ("record-that-loops", "E/.sarvane-system", loop, "position", "E11",
     "ValueError | {D}/E/.sarvane-system is a symbolic link that loops: Galileo satellites are not answered "
     "from it"),
    ("galileo-directory-is-a-file", "E", regular_file, "position", "E11",
     "no-directory | {D}/E is a regular file, not a directory"),
    ("fifo-clock-file", "ecf21553.clk", fifo, "state", "G05",
     "clock-file-rejected | clock file rejected (ecf21553.clk); {D}/ecf21553.clk is a FIFO, not a regular file"),
    ("fifo-lock-file", ".sarvane-convert.lock", fifo, "convert", "G05",
     "ConvertError | {D}/.sarvane-convert.lock is a FIFO, not a regular file; the lock is a regular file: remove "
     "what is there"),
]


@pytest.mark.parametrize("path, spoil, call, satellite, told", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_special_files_are_refused_at_once_for_what_they_are(tmp_path, path, spoil, call, satellite, told):
    import sarvane

    d = str(tmp_path / "D")
    sarvane.convert([ORBITS], d)
    sarvane.convert_clocks([CLOCKS], d)
    spoil(os.path.join(d, path))
    child = subprocess.run([sys.executable, "-c", CHILD, d, call, satellite, ORBITS], capture_output=True,
                           text=True, timeout=DEADLINE, check=True)
    assert child.stdout == told.replace("{D}", d) + "\n"
