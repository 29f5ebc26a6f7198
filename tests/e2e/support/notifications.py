"""Starts the recording notification server and reads what it recorded."""

import html.parser
import json
import pathlib
import subprocess

from support.waiting import stays_false, wait_until

SERVER = pathlib.Path(__file__).with_name("notification_server.py")
# What a common desktop's server says it can do: it renders body markup.
MARKUP_CAPABILITIES = ("body", "body-markup")
# A server that takes actions: it maps a click on a notice to "default".
ACTION_CAPABILITIES = ("actions", "body", "body-markup")


class NotificationServer:
    def __init__(self, python, record_path):
        self.record_path = pathlib.Path(record_path)
        self.record_path.write_text("")
        self.capabilities_path = self.record_path.with_suffix(".capabilities")
        self.set_capabilities(MARKUP_CAPABILITIES)
        self.process = subprocess.Popen([python, str(SERVER), str(self.record_path), str(self.capabilities_path)],
                                        stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            self.process.kill()
            raise RuntimeError("the recording notification server did not start "
                               "(is another server holding org.freedesktop.Notifications?)")

    def stop(self):
        self.process.terminate()
        self.process.wait(5)

    def set_capabilities(self, names):
        self.capabilities_path.write_text("".join(f"{name}\n" for name in names))

    def click(self, notification_id, token=""):
        """Clicks notice `notification_id` as the user would, the server handing
        over `token` first when given."""
        import dbus

        server = dbus.SessionBus().get_object("org.freedesktop.Notifications", "/org/freedesktop/Notifications")
        server.Click(dbus.UInt32(notification_id), token, dbus_interface="app.tavoru.tests.NotificationControl")

    def entries(self):
        return [json.loads(line) for line in self.record_path.read_text().splitlines() if line]

    def view(self):
        """What gets recorded from now on."""
        return Notifications(self, len(self.entries()))


class Notifications:
    """Notifications recorded since this view was made."""

    def __init__(self, server, start):
        self.server = server
        self.start = start

    def all(self):
        return self.server.entries()[self.start:]

    def wait(self, count=1, timeout=10):
        return wait_until(lambda: len(self.all()) >= count and self.all(), timeout,
                          message=f"{count} notification(s)")

    def none_within(self, seconds):
        return stays_false(self.all, seconds)


def choose_action(entry, action_key):
    """Chooses the button `action_key` of the recorded notification `entry`,
    as the user would on the server."""
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications",
                    "--object-path", "/org/freedesktop/Notifications",
                    "--method", "app.tavoru.tests.NotificationControl.ChooseAction",
                    str(entry["id"]), action_key], check=True, capture_output=True, timeout=10)


class _ShownText(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []

    def handle_data(self, data):
        self.parts.append(data)


def displayed_body(entry):
    """The body as a server that reads body markup shows it: tags taken as
    markup, not shown; references read as the characters they stand for."""
    shown = _ShownText()
    shown.feed(entry["body"])
    shown.close()
    return "".join(shown.parts)
