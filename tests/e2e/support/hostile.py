"""Helpers for driving hostile content inside the client: clicks into a frame,
the engine's web processes, a drag source for file drops, a download folder."""

import os
import pathlib
import signal
import subprocess
import sys
import time

from support import x11
from support.devserver import FOREIGN, PUBLISHED, SERVICE
from support.processes import children_named
from support.waiting import wait_until
from support.windows import click_to_run

# A drag source: a small window whose button drags the file URIs it was given.
_DRAG_SOURCE = r"""
import sys
import gi
gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk

uris = sys.argv[1:]
window = Gtk.Window(title="e2e-drag-source")
window.set_default_size(200, 120)
window.move(20, 20)
button = Gtk.Button(label="arraste")
button.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
button.drag_source_add_uri_targets()
button.connect("drag-data-get", lambda w, ctx, data, info, t: data.set_uris(uris))
window.add(button)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
"""


def partner_frame(client, service_page):
    """The foreign partner frame inside the service's /parceiros page."""
    return client.wait_page(after=service_page.id - 1, origin=FOREIGN, top=False, path="/quadro")


def open_partners_page(client):
    after = client.devserver.last_agent_id()
    client.main.navigate(SERVICE + "/parceiros")
    page = client.wait_page(after=after, top=True, path="/parceiros")
    return page, partner_frame(client, page)


def open_showcase_page(client):
    """The service's /vitrine page and the frame of the hosting site in it."""
    after = client.devserver.last_agent_id()
    client.main.navigate(SERVICE + "/vitrine")
    page = client.wait_page(after=after, top=True, path="/vitrine")
    return page, client.wait_page(after=page.id - 1, origin=PUBLISHED, top=False, path="/quadro")


def click_in_frame(service_page, frame, window, script):
    """Runs `script` in `frame` from a real mouse click on the frame."""
    box = service_page.eval("""
      const r = document.querySelector('iframe').getBoundingClientRect();
      return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
    """)
    click_to_run(frame, window, box[0], box[1], script)



def answers_within(page, seconds):
    """Whether the page's scripts still run: it answers an order in time."""
    result = page.server.order(page.id, {"kind": "eval", "script": "return 1"}, seconds)
    return result["state"] == "fulfilled"


def web_processes(client):
    """Pids of the engine's web content processes started by the client."""
    return children_named(client.pid, "WebKitWebProces")


def kill_web_processes(client):
    pids = wait_until(lambda: web_processes(client), 10, message="the engine's web process")
    for pid in pids:
        os.kill(pid, signal.SIGKILL)
    return pids


class DragSource:
    """A window on the test display that drags `paths` (as file URIs) when used."""

    def __init__(self, env, paths):
        uris = [pathlib.Path(p).resolve().as_uri() for p in paths]
        self.process = subprocess.Popen([sys.executable, "-c", _DRAG_SOURCE, *uris], env=env)
        self.window = wait_until(lambda: next(iter(x11.find_windows(name="e2e-drag-source", visible_only=True)),
                                              None), 10, message="the drag source window")

    def drag_to(self, window, at=(0.5, 0.12)):
        """Drags from the source's button to the point of `window` at fractions
        `at` of its size (by default over the page's heading, away from any
        text field, which would take the file's name as text), as a hand would."""
        source = x11.window_info(self.window)
        target = x11.window_info(window)
        sx, sy = source["x"] + source["width"] // 2, source["y"] + source["height"] // 2
        tx, ty = target["x"] + int(target["width"] * at[0]), target["y"] + int(target["height"] * at[1])
        subprocess.run(["xdotool", "mousemove", str(sx), str(sy), "mousedown", "1"], check=True, timeout=10)
        for step in range(1, 21):
            x = sx + (tx - sx) * step // 20
            y = sy + (ty - sy) * step // 20
            subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True, timeout=10)
            time.sleep(0.03)
        time.sleep(0.3)
        subprocess.run(["xdotool", "mouseup", "1"], check=True, timeout=10)

    def close(self):
        self.process.terminate()
        self.process.wait(5)


def use_download_folder(desktop, name="Transferências"):
    """Names a download folder for the client in the XDG user-dirs file."""
    folder = desktop.home / name
    folder.mkdir(exist_ok=True)
    (desktop.config_home / "user-dirs.dirs").write_text(f'XDG_DOWNLOAD_DIR="$HOME/{name}"\n')
    return folder
