"""A guard on the desktop where the client already worked throughout: Xfce's
panel with its status tray, which hosts StatusNotifierItems. A real click on
the icon shows the main window, its menu opens it again and quits, closing
hides the window to the tray, and the widget window stays under the main
window."""

import subprocess
import time

import pytest

from desktop_support import (MAIN_TITLE, VALID_WIDGET_CODE, WIDGET_TITLE, active_window, desktop_env, item_of,
                             main_window_shown, registered_items, session_bus, stacking_order, wait_for,
                             windows_named, WATCHER_NAME)
from support.processes import stop_process

__all__ = ["desktop_env"]

XFCONFD = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"
# One panel along the bottom of the 1920×1080 screen holding the status tray.
PANEL_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=960;y=1065"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""
# Where the tray draws the first icon: the panel's left end.
ICON_SPOT = (11, 1064)


@pytest.fixture
def xfce_panel(tmp_path):
    config_home = tmp_path / "xfce-config"
    channels = config_home / "xfce4" / "xfconf" / "xfce-perchannel-xml"
    channels.mkdir(parents=True)
    (channels / "xfce4-panel.xml").write_text(PANEL_CONFIG)
    env = {**desktop_env_base(), "XDG_CONFIG_HOME": str(config_home)}
    log = open(tmp_path / "xfce.log", "ab")
    settings = subprocess.Popen([XFCONFD], env=env, stdout=log, stderr=subprocess.STDOUT)
    bus = session_bus()
    wait_for(lambda: bus.name_has_owner("org.xfce.Xfconf"), timeout=10, what="xfconfd")
    panel = subprocess.Popen(["xfce4-panel"], env=env, stdout=log, stderr=subprocess.STDOUT)
    wait_for(lambda: bus.name_has_owner(WATCHER_NAME), timeout=20, what="the panel's status tray")
    yield panel
    subprocess.run(["xfce4-panel", "--quit"], env=env, timeout=10, capture_output=True)
    stop_process(panel, 5)
    stop_process(settings, 5)
    log.close()


def desktop_env_base():
    import os
    return {key: value for key, value in os.environ.items() if not key.startswith("XDG_CONFIG")}


def click_icon(button):
    subprocess.run(["xdotool", "mousemove", str(ICON_SPOT[0]), str(ICON_SPOT[1]), "click", str(button)], check=True,
                   timeout=10)


def choose_from_menu(*keys):
    click_icon(3)
    time.sleep(0.8)  # the panel asks the item for its menu and pops it up
    subprocess.run(["xdotool", "key", *keys, "Return"], check=True, timeout=10)


def test_xfce_panel_tray_click_menu_and_stacking(xfce_panel, desktop_env):
    desktop_env.write_state("widget.txt", VALID_WIDGET_CODE)
    process = desktop_env.start("--minimizado")
    name = item_of(process.pid)
    assert any(entry.startswith(name) for entry in registered_items())
    widgets = wait_for(lambda: windows_named(WIDGET_TITLE, process.pid), what="the widget window")[0]
    time.sleep(1.0)  # the panel draws the new item

    click_icon(1)
    main = wait_for(lambda: main_window_shown(process.pid), timeout=15, what="the main window shown by a click")
    order = stacking_order()
    assert order.index(widgets) < order.index(main)

    # The panel shows the icon: closing hides the window to it, not minimised.
    subprocess.run(["wmctrl", "-i", "-c", hex(main)], check=True, timeout=10)
    wait_for(lambda: windows_named(MAIN_TITLE, process.pid) == [], what="the main window hidden")
    assert "Iconic" not in subprocess.run(["xprop", "-id", str(main), "WM_STATE"], capture_output=True,
                                          text=True).stdout

    choose_from_menu("Down")  # "Abrir o Tavoru", the first entry
    assert wait_for(lambda: main_window_shown(process.pid), timeout=15, what="the main window opened") == main
    assert active_window() == main

    choose_from_menu("Up")  # "Sair", the last entry
    assert process.wait(timeout=15) == 0
