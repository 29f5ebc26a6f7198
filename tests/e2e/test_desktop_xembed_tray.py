"""Desktops whose tray takes no StatusNotifierItem: tint2, an XEmbed tray
only, gets the icon with its menu; with no tray at all, closing the main
window minimises it and a hidden start comes up minimised, so the client is
never out of reach. A watcher that comes later takes the item as before."""

import re
import subprocess
import time

import pytest

from desktop_support import item_of, start_watcher, stop_watcher
from support import x11
from support.processes import stop_process
from support.waiting import stays_false, wait_until
from support.windows import MAIN_TITLE, is_shown, windows_titled

TINT2_CONFIG = """\
panel_items = S
panel_position = bottom center horizontal
panel_size = 100% 32
systray_padding = 4 2 4
systray_icon_size = 24
"""
# The wait a hidden start gives the tray (main_window::kTrayWait), and some.
TRAY_WAIT = 8


@pytest.fixture
def tint2(tmp_path):
    config = tmp_path / "tint2rc"
    config.write_text(TINT2_CONFIG)
    log = open(tmp_path / "tint2.log", "ab")
    process = subprocess.Popen(["tint2", "-c", str(config)], stdout=log, stderr=subprocess.STDOUT)
    wait_until(lambda: tray_manager(), 15, message="tint2's tray")
    yield process
    stop_process(process, 5)
    log.close()


def tray_manager():
    """tint2's windows, once it runs."""
    result = subprocess.run(["xdotool", "search", "--classname", "tint2"], capture_output=True, text=True)
    return [int(line) for line in result.stdout.split()]


def embedded_icon(client):
    """The client's window inside tint2's, once the tray holds the icon."""
    inside = set()
    for panel in tray_manager():
        tree = subprocess.run(["xwininfo", "-id", str(panel), "-tree"], capture_output=True, text=True).stdout
        inside.update(int(found, 16) for found in re.findall(r"^\s+(0x[0-9a-f]+)", tree, re.MULTILINE))
    return next((w for w in x11.find_windows(pid=client.pid) if w in inside and is_shown(w)), None)


def main_window_of(client):
    """The main window, shown or not: the client's window of that title at the main window's size."""
    return next((w for w in windows_titled(client, MAIN_TITLE) if x11.window_info(w)["width"] >= 380), None)


def wm_state(window):
    """ICCCM's state of a client window: "Normal", "Iconic", or None when withdrawn."""
    found = re.search(r"window state: (\w+)", subprocess.run(["xprop", "-id", str(window), "WM_STATE"],
                                                              capture_output=True, text=True).stdout)
    return found.group(1) if found else None


def main_window_active(client):
    window = main_window_of(client)
    return window if window and is_shown(window) and x11.active_window() == window else None


def click(window, button):
    subprocess.run(["xdotool", "mousemove", "--window", str(window), "12", "12", "click", str(button)], check=True,
                   timeout=10)


def test_the_icon_sits_in_an_xembed_tray_and_answers_like_the_item(tint2, launch):
    client = launch("--minimizado")
    icon = wait_until(lambda: embedded_icon(client), 20, message="the client's icon in tint2's tray")

    click(icon, 1)
    window = wait_until(lambda: main_window_active(client), 15, message="the main window shown by the icon")
    # The tray shows the icon, so closing hides the window to it.
    x11.request_close(window)
    wait_until(lambda: not is_shown(window), 10, message="the main window hidden")
    assert wm_state(window) != "Iconic"

    click(icon, 3)
    time.sleep(0.5)  # the menu pops up and takes the keyboard
    # "Sair" is the last entry.
    subprocess.run(["xdotool", "key", "Up", "Return"], check=True, timeout=10)
    assert client.process.wait(15) == 0


def test_a_watcher_that_comes_later_takes_the_item_from_the_xembed_tray(tint2, launch):
    client = launch("--minimizado")
    wait_until(lambda: embedded_icon(client), 20, message="the client's icon in tint2's tray")
    watcher = start_watcher()
    try:
        item_of(client.pid)
        wait_until(lambda: embedded_icon(client) is None, 10, message="the XEmbed icon gone")
    finally:
        stop_watcher(watcher)


def test_without_any_tray_closing_minimises_the_main_window(launch):
    client = launch()
    window = wait_until(lambda: main_window_active(client), 15, message="the main window")
    x11.request_close(window)
    wait_until(lambda: wm_state(window) == "Iconic", 10, message="the main window minimised")
    assert client.running()
    # Back from the window list, as any minimised window.
    subprocess.run(["wmctrl", "-i", "-a", hex(window)], check=True, timeout=10)
    wait_until(lambda: main_window_active(client) == window, 10, message="the main window restored")


def test_without_any_tray_a_hidden_start_comes_up_minimised(launch):
    client = launch("--minimizado")
    main = wait_until(lambda: main_window_of(client), 15, message="the main window made")
    assert stays_false(lambda: wm_state(main) is not None, TRAY_WAIT - 3)
    wait_until(lambda: wm_state(main) == "Iconic", 10, message="the hidden main window shown minimised")
    assert not is_shown(main)
