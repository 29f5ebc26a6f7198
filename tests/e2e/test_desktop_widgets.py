"""The widget window on the desktop layer: under ordinary windows, out of the
taskbar, never taking focus by itself, and back where the user left it."""

import subprocess
import time

from desktop_support import (MAIN_TITLE, VALID_WIDGET_CODE, WIDGET_TITLE, active_window, desktop_env,
                             main_window_shown, sni_watcher, stacking_order, start_desktop_window,
                             start_running_instance, wait_for, window_position, windows_named, x_property)

__all__ = ["desktop_env", "sni_watcher"]


def widget_window(pid):
    return wait_for(lambda: windows_named(WIDGET_TITLE, pid), what="the widget window")[0]


def test_minimized_start_keeps_main_hidden_and_opens_the_widgets(desktop_env, sni_watcher):
    desktop_env.write_state("widget.txt", VALID_WIDGET_CODE)
    process, _item = start_running_instance(desktop_env, "--minimizado")
    widget_window(process.pid)
    time.sleep(0.5)
    assert windows_named(MAIN_TITLE, process.pid) == []


def test_widget_window_lives_on_the_desktop_layer(desktop_env, sni_watcher):
    desktop, desktop_window = start_desktop_window()
    try:
        desktop_env.write_state("widget.txt", VALID_WIDGET_CODE)
        process, _item = start_running_instance(desktop_env)
        main = wait_for(lambda: main_window_shown(process.pid), what="the main window")
        widgets = widget_window(process.pid)

        state = x_property(widgets, "_NET_WM_STATE")
        for flag in ("_NET_WM_STATE_BELOW", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"):
            assert flag in state
        assert x_property(widgets, "_NET_WM_DESKTOP").endswith("= 4294967295"), "not on all workspaces"
        assert x_property(widgets, "WM_TRANSIENT_FOR").endswith(hex(desktop_window))
        assert "_NET_WM_STATE_BELOW" not in x_property(main, "_NET_WM_STATE")

        order = stacking_order()
        assert order.index(desktop_window) < order.index(widgets) < order.index(main)
        assert active_window() == main

        # Raising it by hand keeps it under the ordinary window.
        subprocess.run(["xdotool", "windowraise", str(widgets)], check=True, timeout=10)
        time.sleep(0.3)
        order = stacking_order()
        assert order.index(widgets) < order.index(main)
        assert active_window() == main
    finally:
        desktop.terminate()
        desktop.wait(timeout=5)


def test_moved_widget_window_comes_back_there(desktop_env, sni_watcher):
    desktop_env.write_state("widget.txt", VALID_WIDGET_CODE)
    process, item = start_running_instance(desktop_env, "--minimizado")
    widgets = widget_window(process.pid)
    time.sleep(0.5)
    stored_before = desktop_env.read_state("posicao.txt")

    subprocess.run(["xdotool", "windowmove", "--sync", str(widgets), "300", "200"], check=True, timeout=10)
    stored = wait_for(lambda: (desktop_env.read_state("posicao.txt") or None) != stored_before
                      and desktop_env.read_state("posicao.txt"), what="posicao.txt written")
    x, y = (int(value) for value in stored.split(","))
    assert abs(x - 300) <= 50 and abs(y - 200) <= 50, stored
    moved_to = window_position(widgets)

    item.click_menu("Sair")
    assert process.wait(timeout=15) == 0
    process, _item = start_running_instance(desktop_env, "--minimizado")
    assert window_position(widget_window(process.pid)) == moved_to
