"""The widget window on a Wayland desktop with layer-shell (headless sway):
placed where it was left or at the primary output's top-right corner, moved
by an Alt-drag, and back there after a restart. Screenshots are kept in the
test's folder."""

import pytest

from support.sway import Sway, find_colour
from support.waiting import wait_until

VALID_WIDGET_CODE = "abcdef.0123456789abcdef0123456789abcdef"
WIDGET_SIZE = (660, 470)
# Painted over the whole widget page, so that screenshots show the window.
MARK = "#ff00ff"


@pytest.fixture
def sway(tmp_path):
    compositor = Sway(tmp_path / "sway.log").start()
    yield compositor
    compositor.stop()


def start_widgets(launch, desktop, sway, position=None):
    desktop.state_dir.mkdir(parents=True, exist_ok=True)
    desktop.state_file("widget.txt").write_text(VALID_WIDGET_CODE)
    if position is not None:
        desktop.state_file("posicao.txt").write_text(position)
    desktop.env = sway.client_environment(desktop.env)
    client = launch("--minimizado")
    page = client.wait_page(path="/mesa/", timeout=30)
    page.eval(f"document.documentElement.style.background = '{MARK}';"
              f"document.body.style.background = '{MARK}'; return null")
    return client


def widget_on_screen(sway, shot):
    """Where the screenshot shows the widget window, once it shows it whole."""
    def probe():
        box = find_colour(sway.screenshot(shot), MARK)
        return box if box and box[2:] == WIDGET_SIZE else None
    return wait_until(probe, 10, interval=0.2, message=f"the whole widget window in {shot}")


def test_stored_place_a_drag_and_a_restart(launch, desktop, sway, tmp_path):
    client = start_widgets(launch, desktop, sway, position="300,200")
    assert widget_on_screen(sway, tmp_path / "1-stored.png")[:2] == (300, 200)

    # Alt-drag from the middle of the window, 400 right and 150 down.
    holding = sway.hold_modifier("alt", 4)
    pointer = sway.pointer()
    pointer.drag((630, 435), (1030, 585))
    pointer.close()
    holding.wait(10)
    moved = widget_on_screen(sway, tmp_path / "2-dragged.png")[:2]
    assert abs(moved[0] - 700) <= 4 and abs(moved[1] - 350) <= 4, moved
    assert wait_until(lambda: client.state_text("posicao.txt") == f"{moved[0]},{moved[1]}", 5,
                      message=f"posicao.txt to hold {moved}")

    client.stop()
    start_widgets(launch, desktop, sway)
    assert widget_on_screen(sway, tmp_path / "3-restarted.png")[:2] == moved


def test_default_place_is_the_outputs_top_right_corner(launch, desktop, sway, tmp_path):
    client = start_widgets(launch, desktop, sway)
    assert widget_on_screen(sway, tmp_path / "default.png")[:2] == (1920 - 660 - 24, 24)
    assert client.state_text("posicao.txt") is None
