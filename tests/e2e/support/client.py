"""Starts the client under test in a private desktop environment and stops it."""

import os
import pathlib
import shutil
import signal
import subprocess
import tempfile

from support.devserver import SERVICE
from support.processes import stop_process
from support.url_handler import UrlRecorder
from support.waiting import wait_until

IDENTIFIER = "app.tavoru.windows"


class DesktopEnv:
    """A fresh home and XDG folders for one test, with a recording URL handler."""

    def __init__(self, base):
        base = pathlib.Path(base)
        self.base = base
        self.home = base / "home"
        self.data_home = base / "data"
        self.config_home = base / "config"
        self.cache_home = base / "cache"
        empty_data_dirs = base / "system-data"
        empty_config_dirs = base / "system-config"
        for folder in (self.home, self.data_home, self.config_home, self.cache_home, empty_data_dirs,
                       empty_config_dirs):
            folder.mkdir(parents=True, exist_ok=True)
        # No applications (URL handlers are the tests' own), but the MIME
        # database and icons every desktop has: GTK's file chooser needs them.
        for shared in ("mime", "icons"):
            (empty_data_dirs / shared).symlink_to(pathlib.Path("/usr/share") / shared)
        # Socket paths must stay under 108 bytes: keep the runtime folder short.
        self.runtime_dir = pathlib.Path(tempfile.mkdtemp(prefix="tvr-", dir="/tmp"))
        self.runtime_dir.chmod(0o700)
        self.urls = UrlRecorder(self.data_home, self.config_home, base)
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(("XDG_", "WAYLAND_", "PYTEST_"))}
        self.env.update({
            "HOME": str(self.home),
            "XDG_DATA_HOME": str(self.data_home),
            "XDG_CONFIG_HOME": str(self.config_home),
            "XDG_CACHE_HOME": str(self.cache_home),
            "XDG_RUNTIME_DIR": str(self.runtime_dir),
            "XDG_DATA_DIRS": str(empty_data_dirs),
            "XDG_CONFIG_DIRS": str(empty_config_dirs),
            "GDK_BACKEND": "x11",
            "GSETTINGS_BACKEND": "memory",
            # The system's schemas, which the empty XDG_DATA_DIRS would hide.
            "GSETTINGS_SCHEMA_DIR": "/usr/share/glib-2.0/schemas",
            "NO_AT_BRIDGE": "1",
            "LANG": os.environ.get("LANG") or "C.UTF-8",
        })

    @property
    def state_dir(self):
        return self.data_home / IDENTIFIER

    def state_file(self, name):
        return self.state_dir / name

    @property
    def autostart_entry(self):
        return self.config_home / "autostart" / f"{IDENTIFIER}.desktop"

    def cleanup(self):
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


class Client:
    """One process of the client under test."""

    def __init__(self, binary, desktop, devserver, log_path):
        self.binary = binary
        self.desktop = desktop
        self.devserver = devserver
        self.log_path = pathlib.Path(log_path)
        self.process = None
        self.mark = 0
        self._main = None

    def start(self, *args, wrapper=()):
        """Starts the client, run by `wrapper` (a command that ends by running
        the rest of its arguments) when one is given."""
        self.mark = self.devserver.last_agent_id()
        self.log = open(self.log_path, "ab")
        self.process = subprocess.Popen([*wrapper, str(self.binary), *args], env=self.desktop.env,
                                        cwd=self.desktop.home,
                                        stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        return self

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process is not None and self.process.poll() is None

    def main_page(self, timeout=30):
        """The service's root page in the main window, once it has loaded."""
        if self._main is None or not self._main.alive():
            self._main = self.wait_page(timeout=timeout, origin=SERVICE, path="/", top=True, opener=False)
        return self._main

    @property
    def main(self):
        return self.main_page()

    def wait_page(self, timeout=20, after=None, **where):
        """A page loaded by this client after it started (see DevServer.find_pages)."""
        return self.devserver.wait_page(after=self.mark if after is None else after, timeout=timeout, **where)

    def wait_exit(self, timeout=10):
        return self.process.wait(timeout)

    def stop(self, timeout=5):
        if self.process is None:
            return
        stop_process(self.process, timeout)
        # Web content processes of the engine live in the client's session.
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.log.close()

    def log_text(self):
        return self.log_path.read_text(errors="replace") if self.log_path.exists() else ""

    def state_text(self, name):
        path = self.desktop.state_file(name)
        return path.read_text() if path.exists() else None


def wait_for_file(path, timeout=10):
    return wait_until(lambda: pathlib.Path(path).exists(), timeout, message=f"{path}")
