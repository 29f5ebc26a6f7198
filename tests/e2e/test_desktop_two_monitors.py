"""Two monitors with the primary one on the right, away from the screen's
origin: the widgets open in the primary's top-right corner and the main
window's frame is centred on that same monitor."""

import re
import time

import pytest

from support.two_monitors import MONITOR, TwoMonitorDisplay
from support.waiting import wait_until

VALID_WIDGET_CODE = "abcdef.0123456789abcdef0123456789abcdef"
PRIMARY_LEFT = MONITOR[0]


@pytest.fixture
def two_monitors(tmp_path):
    display = TwoMonitorDisplay(tmp_path).start()
    yield display
    display.stop()


def window_titled(display, pid, title):
    found = display.tool("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name",
                         "^" + re.escape(title) + "$").split()
    return int(found[0]) if found else None


def frame(display, window):
    """(x, y, width, height) of the window with its window-manager frame."""
    info = display.tool("xwininfo", "-id", str(window))
    value = {key: int(re.search(rf"{key}:\s+(-?\d+)", info).group(1))
             for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
    extents = [int(v) for v in re.findall(r"\d+", display.tool("xprop", "-id", str(window),
                                                                "_NET_FRAME_EXTENTS").split("=")[-1])]
    left, right, top, bottom = extents if len(extents) == 4 else (0, 0, 0, 0)
    return (value["Absolute upper-left X"] - left, value["Absolute upper-left Y"] - top,
            value["Width"] + left + right, value["Height"] + top + bottom)


def test_widgets_and_main_window_open_on_the_primary_monitor(launch, desktop, two_monitors, tmp_path):
    assert "*DUMMY1 1920/508x1080/286+1920+0" in two_monitors.monitors()
    desktop.state_dir.mkdir(parents=True, exist_ok=True)
    desktop.state_file("widget.txt").write_text(VALID_WIDGET_CODE)
    desktop.env = two_monitors.environment(desktop.env)
    client = launch()
    client.main_page()
    client.wait_page(path="/mesa/")

    widgets = wait_until(lambda: window_titled(two_monitors, client.pid, "Tavoru · Widgets"), 15,
                         message="the widget window")
    main = wait_until(lambda: window_titled(two_monitors, client.pid, "Tavoru"), 15, message="the main window")
    assert frame(two_monitors, widgets)[:2] == (PRIMARY_LEFT + MONITOR[0] - 660 - 24, 24)

    def centred_on_primary():
        x, y, width, height = frame(two_monitors, main)
        return (abs(x - (PRIMARY_LEFT + (MONITOR[0] - width) // 2)) <= 1
                and abs(y - (MONITOR[1] - height) // 2) <= 1)
    wait_until(centred_on_primary, 5, message=f"the main frame centred on the primary, not {frame(two_monitors, main)}")
    # For a person to look at: both windows drawn on the right-hand monitor.
    time.sleep(1.5)
    two_monitors.tool("import", "-window", "root", str(tmp_path / "two-monitors.png"))
