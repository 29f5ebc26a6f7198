"""On a Wayland desktop (headless sway), the tray's click, its "Abrir o
Tavoru" and a later start bring the open main window forward from another
workspace and give it the focus: with the activation token the tray host or
the later start's launcher hands over, and without one, as sway's own tray
host gives none."""

import os
import subprocess
import sys
import time

import pytest

from desktop_support import TrayItem, item_of, sni_watcher
from support.sway import Sway
from support.waiting import wait_until

__all__ = ["sni_watcher"]

HOLDER_TITLE = "outro programa"
TOKEN_WINDOW = os.path.join(os.path.dirname(os.path.abspath(__file__)), "support", "token_window.py")


class Desk:
    """The client's main window and another program's window on one sway."""

    def __init__(self, sway, launch, desktop, tmp_path):
        self.sway = sway
        self.tmp_path = tmp_path
        desktop.env = sway.client_environment(desktop.env)
        self.client = launch()
        self.item = TrayItem(item_of(self.client.pid))
        self.main = wait_until(lambda: self.client_window(), 20, message="the main window on sway")
        # The other program, with a runtime folder of its own as the client's.
        holder_env = {**desktop.env, "XDG_RUNTIME_DIR": str(desktop.runtime_dir)}
        self.token_file = tmp_path / "token.txt"
        self.holder = subprocess.Popen([sys.executable, TOKEN_WINDOW, HOLDER_TITLE, str(self.token_file)],
                                       env=holder_env)
        wait_until(lambda: self.holder_window(), 15, message="the other program's window")

    def client_window(self):
        return next((w for w in self.sway.windows() if w["pid"] == self.client.pid and w["name"] == "Tavoru"), None)

    def holder_window(self):
        return next((w for w in self.sway.windows() if w["pid"] == self.holder.pid), None)

    def send_main_window_away(self):
        """The main window on workspace 2, the other program's window focused on 1."""
        self.sway.swaymsg(f"[pid={self.client.pid}] move container to workspace 2")
        self.sway.swaymsg("workspace 1")
        self.sway.swaymsg(f"[pid={self.holder.pid}] focus")
        wait_until(lambda: (self.client_window() or {}).get("workspace") == "2" and
                   (self.sway.focused_window() or {}).get("pid") == self.holder.pid, 10,
                   message="the main window on workspace 2, the other window focused")

    def token_from_a_click(self):
        """A click in the other program's window, and the token it made from it."""
        if self.token_file.exists():
            self.token_file.unlink()
        holder = self.holder_window()["rect"]
        pointer = self.sway.pointer()
        try:
            pointer.move_to(holder["x"] + holder["width"] // 2, holder["y"] + holder["height"] // 2)
            time.sleep(0.2)  # the pointer enters the window before it presses
            pointer.button(True)
            time.sleep(0.1)
            pointer.button(False)
        finally:
            pointer.close()
        return wait_until(lambda: self.token_file.exists() and self.token_file.read_text(), 10,
                          message="the other program's activation token")

    def wait_main_window_focused(self):
        return wait_until(lambda: (lambda w: w if w and w["focused"] else None)(self.client_window()), 10,
                          message="the main window focused")

    def stop(self):
        self.holder.terminate()
        self.holder.wait(5)


@pytest.fixture
def make_desk(launch, desktop, tmp_path, sni_watcher):
    """make_desk(settings): a sway with those lines of configuration, and the desk on it."""
    made = []

    def make(settings=()):
        compositor = Sway(tmp_path / "sway.log", settings=settings).start()
        made.append(compositor)
        desk = Desk(compositor, launch, desktop, tmp_path)
        made.append(desk)
        return desk

    yield make
    for thing in reversed(made):
        thing.stop()


@pytest.fixture
def desk(make_desk):
    return make_desk()


@pytest.fixture
def token_desk(make_desk):
    # sway only marks a window urgent for a valid token unless told to focus it.
    return make_desk(["focus_on_window_activation focus"])


def later_start(desk, token=None):
    env = dict(desk.client.desktop.env)
    env.pop("XDG_ACTIVATION_TOKEN", None)
    if token:
        env["XDG_ACTIVATION_TOKEN"] = token
    process = subprocess.run([str(desk.client.binary)], env=env, cwd=desk.client.desktop.home, timeout=15)
    assert process.returncode == 0


WAYS = {
    "tray click": lambda desk: desk.item.call("Activate", 0, 0),
    "Abrir o Tavoru": lambda desk: desk.item.click_menu("Abrir o Tavoru"),
    "later start": later_start,
}


@pytest.mark.parametrize("way", WAYS)
def test_without_a_token_the_window_comes_to_the_workspace_in_view(desk, way):
    desk.send_main_window_away()
    WAYS[way](desk)
    shown = desk.wait_main_window_focused()
    assert shown["workspace"] == "1"
    assert desk.client.running()


def test_a_tray_hosts_token_brings_the_window_forward_where_it_is(token_desk):
    token_desk.send_main_window_away()
    before = token_desk.client_window()
    token = token_desk.token_from_a_click()
    token_desk.item.call("ProvideXdgActivationToken", token)
    token_desk.item.call("Activate", 0, 0)
    shown = token_desk.wait_main_window_focused()
    # Raised by sway for the token: the same window, still on its workspace.
    assert (shown["id"], shown["workspace"]) == (before["id"], "2")


def test_a_later_starts_token_brings_the_window_forward_where_it_is(token_desk):
    token_desk.send_main_window_away()
    before = token_desk.client_window()
    later_start(token_desk, token=token_desk.token_from_a_click())
    shown = token_desk.wait_main_window_focused()
    assert (shown["id"], shown["workspace"]) == (before["id"], "2")
