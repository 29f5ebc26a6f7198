"""The tray item on the session bus: what it shows, and what its clicks and
menu entries do to the running client."""

import subprocess
import time

from desktop_support import (IDENTIFIER, MAIN_TITLE, MENU_TEXTS, VALID_WIDGET_CODE, WIDGET_TITLE, TrayItem, active_window,
                             desktop_env, item_of, main_window_shown, registered_items, sni_watcher,
                             start_running_instance, start_watcher, stop_watcher, wait_for, windows_named)

__all__ = ["desktop_env", "sni_watcher"]

# The sizes panels draw tray icons at: 16 to 24, and 32 and 48 on doubled scales.
TRAY_SIZES = [16, 22, 24, 32, 48]


def test_item_describes_the_client(desktop_env, sni_watcher):
    _process, item = start_running_instance(desktop_env)
    assert str(item.property("Id")) == "tavoru"
    tooltip = item.property("ToolTip")
    assert str(tooltip[2]) == "Tavoru"
    assert not bool(item.property("ItemIsMenu"))
    assert str(item.property("Status")) == "Active"
    # By name, as installed; not installed (a build folder's), the name is in
    # no theme, and the pixels come at each size trays draw at.
    assert str(item.property("IconName")) == IDENTIFIER
    assert str(item.property("IconThemePath")) == ""
    pixmaps = item.property("IconPixmap")
    assert [(int(width), int(height)) for width, height, _argb in pixmaps] == [(size, size) for size in TRAY_SIZES]
    for width, height, argb in pixmaps:
        argb = bytes(argb)
        assert len(argb) == width * height * 4
        assert any(argb[0::4]), f"every pixel of the {width}x{height} icon is fully transparent"
    assert [text for _id, text in item.menu_entries()] == MENU_TEXTS


def test_activate_shows_restores_and_focuses_the_main_window(desktop_env, sni_watcher):
    process, item = start_running_instance(desktop_env, "--minimizado")
    time.sleep(0.5)
    assert windows_named(MAIN_TITLE, process.pid) == []

    item.call("Activate", 0, 0)
    window = wait_for(lambda: main_window_shown(process.pid), what="the main window shown")

    subprocess.run(["xdotool", "windowminimize", "--sync", str(window)], check=True, timeout=10)
    assert active_window() != window
    item.call("Activate", 0, 0)
    assert wait_for(lambda: main_window_shown(process.pid), what="the main window restored") == window


def test_secondary_activate_and_context_menu_leave_the_windows_alone(desktop_env, sni_watcher):
    process, item = start_running_instance(desktop_env, "--minimizado")
    item.call("SecondaryActivate", 0, 0)
    item.call("ContextMenu", 0, 0)
    time.sleep(1.0)
    assert windows_named(MAIN_TITLE, process.pid) == []
    assert process.poll() is None


def test_open_entry_shows_the_main_window(desktop_env, sni_watcher):
    process, item = start_running_instance(desktop_env, "--minimizado")
    item.click_menu("Abrir o Tavoru")
    wait_for(lambda: main_window_shown(process.pid), what="the main window shown")


def test_widgets_entry_hides_and_shows_the_stored_widgets(desktop_env, sni_watcher):
    desktop_env.write_state("widget.txt", VALID_WIDGET_CODE)
    process, item = start_running_instance(desktop_env, "--minimizado")
    window = wait_for(lambda: windows_named(WIDGET_TITLE, process.pid), what="the widget window")[0]

    item.click_menu("Mostrar/ocultar widgets")
    wait_for(lambda: windows_named(WIDGET_TITLE, process.pid) == [], what="the widget window hidden")
    item.click_menu("Mostrar/ocultar widgets")
    assert wait_for(lambda: windows_named(WIDGET_TITLE, process.pid), what="the widget window shown") == [window]


def test_widgets_entry_without_a_code_does_nothing_until_one_is_stored(desktop_env, sni_watcher):
    process, item = start_running_instance(desktop_env, "--minimizado")
    item.click_menu("Mostrar/ocultar widgets")
    time.sleep(1.0)
    assert windows_named(WIDGET_TITLE, process.pid, visible_only=False) == []
    assert windows_named(MAIN_TITLE, process.pid) == []

    desktop_env.write_state("widget.txt", VALID_WIDGET_CODE)
    item.click_menu("Mostrar/ocultar widgets")
    wait_for(lambda: windows_named(WIDGET_TITLE, process.pid), what="the widget window opened from the stored code")


def test_quit_entry_ends_the_client_and_removes_the_item(desktop_env, sni_watcher):
    desktop_env.write_state("widget.txt", VALID_WIDGET_CODE)
    process, item = start_running_instance(desktop_env)
    wait_for(lambda: windows_named(WIDGET_TITLE, process.pid), what="the widget window")

    item.click_menu("Sair")
    assert process.wait(timeout=15) == 0
    assert all(not entry.startswith(item.bus_name) for entry in registered_items())

    # The next start is the running instance again.
    _next_process, next_item = start_running_instance(desktop_env, "--minimizado")
    assert next_item.bus_name != item.bus_name


def test_item_registers_with_a_watcher_that_comes_later_or_restarts(desktop_env):
    process = desktop_env.start("--minimizado")
    # No watcher: the client runs all the same.
    time.sleep(2.0)
    assert process.poll() is None

    watcher = start_watcher()
    try:
        name = item_of(process.pid)
        stop_watcher(watcher)
        watcher = start_watcher()
        assert item_of(process.pid) == name
        TrayItem(name).call("Activate", 0, 0)
        wait_for(lambda: main_window_shown(process.pid), what="the main window shown")
    finally:
        stop_watcher(watcher)
