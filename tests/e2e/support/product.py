"""The product's version, read from the one place that states it."""

import pathlib
import re

_PROJECT_LINE = re.compile(r"^project\(tavoru VERSION (\d+\.\d+\.\d+)\b", re.MULTILINE)
_TOP_CMAKE = pathlib.Path(__file__).resolve().parents[3] / "CMakeLists.txt"

VERSION = _PROJECT_LINE.search(_TOP_CMAKE.read_text(encoding="utf-8")).group(1)
