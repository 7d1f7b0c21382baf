"""Builds the package's extension module with the project's CMake build, for
`pip install --no-build-isolation .` (see pyproject.toml)."""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

top = Path(__file__).resolve().parent


def project_version():
    text = (top / "CMakeLists.txt").read_text()
    return re.search(r"project\(Sarvane VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    """Configures the project with the Python module on, builds only the
    module (and what it links), and copies it with the shared library into
    the package."""

    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        subprocess.run(["cmake", "-S", str(top), "-B", str(build), *generator, "-DCMAKE_BUILD_TYPE=Release",
                        "-DSARVANE_PYTHON=ON", "-DSARVANE_BUILD_TESTS=OFF", "-DSARVANE_BUILD_TOOLS=ON",
                        f"-DPython_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "_sarvane"], check=True)
        module, library, soname = (build / "python" / "package-files.txt").read_text().split()
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(module, target)
        shutil.copyfile(library, target.parent / soname)


setup(version=project_version(), ext_modules=[Extension("sarvane._sarvane", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
