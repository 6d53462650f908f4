"""pip's entry to the Python module: scikit-build configures the CMake tree
with the library and its chart (static, position-independent) and the
module, and installs the module alone (no headers, library or CMake files)."""

import os
import re
import sys

from skbuild import setup

_ROOT = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(_ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake_lists:
    _VERSION = re.search(r"project\(humidgas VERSION ([0-9.]+)", cmake_lists.read()).group(1)

setup(
    name="humidgas",
    version=_VERSION,
    description="Properties of gases carrying a condensable vapour, over NumPy arrays",
    python_requires=">=3.9",
    install_requires=["numpy"],
    extras_require={"pandas": ["pandas"], "dask": ["dask", "distributed", "pandas"]},
    packages=["humidgas"],
    package_dir={"": "python"},
    package_data={"humidgas": ["py.typed", "*.pyi"]},
    cmake_install_dir="python/humidgas",
    cmake_install_target="install-humidgas-python",
    cmake_args=[
        "-DCMAKE_BUILD_TYPE=Release",
        "-DBUILD_SHARED_LIBS=OFF",
        "-DCMAKE_POSITION_INDEPENDENT_CODE=ON",
        "-DHUMIDGAS_BUILD_PYTHON=ON",
        "-DHUMIDGAS_BUILD_TESTS=OFF",
        "-DHUMIDGAS_BUILD_CLI=OFF",
        "-DHUMIDGAS_BUILD_BENCHMARKS=OFF",
        "-DHUMIDGAS_BUILD_ACCURACY=OFF",
        # The interpreter that runs pip, also when _skbuild/ holds the cache of
        # an earlier build from another environment.
        "-DPython3_EXECUTABLE=" + sys.executable,
    ],
)
