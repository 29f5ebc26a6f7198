"""Installation into a prefix: the executable, a desktop entry the desktop
accepts and that starts it from wherever it was installed, and the icon in
the theme's sizes."""

import os
import signal
import struct
import subprocess
from pathlib import Path

import pytest

from desktop_support import (IDENTIFIER, MAIN_TITLE, TrayItem, binary, desktop_env, item_of, sni_watcher,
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


def install(prefix, destdir=None):
    build = Path(binary()).parent
    if not (build / "CMakeCache.txt").exists():
        pytest.skip("TAVORU_BINARY is not in a CMake build folder")
    env = dict(os.environ)
    if destdir is not None:
        env["DESTDIR"] = str(destdir)
    subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)], check=True, capture_output=True,
                   timeout=120, env=env)
    return prefix


@pytest.fixture
def installed(tmp_path):
    return install(tmp_path / "prefix")


def processes_running(executable):
    """Ids of the processes whose executable is `executable`."""
    found = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if os.readlink(entry / "exe") == str(executable):
                    found.append(int(entry.name))
            except OSError:
                pass
    return found


def test_install_holds_executable_entry_and_icons(installed):
    executable = installed / "bin" / "tavoru"
    assert executable.is_file() and os.access(executable, os.X_OK)

    entry = installed / "share" / "applications" / f"{IDENTIFIER}.desktop"
    validation = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
    assert validation.returncode == 0 and "error" not in validation.stdout, validation.stdout
    values = desktop_entry_values(entry)
    assert values["Name"] == "Tavoru"
    # A prefix of one's own is seldom on the session's PATH.
    assert values["Exec"] == str(executable)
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


def test_the_installed_clients_tray_item_names_its_installed_icon(installed, desktop_env, sni_watcher):
    # The prefix is in none of the places a tray host searches for icons by
    # name: the item says where the icon's theme is, so that the host draws
    # the installed icon at its own size rather than scaling the pixels.
    process = desktop_env.start_executable(str(installed / "bin" / "tavoru"))
    item = TrayItem(item_of(process.pid))
    assert str(item.property("IconName")) == IDENTIFIER
    themes = Path(str(item.property("IconThemePath")))
    assert themes == installed / "share" / "icons"
    for size in [16, 22, 24, 32, 48]:
        assert png_size(themes / "hicolor" / f"{size}x{size}" / "apps" / f"{IDENTIFIER}.png") == (size, size)
    assert (themes / "hicolor" / "scalable" / "apps" / f"{IDENTIFIER}.svg").is_file()


def test_an_install_into_the_distributions_prefix_names_the_executable_alone(tmp_path):
    # As a package installs it: /usr/bin is on every PATH.
    staged = tmp_path / "staged"
    install("/usr", destdir=staged)
    values = desktop_entry_values(staged / "usr" / "share" / "applications" / f"{IDENTIFIER}.desktop")
    assert values["Exec"] == "tavoru"


# A plain folder, and one whose name needs the entry's quoting: blanks, a
# quote, a dollar and backquotes that a shell would expand. (CMake's own
# install cannot take a backslash in the prefix.)
@pytest.mark.parametrize("folder", ["prefix", "o meu \"Tavoru\" $HOME `x`"])
def test_the_installed_entry_starts_the_client_from_a_prefix_off_path(tmp_path, folder, desktop_env, sni_watcher):
    prefix = install(tmp_path / folder)
    executable = prefix / "bin" / "tavoru"
    entry = prefix / "share" / "applications" / f"{IDENTIFIER}.desktop"
    validation = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
    assert validation.returncode == 0 and "error" not in validation.stdout, validation.stdout

    env = desktop_env.environ()
    env["PATH"] = "/usr/bin:/bin"
    # The client inherits gio's output: a file, so that nothing waits on it.
    errors = tmp_path / "gio.log"
    with errors.open("w") as log:
        launch = subprocess.run(["gio", "launch", str(entry)], env=env, cwd=desktop_env.home,
                                stdout=subprocess.DEVNULL, stderr=log, timeout=30)
    assert launch.returncode == 0, errors.read_text()
    try:
        pid = wait_for(lambda: processes_running(executable), timeout=20, what="the installed client")[0]
        wait_for(lambda: windows_named(MAIN_TITLE, pid), timeout=20, what="its main window")
    finally:
        for started in processes_running(executable):
            os.kill(started, signal.SIGKILL)
