#!/usr/bin/env python3
"""Another application's window on a Wayland desktop, as a tray host or a
launcher is: a click on it makes an activation token from that click, as
such a program does before it asks another one to bring its window forward,
and writes it to TOKEN_FILE.

Usage: token_window.py TITLE TOKEN_FILE
"""

import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402


def main(title, token_file):
    window = Gtk.Window(title=title)
    window.set_default_size(400, 300)

    def on_press(_widget, _event):
        # GDK asks the compositor for a token tied to the latest click.
        context = Gdk.Display.get_default().get_app_launch_context()
        info = Gio.AppInfo.create_from_commandline("true", "token", Gio.AppInfoCreateFlags.NONE)
        token = context.get_startup_notify_id(info, []) or ""
        with open(token_file + ".part", "w", encoding="ascii") as out:
            out.write(token)
        os.replace(token_file + ".part", token_file)
        return False

    window.add_events(Gdk.EventMask.BUTTON_PRESS_MASK)
    window.connect("button-press-event", on_press)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, Gtk.main_quit)
    Gtk.main()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
