"""A private X server with two monitors side by side whose primary one is on
the right, so not at the screen's origin: Xorg with the dummy video driver
(Xvfb has a single output, and its virtual monitors reach no toolkit), with
openbox managing it. The display number is the server's own free pick."""

import os
import pathlib
import subprocess
import tempfile

from support.processes import stop_process
from support.waiting import wait_until

MONITOR = (1920, 1080)
# 1920x1080 at 60 Hz (CVT reduced timing); the dummy outputs carry no modes
# of that size until they are given one.
MODE = ["tvr-1920x1080", "148.5", "1920", "2008", "2052", "2200", "1080", "1084", "1089", "1125"]

_CONFIG = """
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3840 1080
  EndSubSection
EndSection
"""


class TwoMonitorDisplay:
    def __init__(self, folder):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="two-monitors-", dir=folder))
        self.server = None
        self.window_manager = None
        self.display = None

    def start(self):
        config = self.folder / "xorg.conf"
        config.write_text(_CONFIG)
        (self.folder / "conf.d").mkdir()
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xorg", "-noreset", "-nolisten", "tcp", "-config", str(config), "-configdir", str(self.folder / "conf.d"),
             "-logfile", str(self.folder / "xorg.log"), "-displayfd", str(write_end)],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=open(self.folder / "xorg.err", "wb"),
            start_new_session=True)
        os.close(write_end)
        with os.fdopen(read_end) as announced:
            number = announced.readline().strip()
        if not number:
            raise RuntimeError(f"Xorg did not start: {(self.folder / 'xorg.err').read_text()[-2000:]}")
        self.display = f":{number}"
        self.xrandr("--newmode", *MODE)
        for output in ("DUMMY0", "DUMMY1"):
            self.xrandr("--addmode", output, MODE[0])
        self.xrandr("--output", "DUMMY0", "--mode", MODE[0], "--pos", "0x0",
                    "--output", "DUMMY1", "--mode", MODE[0], "--pos", f"{MONITOR[0]}x0", "--primary")
        self.window_manager = subprocess.Popen(["openbox", "--sm-disable"], env=self.environment(os.environ),
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: "window id" in self._run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"), 10,
                   interval=0.1, message="openbox on the two-monitor display")
        return self

    def environment(self, env):
        changed = {key: value for key, value in env.items() if key != "XAUTHORITY"}
        changed["DISPLAY"] = self.display
        return changed

    def _run(self, *command):
        return subprocess.run(command, env=self.environment(os.environ), capture_output=True, text=True,
                              timeout=15).stdout

    def xrandr(self, *arguments):
        subprocess.run(["xrandr", *arguments], env=self.environment(os.environ), check=True, capture_output=True,
                       timeout=15)

    def monitors(self):
        return self._run("xrandr", "--listmonitors")

    def tool(self, *command):
        """Runs an X tool (xdotool, xprop, import...) against this display."""
        return self._run(*command)

    def stop(self):
        for process in (self.window_manager, self.server):
            stop_process(process, 10)
