"""Support for the desktop integration tests: a private environment per test,
a stand-in StatusNotifierWatcher on the session bus, and ways to drive and
observe the client through D-Bus and the X server.

Run as a program (`python3 desktop_support.py watcher`), this file is the
stand-in watcher itself.
"""

import os
import shutil
import signal
import subprocess
import sys
from pathlib import Path

import pytest

from support import client
from support.waiting import wait_until

IDENTIFIER = "app.tavoru.windows"
MAIN_TITLE = "Tavoru"
WIDGET_TITLE = "Tavoru · Widgets"
VALID_WIDGET_CODE = "abcdef.0123456789abcdef0123456789abcdef"
DESKTOP_TITLE = "stand-in desktop"
MENU_TEXTS = ["Abrir o Tavoru", "Mostrar/ocultar widgets", "Sair"]

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_INTERFACE = "org.kde.StatusNotifierItem"
MENU_INTERFACE = "com.canonical.dbusmenu"
PROPERTIES = "org.freedesktop.DBus.Properties"

# The interpreter that has the distribution's python3-dbus and python3-gi.
SYSTEM_PYTHON = "/usr/bin/python3" if Path("/usr/bin/python3").exists() else sys.executable


def binary():
    path = os.environ.get("TAVORU_BINARY")
    if not path:
        raise RuntimeError("TAVORU_BINARY must name the client executable")
    return path


def wait_for(predicate, timeout=10.0, interval=0.05, what="condition"):
    return wait_until(predicate, timeout, interval, message=what)


# ------------------------------------------------------------------ environment


class DesktopEnv(client.DesktopEnv):
    """Private XDG folders for one test; the client sees only these. The
    runtime folder lies deep under the test's folder, so that the hand-off
    socket's full path is too long for a socket address, as it can be with a
    long $XDG_RUNTIME_DIR."""

    def __init__(self, root: Path):
        super().__init__(root)
        shutil.rmtree(self.runtime_dir, ignore_errors=True)
        self.runtime_dir = root / "runtime"
        self.runtime_dir.mkdir(parents=True, exist_ok=True)
        self.runtime_dir.chmod(0o700)
        self.env["XDG_RUNTIME_DIR"] = str(self.runtime_dir)
        self.processes = []
        # A file, not a pipe: a client that writes much must never block on it.
        self.log = open(root / "client.log", "ab")

    def write_state(self, name, text):
        self.state_dir.mkdir(parents=True, exist_ok=True)
        self.state_file(name).write_text(text)

    def read_state(self, name):
        path = self.state_file(name)
        return path.read_text() if path.exists() else None

    def environ(self):
        return dict(self.env)

    def start(self, *arguments, cwd=None):
        return self.start_executable(binary(), *arguments, cwd=cwd)

    def start_executable(self, executable, *arguments, cwd=None):
        process = subprocess.Popen(
            [executable, *arguments],
            env=self.environ(),
            cwd=cwd or self.home,
            stdout=subprocess.DEVNULL,
            stderr=self.log,
        )
        self.processes.append(process)
        return process

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
        self.log.close()
        self.cleanup()


# ------------------------------------------------------------------ the watcher


def start_watcher():
    """Starts the stand-in watcher and waits until it owns its name."""
    process = subprocess.Popen([SYSTEM_PYTHON, os.path.abspath(__file__), "watcher"])
    bus = session_bus()
    wait_for(lambda: bus.name_has_owner(WATCHER_NAME), timeout=10, what="the watcher's name")
    return process


def stop_watcher(process):
    process.send_signal(signal.SIGTERM)
    process.wait(timeout=5)


def registered_items():
    bus = session_bus()
    if not bus.name_has_owner(WATCHER_NAME):
        return []
    watcher = bus.get_object(WATCHER_NAME, WATCHER_PATH)
    items = watcher.Get(WATCHER_NAME, "RegisteredStatusNotifierItems", dbus_interface=PROPERTIES)
    return [str(item) for item in items]


def session_bus():
    import dbus

    return dbus.SessionBus()


def owner_pid(bus_name):
    import dbus

    bus = session_bus()
    daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    try:
        return int(daemon.GetConnectionUnixProcessID(bus_name, dbus_interface="org.freedesktop.DBus"))
    except dbus.DBusException:
        return None


def item_of(pid, timeout=20.0):
    """The bus name of the item the process `pid` registered with the watcher."""

    def find():
        for entry in registered_items():
            name = entry.split("/", 1)[0]
            if owner_pid(name) == pid:
                return name
        return None

    return wait_for(find, timeout=timeout, what=f"the tray item of process {pid}")


class TrayItem:
    def __init__(self, bus_name):
        self.bus_name = bus_name
        self.bus = session_bus()
        self.item = self.bus.get_object(bus_name, "/StatusNotifierItem")

    def property(self, name):
        return self.item.Get(ITEM_INTERFACE, name, dbus_interface=PROPERTIES)

    def call(self, method, *arguments):
        return getattr(self.item, method)(*arguments, dbus_interface=ITEM_INTERFACE)

    def menu(self):
        return self.bus.get_object(self.bus_name, str(self.property("Menu")))

    def menu_entries(self):
        """(id, label) of the menu's top-level entries, in order."""
        _revision, layout = self.menu().GetLayout(0, -1, [], dbus_interface=MENU_INTERFACE)
        _root_id, _root_properties, children = layout
        return [(int(child[0]), str(child[1].get("label", ""))) for child in children]

    def click_menu(self, label):
        import dbus

        entry_id = dict((text, number) for number, text in self.menu_entries())[label]
        self.menu().Event(dbus.Int32(entry_id), "clicked", dbus.String("", variant_level=1), dbus.UInt32(0),
                          dbus_interface=MENU_INTERFACE)


