"""A headless sway compositor for one test: outputs laid out as asked, a
solid background, screenshots with grim and a virtual pointer.

sway refuses to run as root, so under root it runs as an unprivileged user
(made here when missing); the client and the tools still run as the test's
own user and reach the compositor by the absolute path of its socket."""

import os
import pathlib
import pwd
import re
import shutil
import subprocess
import tempfile

from support.processes import stop_process
from support.wayland_pointer import VirtualPointer
from support.waiting import wait_until

COMPOSITOR_USER = "tavoru-sway"
BACKGROUND = "#1d3557"


def _ensure_user(name):
    try:
        return pwd.getpwnam(name)
    except KeyError:
        # Another run may make it at the same moment: 9 is "already exists".
        result = subprocess.run(["useradd", "--create-home", "--shell", "/usr/sbin/nologin", name],
                                capture_output=True, text=True, timeout=30)
        if result.returncode not in (0, 9):
            raise RuntimeError(f"useradd {name}: {result.stderr.strip()}")
        return pwd.getpwnam(name)


class Sway:
    """`outputs`: (width, height, x, y) of each output, the first one first;
    `settings`: more lines of sway's configuration."""

    def __init__(self, log_path, outputs=((1920, 1080, 0, 0),), settings=()):
        self.outputs = list(outputs)
        self.settings = list(settings)
        self.log_path = pathlib.Path(log_path)
        self.runtime_dir = pathlib.Path(tempfile.mkdtemp(prefix="tvr-sway-", dir="/tmp"))
        self.process = None
        self._log = None

    @property
    def output_names(self):
        return [f"HEADLESS-{index + 1}" for index in range(len(self.outputs))]

    def start(self):
        config = self.runtime_dir / "config"
        lines = [f"output {name} resolution {w}x{h} position {x} {y} bg {BACKGROUND} solid_color"
                 for name, (w, h, x, y) in zip(self.output_names, self.outputs)]
        config.write_text("\n".join(lines + ["xwayland disable"] + self.settings + [""]))
        environment = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "XDG_RUNTIME_DIR": str(self.runtime_dir),
            "WLR_BACKENDS": "headless",
            "WLR_LIBINPUT_NO_DEVICES": "1",
            "WLR_RENDERER": "pixman",
        }
        command = ["sway", "-c", str(config)]
        if os.getuid() == 0:
            user = _ensure_user(COMPOSITOR_USER)
            os.chown(self.runtime_dir, user.pw_uid, user.pw_gid)
            os.chown(config, user.pw_uid, user.pw_gid)
            environment["HOME"] = user.pw_dir
            command = ["runuser", "-u", COMPOSITOR_USER, "--"] + ["env", "-i"] + [
                f"{key}={value}" for key, value in environment.items()] + command
            environment = None
        self.runtime_dir.chmod(0o700)
        self._log = open(self.log_path, "ab")
        self.process = subprocess.Popen(command, env=environment, stdout=self._log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        wait_until(lambda: self._sockets_ready(), 15, interval=0.1, message="sway's sockets")
        for _ in self.outputs[1:]:
            self.swaymsg("create_output")
        wait_until(lambda: self._outputs_laid_out(), 10, interval=0.1, message="sway's outputs")
        return self

    def _sockets_ready(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"sway ended with {self.process.returncode}: {self.log_path.read_text()[-2000:]}")
        return any(self.runtime_dir.glob("wayland-*.lock")) and any(self.runtime_dir.glob("sway-ipc.*.sock"))

    def _outputs_laid_out(self):
        import json
        found = {o["name"]: o["rect"] for o in json.loads(self.swaymsg("-t", "get_outputs"))}
        return all(found.get(name) == {"x": x, "y": y, "width": w, "height": h}
                   for name, (w, h, x, y) in zip(self.output_names, self.outputs))

    @property
    def display(self):
        """The absolute path of the Wayland socket, as WAYLAND_DISPLAY takes it."""
        lock = next(self.runtime_dir.glob("wayland-*.lock"))
        return str(lock.with_suffix(""))

    def swaymsg(self, *arguments):
        socket_path = next(self.runtime_dir.glob("sway-ipc.*.sock"))
        result = subprocess.run(["swaymsg", "-s", str(socket_path), *arguments], capture_output=True, text=True,
                                timeout=10)
        if result.returncode != 0:
            raise RuntimeError(f"swaymsg {' '.join(arguments)}: {result.stdout}{result.stderr}")
        return result.stdout

    def client_environment(self, env):
        """`env` changed so that GTK programs open their windows here."""
        env = {key: value for key, value in env.items() if key != "DISPLAY"}
        env.update({"GDK_BACKEND": "wayland", "WAYLAND_DISPLAY": self.display})
        return env

    def windows(self):
        """Every application window: its node in sway's tree, with the name
        of the workspace that holds it as "workspace"."""
        import json
        found = []

        def walk(node, workspace):
            if node.get("type") == "workspace":
                workspace = node.get("name")
            if node.get("pid"):
                found.append({**node, "workspace": workspace})
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child, workspace)

        walk(json.loads(self.swaymsg("-t", "get_tree")), None)
        return found

    def focused_window(self):
        return next((window for window in self.windows() if window["focused"]), None)

    def screenshot(self, path):
        subprocess.run(["grim", str(path)], env={**os.environ, "WAYLAND_DISPLAY": self.display}, check=True,
                       timeout=30)
        return path

    def pointer(self):
        width = max(x + w for w, _h, x, _y in self.outputs)
        height = max(y + h for _w, h, _x, y in self.outputs)
        return VirtualPointer(self.display, (width, height))

    def hold_modifier(self, modifier, seconds):
        """Holds a modifier key on a virtual keyboard for `seconds` (in the background)."""
        return subprocess.Popen(["wtype", "-M", modifier, "-s", str(int(seconds * 1000)), "-m", modifier],
                                env={**os.environ, "WAYLAND_DISPLAY": self.display})

    def stop(self):
        stop_process(self.process, 10)
        if self._log:
            self._log.close()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


def find_colour(image, colour):
    """The bounding box (x, y, width, height) of the pixels of `colour` in
    `image`, or None when there are none."""
    result = subprocess.run(["convert", str(image), "-fill", "black", "-fuzz", "3%", "+opaque", colour,
                             "-format", "%@", "info:"], capture_output=True, text=True, timeout=30, check=True)
    found = re.fullmatch(r"(\d+)x(\d+)\+(\d+)\+(\d+)", result.stdout.strip())
    if not found:
        return None
    width, height, x, y = (int(value) for value in found.groups())
    return None if width <= 1 and height <= 1 else (x, y, width, height)
