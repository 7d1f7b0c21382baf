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
    ("skyplot.py", "satellites rose"),
    ("interpolation_error.py", "held-out epochs"),
])
def test_example_writes_a_picture(tmp_path, example, words):
    png = tmp_path / "picture.png"
    run = subprocess.run([sys.executable, str(EXAMPLES / example), "--out", str(png)], cwd=tmp_path,
                         env=dict(os.environ, MPLBACKEND="Agg"), capture_output=True, text=True, check=True)
    assert words in run.stdout
    pixels = matplotlib.image.imread(png)[..., :3]
    assert pixels.shape[0] >= 300 and pixels.shape[1] >= 300
    # Not blank: many colours, and a good share of the picture not background.
    colours = np.unique((pixels * 255).astype(np.uint8).reshape(-1, 3), axis=0)
    assert len(colours) > 50
    background = (pixels == pixels[0, 0]).all(axis=-1)
    assert 0.01 < 1 - background.mean() < 0.9
