#!/usr/bin/env python3
"""A recording org.freedesktop.Notifications server for the private test bus.

Usage: notification_server.py RECORD_FILE CAPABILITIES_FILE
Appends one JSON line per Notify call and prints "ready" once it owns the name.
GetCapabilities answers the lines of CAPABILITIES_FILE, read at each call.
The tests click a notice through the control interface: Click(id, token)
emits ActivationToken (when `token` is not empty), then ActionInvoked with
the "default" action, as a server does when the user clicks the notice.
"""

import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
CONTROL = "app.tavoru.tests.NotificationControl"


class RecordingServer(dbus.service.Object):
    def __init__(self, bus, record, capabilities_path):
        super().__init__(bus, PATH)
        self.record = record
        self.capabilities_path = capabilities_path
        self.last_id = 0

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u", sender_keyword="sender")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout, sender=None):
        self.last_id += 1
        entry = {
            "id": self.last_id, "sender": str(sender), "app_name": str(app_name), "replaces_id": int(replaces_id),
            "app_icon": str(app_icon), "summary": str(summary), "body": str(body),
            "actions": [str(a) for a in actions], "hints": {str(k): str(v) if isinstance(v, dbus.String) else repr(v) for k, v in hints.items()},
            "expire_timeout": int(expire_timeout),
        }
        # ASCII escapes keep every code point exactly as it came over the bus.
        self.record.write(json.dumps(entry, ensure_ascii=True) + "\n")
        self.record.flush()
        return dbus.UInt32(self.last_id)

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        with open(self.capabilities_path, encoding="utf-8") as listed:
            return [line.strip() for line in listed if line.strip()]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("tavoru-e2e-recorder", "tests", "1.0", "1.2")

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.NotificationClosed(notification_id, 3)

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass

    @dbus.service.signal(NAME, signature="us")
    def ActivationToken(self, notification_id, activation_token):
        pass

    @dbus.service.method(CONTROL, in_signature="us", out_signature="")
    def Click(self, notification_id, token):
        if token:
            self.ActivationToken(notification_id, token)
        self.ActionInvoked(notification_id, "default")
        self.NotificationClosed(notification_id, 2)

    # The test's hand on a shown notification: the user chose its button
    # `action_key`, which the server then closes, as servers do.
    @dbus.service.method(CONTROL, in_signature="us", out_signature="")
    def ChooseAction(self, notification_id, action_key):
        self.ActionInvoked(notification_id, action_key)
        self.NotificationClosed(notification_id, 2)


def main(record_path, capabilities_path):
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    record = open(record_path, "a", encoding="ascii")
    server = RecordingServer(bus, record, capabilities_path)
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    print("ready", flush=True)
    loop = GLib.MainLoop()
    try:
        loop.run()
    finally:
        del name, server


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
