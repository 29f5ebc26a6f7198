"""Started where no session bus can be reached, the client runs on with its
windows and page commands; its tray item appears once a bus and a tray host
do."""

import os
import subprocess
import sys
from pathlib import Path

import dbus

from desktop_support import WATCHER_NAME, WATCHER_PATH, wait_for
from support.windows import MAIN_TITLE, wait_window

SESSION_BUS_CONF = Path(__file__).with_name("support") / "session-bus.conf"
DESKTOP_SUPPORT = Path(__file__).with_name("desktop_support.py")


def registered_items(address):
    bus = dbus.bus.BusConnection(address)
    try:
        if not bus.name_has_owner(WATCHER_NAME):
            return []
        watcher = bus.get_object(WATCHER_NAME, WATCHER_PATH)
        return [str(item) for item in watcher.Get(WATCHER_NAME, "RegisteredStatusNotifierItems",
                                                  dbus_interface="org.freedesktop.DBus.Properties")]
    finally:
        bus.close()


def test_no_bus_at_start_then_the_tray_item_appears_with_the_bus(launch, desktop, tmp_path):
    address = f"unix:path={tmp_path}/later-bus"
    desktop.env["DBUS_SESSION_BUS_ADDRESS"] = address
    client = launch()
    page = client.main_page()
    wait_window(client, MAIN_TITLE)
    assert page.invoke("versao_app") == ("fulfilled", "2.0.11")
    # No bus, no notice: the page is told.
    status, text = page.invoke("avisar", {"titulo": "sem barramento", "corpo": "ok"})
    assert status == "rejected" and text.startswith("não foi possível mostrar o aviso: "), text
    assert client.running(), client.log_text()
    assert "setup failed" not in client.log_text()

    bus = subprocess.Popen(["dbus-daemon", f"--config-file={SESSION_BUS_CONF}", f"--address={address}", "--nofork"])
    watcher = None
    try:
        wait_for(lambda: Path(f"{tmp_path}/later-bus").exists(), what="the late bus")
        watcher = subprocess.Popen([sys.executable, str(DESKTOP_SUPPORT), "watcher"],
                                   env={**os.environ, "DBUS_SESSION_BUS_ADDRESS": address})
        items = wait_for(lambda: registered_items(address), timeout=20, what="the tray item on the late bus")
        assert len(items) == 1
        assert client.running()
    finally:
        if watcher:
            watcher.terminate()
            watcher.wait(5)
        bus.terminate()
        bus.wait(5)
