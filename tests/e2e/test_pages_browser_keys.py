"""The main window's page zooms with Ctrl +, Ctrl - and Ctrl 0, keeping the
zoom across starts, and reloads with F5 and Ctrl R, as in a browser; the
widget window takes no such keys, and a right click on it opens none of the
engine's menu."""

import subprocess

from support import x11
from support.devserver import SERVICE
from support.waiting import stays_false, wait_until
from support.windows import MAIN_TITLE, WIDGETS_TITLE, visible_windows, wait_window


def press(window, key):
    subprocess.run(["xdotool", "windowactivate", "--sync", str(window)], check=True, timeout=10)
    subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True, timeout=10)


def css_width(page):
    return page.eval("return window.innerWidth")


def test_zoom_keys_scale_the_page_and_ctrl_0_restores_it(client):
    window = wait_window(client, MAIN_TITLE)
    page = client.main
    natural = css_width(page)
    steps = [("ctrl+plus", 1.1), ("ctrl+equal", 1.25), ("ctrl+minus", 1.1), ("ctrl+minus", 1.0),
             ("ctrl+minus", 0.9), ("ctrl+KP_Subtract", 0.8), ("ctrl+0", 1.0), ("ctrl+KP_Add", 1.1)]
    for key, zoom in steps:
        press(window, key)
        expected = round(natural / zoom)
        wait_until(lambda: abs(css_width(page) - expected) <= 1, 5,
                   message=f"{key}: page {expected} CSS pixels wide at zoom {zoom}")


def test_a_zoom_set_with_ctrl_plus_is_there_after_a_restart(launch, desktop):
    first = launch()
    natural = css_width(first.main)
    window = wait_window(first, MAIN_TITLE)
    for _ in range(2):
        press(window, "ctrl+plus")
    wait_until(lambda: abs(css_width(first.main) - round(natural / 1.25)) <= 1, 5, message="the page at 125 %")
    wait_until(lambda: desktop.state_file("zoom.txt").exists(), 5, message="the zoom stored")
    assert desktop.state_file("zoom.txt").read_text() == "1.25"
    first.stop()

    second = launch()
    page = second.main
    wait_window(second, MAIN_TITLE)
    assert abs(css_width(page) - round(natural / 1.25)) <= 1
    # Ctrl 0 brings the page back to its own size, for this start and the next.
    press(wait_window(second, MAIN_TITLE), "ctrl+0")
    wait_until(lambda: abs(css_width(page) - natural) <= 1, 5, message="the page at 100 %")
    wait_until(lambda: desktop.state_file("zoom.txt").read_text() == "1", 5, message="100 % stored")


def test_f5_and_ctrl_r_reload_the_page_where_it_is(client, devserver):
    window = wait_window(client, MAIN_TITLE)
    page = client.main
    page.navigate(SERVICE + "/painel.html")
    current = client.wait_page(origin=SERVICE, path="/painel.html", top=True)
    for key in ("F5", "ctrl+r"):
        current.eval("window.marca = 'antes'; return null")
        mark = devserver.last_agent_id()
        press(window, key)
        reloaded = client.wait_page(after=mark, origin=SERVICE, path="/painel.html", top=True, timeout=10)
        assert reloaded.eval("return window.marca || null") is None
        current = reloaded


def right_click_opens_a_window(client, window):
    """Whether a right click in the middle of `window` brings up a new window
    of the client (the engine's menu is one), which Escape then closes."""
    before = set(visible_windows(client))
    info = x11.window_info(window)
    subprocess.run(["xdotool", "mousemove", "--window", str(window), str(info["width"] // 2), str(info["height"] // 2),
                    "click", "3"], check=True, timeout=10)
    opened = not stays_false(lambda: bool(set(visible_windows(client)) - before), 2)
    subprocess.run(["xdotool", "key", "Escape"], check=True, timeout=10)
    return opened


def test_a_right_click_shows_the_engines_menu_in_the_main_window_and_none_on_the_widget(client, devserver):
    main = wait_window(client, MAIN_TITLE)
    assert right_click_opens_a_window(client, main)
    after = devserver.last_agent_id()
    client.main.invoke("ligar_widget", {"t": "demo01.0123456789abcdefABCDEF0123456789"})
    client.wait_page(after=after, path="/mesa/")
    widget = wait_window(client, WIDGETS_TITLE)
    assert not right_click_opens_a_window(client, widget)
