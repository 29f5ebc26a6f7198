"""Fixtures of the end-to-end suite. Run it through tests/e2e/run.sh, which
provides the X display, the window manager, the private session bus and the
environment variables read here:

  TAVORU_BINARY               the client under test (built with the loopback origins)
  TAVORU_DEVSERVER_CERT_DIR   the devserver's certificate folder the client trusts

Fixtures:
  devserver      session: the demo service in control mode (support.devserver.DevServer)
  notification_server  session: the recording org.freedesktop.Notifications server
  desktop        per test: fresh HOME and XDG folders, recording URL handler (support.client.DesktopEnv)
  notifications  per test: notifications recorded during the test
  opened_urls    per test: addresses handed to the default handler during the test
  launch         per test: launch(*args) starts a client in `desktop`; every one is stopped at the end
  client         per test: a started client whose main page has loaded (client.main is that page)
"""

import os
import pathlib
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from support.client import Client, DesktopEnv  # noqa: E402
from support.devserver import DevServer  # noqa: E402
from support.notifications import MARKUP_CAPABILITIES, NotificationServer  # noqa: E402
from support import x11  # noqa: E402


def _required_env(name):
    value = os.environ.get(name)
    if not value:
        pytest.exit(f"{name} is not set: run the suite with tests/e2e/run.sh", returncode=2)
    return value


@pytest.fixture(scope="session")
def tavoru_binary():
    binary = pathlib.Path(_required_env("TAVORU_BINARY"))
    if not os.access(binary, os.X_OK):
        pytest.exit(f"TAVORU_BINARY {binary} is not an executable", returncode=2)
    return binary


@pytest.fixture(scope="session")
def devserver(tmp_path_factory):
    server = DevServer(_required_env("TAVORU_DEVSERVER_CERT_DIR"),
                       tmp_path_factory.mktemp("devserver") / "devserver.log")
    server.start()
    yield server
    server.stop()


@pytest.fixture(scope="session")
def notification_server(tmp_path_factory):
    _required_env("DBUS_SESSION_BUS_ADDRESS")
    server = NotificationServer(sys.executable, tmp_path_factory.mktemp("notifications") / "record.jsonl")
    yield server
    server.stop()


@pytest.fixture
def desktop(tmp_path):
    env = DesktopEnv(tmp_path)
    yield env
    env.cleanup()


@pytest.fixture
def notifications(notification_server):
    yield notification_server.view()
    notification_server.set_capabilities(MARKUP_CAPABILITIES)


@pytest.fixture
def opened_urls(desktop):
    return desktop.urls


@pytest.fixture
def launch(tavoru_binary, desktop, devserver, notification_server, tmp_path):
    started = []

    def start(*args, wrapper=()):
        client = Client(tavoru_binary, desktop, devserver, tmp_path / f"client-{len(started) + 1}.log")
        started.append(client)
        return client.start(*args, wrapper=wrapper)

    yield start
    for client in reversed(started):
        client.stop()


@pytest.fixture
def client(launch):
    started = launch()
    started.main_page()
    return started


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    # A failing test shows what its clients wrote, and leaves a screenshot.
    outcome = yield
    report = outcome.get_result()
    if report.when in ("setup", "call") and report.failed:
        tmp_path = item.funcargs.get("tmp_path")
        if tmp_path:
            try:
                x11.screenshot(pathlib.Path(tmp_path) / "failure.png")
                report.sections.append(("screenshot", str(pathlib.Path(tmp_path) / "failure.png")))
            except Exception as error:  # the display may be gone; the report matters more
                report.sections.append(("screenshot", f"none: {error}"))
            for log in sorted(pathlib.Path(tmp_path).glob("client-*.log")):
                text = log.read_text(errors="replace")[-4000:]
                if text:
                    report.sections.append((f"{log.name}", text))