# ------------------------------------------------------------------ X windows


def windows_named(title, pid=None, visible_only=True):
    command = ["xdotool", "search", "--all"]
    if visible_only:
        command.append("--onlyvisible")
    if pid is not None:
        command += ["--pid", str(pid)]
    command += ["--name", f"^{title}$"]
    result = subprocess.run(command, capture_output=True, text=True)
    return [int(line) for line in result.stdout.split()]


def active_window():
    result = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True)
    return int(result.stdout) if result.returncode == 0 and result.stdout.strip() else None


def net_wm_state(window):
    result = subprocess.run(["xprop", "-id", str(window), "_NET_WM_STATE"], capture_output=True, text=True)
    return result.stdout


def window_position(window):
    result = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)], capture_output=True, text=True)
    values = dict(line.split("=", 1) for line in result.stdout.split() if "=" in line)
    return int(values["X"]), int(values["Y"])


def stacking_order():
    """Managed windows from bottom to top."""
    result = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], capture_output=True, text=True)
    _, _, listed = result.stdout.partition("#")
    return [int(item.strip(), 16) for item in listed.split(",") if item.strip()]


def x_property(window, name):
    result = subprocess.run(["xprop", "-id", str(window), name], capture_output=True, text=True)
    return result.stdout.strip()


def main_window_shown(pid):
    """The main window of `pid` when it is mapped and active, else None."""
    shown = windows_named(MAIN_TITLE, pid)
    if shown and active_window() == shown[0]:
        return shown[0]
    return None


def start_running_instance(env, *arguments):
    """Starts the client and waits until it is the running instance (its tray
    item is registered)."""
    process = env.start(*arguments)
    item = TrayItem(item_of(process.pid))
    return process, item


def start_desktop_window():
    """A window of type DESKTOP, as a desktop environment draws its wallpaper
    and icons with; returns the process and the window."""
    process = subprocess.Popen([SYSTEM_PYTHON, os.path.abspath(__file__), "desktop-window"])
    window = wait_for(lambda: windows_named(DESKTOP_TITLE, process.pid), what="the desktop window")[0]
    return process, window


# ------------------------------------------------------------------ fixtures


@pytest.fixture
def desktop_env(tmp_path):
    env = DesktopEnv(tmp_path / "desktop")
    yield env
    env.close()


@pytest.fixture
def sni_watcher():
    process = start_watcher()
    yield process
    if process.poll() is None:
        stop_watcher(process)


# ------------------------------------------------------------------ watcher program


def run_watcher():
    import dbus
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()

    class Watcher(dbus.service.Object):
        def __init__(self):
            super().__init__(bus, WATCHER_PATH)
            self.items = []
            bus.add_signal_receiver(self.owner_changed, "NameOwnerChanged", "org.freedesktop.DBus")

        def owner_changed(self, name, _old, new):
            if new:
                return
            kept = [item for item in self.items if item.split("/", 1)[0] != name]
            if kept != self.items:
                self.items = kept

        @dbus.service.method(WATCHER_NAME, in_signature="s", sender_keyword="sender")
        def RegisterStatusNotifierItem(self, service, sender=None):
            entry = service if service.startswith(":") or "." in service.split("/", 1)[0] else sender + service
            if entry not in self.items:
                self.items.append(entry)
            self.StatusNotifierItemRegistered(entry)

        @dbus.service.method(WATCHER_NAME, in_signature="s")
        def RegisterStatusNotifierHost(self, _service):
            pass

        @dbus.service.signal(WATCHER_NAME, signature="s")
        def StatusNotifierItemRegistered(self, _service):
            pass

        @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
        def Get(self, interface, name):
            return self.GetAll(interface)[name]

        @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
        def GetAll(self, _interface):
            return {
                "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
                "IsStatusNotifierHostRegistered": True,
                "ProtocolVersion": dbus.Int32(0),
            }

    watcher = Watcher()
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    _name = dbus.service.BusName(WATCHER_NAME, bus, do_not_queue=True)
    loop.run()
    del watcher


def run_desktop_window():
    import gi

    gi.require_version("Gtk", "3.0")
    gi.require_version("Gdk", "3.0")
    from gi.repository import Gdk, GLib, Gtk

    window = Gtk.Window(title=DESKTOP_TITLE)
    window.set_type_hint(Gdk.WindowTypeHint.DESKTOP)
    window.set_default_size(640, 480)
    window.show_all()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
    Gtk.main()


if __name__ == "__main__":
    if sys.argv[1:] == ["watcher"]:
        run_watcher()
    elif sys.argv[1:] == ["desktop-window"]:
        run_desktop_window()
