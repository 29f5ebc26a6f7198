"""The client's own windows, found by title and process."""

import subprocess

from support import x11
from support.waiting import wait_until

MAIN_TITLE = "Tavoru"
WIDGETS_TITLE = "Tavoru · Widgets"


def windows_titled(client, title):
    return x11.find_windows(name=title, pid=client.pid)


def wait_window(client, title, timeout=15):
    """The client's window with this title once it is mapped."""
    def probe():
        return next((w for w in windows_titled(client, title) if x11.window_info(w)["viewable"]), None)
    return wait_until(probe, timeout, interval=0.1, message=f"a visible window titled {title!r}")


def is_shown(window):
    return x11.window_info(window)["viewable"]


def wait_hidden(window, timeout=10):
    return wait_until(lambda: not is_shown(window), timeout, interval=0.1, message=f"window {window:#x} hidden")


def wait_shown(window, timeout=10):
    return wait_until(lambda: is_shown(window), timeout, interval=0.1, message=f"window {window:#x} shown")


def visible_windows(client):
    return [w for w in x11.find_windows(pid=client.pid) if is_shown(w)]


# A button over the whole page that runs `script` when clicked; a real click
# carries the user gesture that pop-ups and link targets need.
_CLICK_TARGET = """
  const cover = document.createElement('button');
  cover.id = 'e2e-click-target';
  cover.style.cssText = 'position:fixed;inset:0;width:100vw;height:100vh;z-index:2147483647;opacity:0;';
  cover.addEventListener('click', (event) => {
    event.preventDefault();
    cover.remove();
    (() => { %s })();
  }, { once: true });
  document.body.append(cover);
  return null;
"""


def click_to_run(page, window, x, y, script):
    """Runs `script` in `page` (a document or a frame) from a real mouse click
    at (x, y) of `window`, which must land on that document."""
    page.eval(_CLICK_TARGET % script)
    subprocess.run(["xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", "1"],
                   check=True, timeout=10)
    wait_until(lambda: quick_answer(page, "return !document.getElementById('e2e-click-target')"), 8,
               message="the click to reach the page")


def click_in_page(page, window, script):
    """Runs `script` in `page` from a real mouse click into `window`."""
    info = x11.window_info(window)
    click_to_run(page, window, info["width"] // 2, info["height"] // 2, script)


def quick_answer(page, script, seconds=1.5):
    """The value of `script` in `page`, or None when no answer came in time.
    A navigation of the window (refused, or turned into a download) stops the
    loads of every frame in it, the agent's poll for orders among them, and an
    order in flight is lost."""
    result = page.server.order(page.id, {"kind": "eval", "script": script}, seconds)
    return result.get("value") if result["state"] == "fulfilled" else None
