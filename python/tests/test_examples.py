"""The examples draw their pictures, headless."""
import os
import subprocess
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.image  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402


EXAMPLES = Path(__file__).resolve().parents[1] / "examples"


@pytest.mark.parametrize("example, words", [
    # Every system of the first bundled day rises above Wettzell.
    ("skyplot.py", ["satellites rose (GPS ", ", GLONASS ", ", Galileo ", ", BeiDou ", ", QZSS "]),
    ("interpolation_error.py", ["held-out epochs"]),
])
def test_example_writes_a_picture(tmp_path, example, words):
    png = tmp_path / "picture.png"
    run = subprocess.run([sys.executable, str(EXAMPLES / example), "--out", str(png)], cwd=tmp_path,
                         env=dict(os.environ, MPLBACKEND="Agg"), capture_output=True, text=True, check=True)
    assert all(w in run.stdout for w in words), run.stdout
    pixels = matplotlib.image.imread(png)[..., :3]
    assert pixels.shape[0] >= 300 and pixels.shape[1] >= 300
    # Not blank: many colours, and a good share of the picture not background.
    colours = np.unique((pixels * 255).astype(np.uint8).reshape(-1, 3), axis=0)
    assert len(colours) > 50
    background = (pixels == pixels[0, 0]).all(axis=-1)
    assert 0.01 < 1 - background.mean() < 0.9


def test_the_cluster_example_counts_each_stations_satellites(tmp_path):
    pytest.importorskip("distributed")
    run = subprocess.run([sys.executable, str(EXAMPLES / "dask_cluster.py"), "--workers", "2"], cwd=tmp_path,
                         capture_output=True, text=True, check=True, timeout=600)
    hours = [float(line.split(": ")[1].split()[0]) for line in run.stdout.splitlines() if "satellite-hours" in line]
    # About eight satellites above 10 degrees at a time, for each of the three stations.
    assert len(hours) == 3 and all(150 < h < 260 for h in hours)


def docs_example(section):
    """The indented code of a section of docs/python.md, as written there."""
    text = (EXAMPLES.parents[1] / "docs" / "python.md").read_text()
    lines = text.split(f"\n## {section}\n", 1)[1].split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("    "))
    code = []
    for line in lines[start:]:
        if line and not line.startswith("    "):
            break
        code.append(line[4:])
    return "\n".join(code)


def test_the_queries_example_runs_as_written(tmp_path):
    # From the top of a clone: the bundled days where the example finds them.
    (tmp_path / "tests").mkdir()
    (tmp_path / "tests" / "data").symlink_to(EXAMPLES.parents[1] / "tests" / "data")
    here = os.getcwd()
    os.chdir(tmp_path)
    try:
        names = {}
        exec(compile(docs_example("Queries"), "docs/python.md", "exec"), names)
    finally:
        os.chdir(here)
    assert names["p"].ok.sum() >= 30 and names["s"].ok.all()
    assert names["g"].range.shape == (32, 120) and names["g"].ok.mean() > 0.9
    seen = names["sky"]
    assert seen.ok.sum() >= 30 and ((seen.elevation > 0) == (seen.sin_elevation > 0)).all()
