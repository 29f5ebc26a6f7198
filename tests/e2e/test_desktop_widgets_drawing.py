"""The widget window shows exactly its page over the wallpaper: where a
translucent part of the page shrinks, moves or goes away, the window is left
fully transparent, and what the part still covers is drawn once, not over
itself. Checked in the window's own pixels on X11 with a compositing manager
(the engine's drawing path without a GPU, and its compositing path with GL in
the UI process, as on a machine with one), and in the compositor's picture on
Wayland. Screenshots of each step are kept in the test's folder."""

import pathlib
import re
import subprocess
import time

import pytest

from support import x11
from support.sway import BACKGROUND, Sway
from support.waiting import Timeout, wait_until
from support.windows import WIDGETS_TITLE, wait_window

VALID_WIDGET_CODE = "abcdef.0123456789abcdef0123456789abcdef"
PILL_COLOUR = (200, 40, 40)
PILL_ALPHA = 0.5
# The widget page with nothing on it but one translucent pill, 400 x 60 at
# (40, 40) of the window.
ONLY_THE_PILL = f"""
  document.querySelector('.mesa').remove();
  const pill = document.createElement('div');
  pill.id = 'pill';
  pill.style.cssText = 'position: fixed; left: 40px; top: 40px; width: 400px; height: 60px;'
    + 'background: rgba({PILL_COLOUR[0]}, {PILL_COLOUR[1]}, {PILL_COLOUR[2]}, {PILL_ALPHA})';
  document.body.append(pill);
  return null;
"""
# Each change to the pill, with points (in the window) that it covers
# afterwards and points that it has left or never covered.
STEPS = [
    ("shown", "", [(60, 70), (420, 70)], [(60, 200), (460, 70)]),
    ("shrunk", "pill.style.width = '120px'", [(60, 70), (140, 90)], [(200, 70), (420, 70)]),
    ("moved", "pill.style.left = '300px'", [(320, 70), (400, 90)], [(60, 70), (140, 90), (200, 70)]),
    ("gone", "pill.remove()", [], [(60, 70), (320, 70), (400, 90)]),
]
GL_VENDORS = "/usr/share/glvnd/egl_vendor.d/50_mesa.json"
# The engine's two drawing paths, forced either way whatever the machine has.
X11_PATHS = {
    "without-compositing": {"WEBKIT_DISABLE_COMPOSITING_MODE": "1", "WEBKIT_DISABLE_DMABUF_RENDERER": "1"},
    "compositing-with-gl": {"WEBKIT_DISABLE_COMPOSITING_MODE": "0", "WEBKIT_DISABLE_DMABUF_RENDERER": "0",
                            "__EGL_VENDOR_LIBRARY_FILENAMES": GL_VENDORS},
}
TOLERANCE = 3
# Where the widget window is put; at twice the scale it still fits the screen.
LEFT, TOP = 100, 50
WIDGET_WIDTH = 660


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def off_by(found, wanted):
    return max(abs(a - b) for a, b in zip(found, wanted))


def run_steps(page, mismatches, shot):
    """Makes each change and waits until every point shows what it should.
    `mismatches(step, covered, clear)` lists the points that do not."""
    page.eval(ONLY_THE_PILL)
    for step, change, covered, clear in STEPS:
        if change:
            page.eval(f"const pill = document.getElementById('pill'); {change}; return null")
        try:
            wait_until(lambda: not mismatches(step, covered, clear), 8, interval=0.2, message=f"the pill {step}")
            # And it stays so once the engine has drawn whatever else it had.
            time.sleep(0.5)
            assert not mismatches(step, covered, clear)
        except (Timeout, AssertionError):
            shot(step)
            raise AssertionError(f"pill {step}: {mismatches(step, covered, clear)}") from None
        shot(step)


def start_widgets(launch, desktop):
    desktop.state_dir.mkdir(parents=True, exist_ok=True)
    desktop.state_file("widget.txt").write_text(VALID_WIDGET_CODE)
    desktop.state_file("posicao.txt").write_text(f"{LEFT},{TOP}")
    client = launch("--minimizado")
    return client, client.wait_page(path="/mesa/", timeout=30)


@pytest.fixture
def composited_wallpaper():
    subprocess.run(["hsetroot", "-solid", BACKGROUND], check=True, capture_output=True, timeout=10)
    compositor = subprocess.Popen(["xcompmgr"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.3)
    yield
    compositor.terminate()
    compositor.wait(timeout=5)


@pytest.mark.parametrize("drawing_path, scale", [("without-compositing", 1), ("without-compositing", 2),
                                                 ("compositing-with-gl", 1)])
def test_x11_window_holds_only_the_page(launch, desktop, composited_wallpaper, drawing_path, scale, tmp_path):
    desktop.env.update(X11_PATHS[drawing_path], GDK_SCALE=str(scale))
    client, page = start_widgets(launch, desktop)
    window = wait_window(client, WIDGETS_TITLE)
    assert x11.window_info(window)["width"] == WIDGET_WIDTH * scale
    if drawing_path == "compositing-with-gl":
        maps = pathlib.Path(f"/proc/{client.pid}/maps").read_text()
        assert "libEGL_mesa" in maps, "the UI process drew without GL"
    # Premultiplied, as the window stores it.
    once = tuple(round(c * PILL_ALPHA) for c in PILL_COLOUR) + (round(255 * PILL_ALPHA),)

    def mismatches(_step, covered, clear):
        pixels = x11.WindowPixels(window)
        colours = {point: pixels.at(point[0] * scale, point[1] * scale) for point in covered + clear}
        return ([(point, "covered", colours[point]) for point in covered if off_by(colours[point], once) > TOLERANCE]
                + [(point, "clear", colours[point]) for point in clear if colours[point] != (0, 0, 0, 0)])

    def shot(step):
        subprocess.run(["import", "-window", str(window), str(tmp_path / f"{step}.png")], timeout=30)

    run_steps(page, mismatches, shot)


@pytest.fixture
def sway(tmp_path):
    compositor = Sway(tmp_path / "sway.log").start()
    yield compositor
    compositor.stop()


def test_wayland_window_holds_only_the_page(launch, desktop, sway, tmp_path):
    desktop.env = sway.client_environment(desktop.env)
    _client, page = start_widgets(launch, desktop)
    wallpaper = rgb(BACKGROUND)
    once = tuple(round(p * PILL_ALPHA + w * (1 - PILL_ALPHA)) for p, w in zip(PILL_COLOUR, wallpaper))

    def mismatches(step, covered, clear):
        picture = sway.screenshot(tmp_path / f"{step}.png")
        colours = {point: screen_colour(picture, LEFT + point[0], TOP + point[1]) for point in covered + clear}
        return ([(point, "covered", colours[point]) for point in covered if off_by(colours[point], once) > TOLERANCE]
                + [(point, "clear", colours[point]) for point in clear if off_by(colours[point], wallpaper) > 1])

    run_steps(page, mismatches, lambda step: None)


def screen_colour(picture, x, y):
    text = subprocess.run(["convert", str(picture), "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                          capture_output=True, text=True, timeout=30, check=True).stdout
    return rgb(re.search(r"#[0-9A-Fa-f]{6}", text.splitlines()[-1]).group(0))
