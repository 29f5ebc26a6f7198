"""Installation into a prefix: the executable, a desktop entry the desktop
accepts, and the icon in the theme's sizes."""

import os
import struct
import subprocess
from pathlib import Path

import pytest

from desktop_support import (IDENTIFIER, MAIN_TITLE, binary, desktop_env, sni_watcher,
                             wait_for, windows_named, x_property)
from support.product import VERSION

__all__ = ["desktop_env", "sni_watcher"]

ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def desktop_entry_values(path):
    values = {}
    for line in path.read_text().splitlines():
        if "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            values[key] = value
    return values


def png_size(path):
    header = path.read_bytes()[:24]
    assert header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    return struct.unpack(">II", header[16:24])


@pytest.fixture
def installed(tmp_path):
    build = Path(binary()).parent
    if not (build / "CMakeCache.txt").exists():
        pytest.skip("TAVORU_BINARY is not in a CMake build folder")
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)], check=True, capture_output=True,
                   timeout=120)
    return prefix


def test_install_holds_executable_entry_and_icons(installed):
    executable = installed / "bin" / "tavoru"
    assert executable.is_file() and os.access(executable, os.X_OK)

    entry = installed / "share" / "applications" / f"{IDENTIFIER}.desktop"
    validation = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
    assert validation.returncode == 0 and "error" not in validation.stdout, validation.stdout
    values = desktop_entry_values(entry)
    assert values["Name"] == "Tavoru"
    assert values["Exec"] == "tavoru"
    assert values["Icon"] == IDENTIFIER
    assert values["X-Tavoru-Version"] == VERSION

    icons = installed / "share" / "icons" / "hicolor"
    for size in ICON_SIZES:
        assert png_size(icons / f"{size}x{size}" / "apps" / f"{IDENTIFIER}.png") == (size, size)
    assert b"<svg" in (icons / "scalable" / "apps" / f"{IDENTIFIER}.svg").read_bytes()


def test_installed_client_runs_and_its_entry_names_the_main_window_class(installed, desktop_env, sni_watcher):
    values = desktop_entry_values(installed / "share" / "applications" / f"{IDENTIFIER}.desktop")
    # The installed executable finds its backend module in the installed place.
    process = desktop_env.start_executable(str(installed / "bin" / "tavoru"))
    main = wait_for(lambda: windows_named(MAIN_TITLE, process.pid), what="the main window")[0]
    # WM_CLASS(STRING) = "instance", "class"
    classes = [part.strip().strip('"') for part in x_property(main, "WM_CLASS").split("=", 1)[1].split(",")]
    assert values["StartupWMClass"] in classes
