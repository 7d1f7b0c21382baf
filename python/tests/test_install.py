"""The package installs with pip from a copy of the source tree into a fresh
virtual environment, and imports there from outside the tree."""
import os
import re
import shutil
import subprocess
import sys
import textwrap

from conftest import DAYS, SOURCE

PROJECT_VERSION = re.search(r"project\(Sarvane VERSION ([0-9.]+)", (SOURCE / "CMakeLists.txt").read_text()).group(1)
PYTHON = os.environ.get("SARVANE_PYTHON", "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable)


def test_pip_install_into_a_venv(tmp_path):
    clone = tmp_path / "sarvane"
    shutil.copytree(SOURCE, clone, ignore=shutil.ignore_patterns(".git", "build", "build-*", "__pycache__",
                                                                  "*.egg-info"))
    venv = tmp_path / "venv"
    subprocess.run([PYTHON, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    python = str(venv / "bin" / "python")
    environment = dict(os.environ, PIP_DISABLE_PIP_VERSION_CHECK="1", CMAKE_BUILD_PARALLEL_LEVEL="4")
    environment.pop("PYTHONPATH", None)
    subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", "."], cwd=clone, env=environment,
                   check=True, stdout=subprocess.DEVNULL)
    shutil.rmtree(clone)  # nothing of the installed package may come from the tree

    script = textwrap.dedent(f"""
        import os, sarvane
        assert sarvane.__file__.startswith({str(venv)!r}), sarvane.__file__
        assert os.path.exists(os.path.join(os.path.dirname(sarvane.__file__), "__init__.pyi"))
        assert sarvane.__version__ == {PROJECT_VERSION!r}, sarvane.__version__
        summary = sarvane.convert([{DAYS[4]!r}], "orbits", orbit_type=4)
        assert [f["name"] for f in summary["files"]] == ["ecf20484.ore"]
        p = sarvane.Orbits("orbits").position([5, 6], 2048, 4 * 86400 + 43200.5)
        assert p.ok.all()
        print(p.xyz.tobytes().hex())
    """)
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    installed = subprocess.run([python, "-c", script], cwd=elsewhere, env=environment, check=True,
                               capture_output=True, text=True).stdout.strip()

    # The same answer, to the bit, as the package of the build tree.
    import sarvane
    sarvane.convert([DAYS[4]], tmp_path / "here", orbit_type=4)
    here = sarvane.Orbits(tmp_path / "here").position([5, 6], 2048, 4 * 86400 + 43200.5)
    assert installed == here.xyz.tobytes().hex()


def test_version_is_the_projects():
    import sarvane
    assert sarvane.__version__ == PROJECT_VERSION
