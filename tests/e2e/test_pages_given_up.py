"""A page given up (its process ended again and again) leaves the window
showing the client's own page that says so, with a button to try again.
That button, a later start and the tray's "Abrir o Tavoru" load the service's
page anew, and the limit on reloads starts over."""

import subprocess

import dbus

from support.devserver import SERVICE
from support.hostile import kill_web_processes
from support.waiting import stays_false, wait_until
from support.windows import MAIN_TITLE, wait_window

GIVEN_UP = "O Tavoru parou de exibir a página"
# The colour of the client's own page's button (the service's pages have none of it).
BUTTON_RGB = bytes((0x14, 0xB8, 0xA6))


def button_pixels(window):
    """(x, y) of each pixel of the window in the button's colour."""
    geometry = subprocess.run(["xwininfo", "-id", str(window)], check=True, capture_output=True, text=True,
                              timeout=10).stdout
    width = int(next(line.split()[-1] for line in geometry.splitlines() if line.strip().startswith("Width:")))
    raw = subprocess.run(["import", "-window", str(window), "-depth", "8", "rgb:-"], check=True,
                         capture_output=True, timeout=30).stdout
    found = []
    for at in range(0, len(raw) - 2, 3):
        if raw[at:at + 3] == BUTTON_RGB:
            found.append(((at // 3) % width, (at // 3) // width))
    return found


def crash_until_given_up(client, notifications):
    """Ends the main page's process until the client gives the page up; the
    agent mark after the last page it brought back."""
    client.main_page()
    for _ in range(3):
        after = client.devserver.last_agent_id()
        kill_web_processes(client)
        client.wait_page(after=after, top=True, opener=False, path="/", timeout=30)
    after = client.devserver.last_agent_id()
    seen = len(notifications.all())
    kill_web_processes(client)
    wait_until(lambda: [n for n in notifications.all()[seen:] if n["summary"] == GIVEN_UP], 30,
               message="the notice that the page was given up")
    return after


def assert_given_up_page_shown(client, window, after):
    wait_until(lambda: len(button_pixels(window)) > 200, 15, message="the client's page with its button")
    # Nothing loads the service's page by itself.
    assert stays_false(lambda: client.devserver.find_pages(after=after, top=True, opener=False), 3)


def tray_item_of(pid):
    bus = dbus.SessionBus()
    daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    for name in daemon.ListNames(dbus_interface="org.freedesktop.DBus"):
        if not str(name).startswith("org.kde.StatusNotifierItem-"):
            continue
        if int(daemon.GetConnectionUnixProcessID(name, dbus_interface="org.freedesktop.DBus")) == pid:
            return str(name)
    return None


def choose_open_in_tray(pid):
    bus = dbus.SessionBus()
    name = wait_until(lambda: tray_item_of(pid), 10, message="the client's tray item")
    item = bus.get_object(name, "/StatusNotifierItem")
    menu_path = item.Get("org.kde.StatusNotifierItem", "Menu", dbus_interface="org.freedesktop.DBus.Properties")
    menu = bus.get_object(name, str(menu_path))
    _revision, (_root, _properties, children) = menu.GetLayout(0, -1, [], dbus_interface="com.canonical.dbusmenu")
    (entry,) = [int(child[0]) for child in children if str(child[1].get("label", "")) == "Abrir o Tavoru"]
    menu.Event(dbus.Int32(entry), "clicked", dbus.String("", variant_level=1), dbus.UInt32(0),
               dbus_interface="com.canonical.dbusmenu")


def test_a_given_up_page_comes_back_by_a_later_start_and_by_its_button(client, launch, notifications):
    window = wait_window(client, MAIN_TITLE)
    after = crash_until_given_up(client, notifications)
    assert_given_up_page_shown(client, window, after)

    second = launch()
    assert second.wait_exit(15) == 0
    back = client.wait_page(after=after, top=True, opener=False, path="/", timeout=30)
    assert back.href == SERVICE + "/"

    # Brought back, the page has its three reloads again.
    after = crash_until_given_up(client, notifications)
    assert_given_up_page_shown(client, window, after)
    pixels = button_pixels(window)
    x = sum(p[0] for p in pixels) // len(pixels)
    y = sum(p[1] for p in pixels) // len(pixels)
    subprocess.run(["xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", "1"], check=True,
                   timeout=10)
    client.wait_page(after=after, top=True, opener=False, path="/", timeout=30)


def test_a_given_up_page_comes_back_by_the_trays_open_entry(client, notifications):
    window = wait_window(client, MAIN_TITLE)
    after = crash_until_given_up(client, notifications)
    assert_given_up_page_shown(client, window, after)
    choose_open_in_tray(client.pid)
    client.wait_page(after=after, top=True, opener=False, path="/", timeout=30)
    # A reload after a crash again, not the page given up.
    after = client.devserver.last_agent_id()
    kill_web_processes(client)
    client.wait_page(after=after, top=True, opener=False, path="/", timeout=30)
