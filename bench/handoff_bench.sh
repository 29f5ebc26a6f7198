#!/usr/bin/env bash
# Measures a later start's hand-off to the running instance: from spawning the
# later start to its exit, and to the running instance's main window becoming
# the active window. Prints the median (and range) over the runs.
# Usage: bench/handoff_bench.sh [path/to/tavoru] [runs]
# Runs inside its own session bus, X server and window manager unless DISPLAY
# is already set. Not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$root/BUILD/tavoru}")
runs=${2:-20}
python=${TAVORU_PYTHON:-/usr/bin/python3}

if [ -z "${DISPLAY:-}" ] && [ "${TAVORU_BENCH_INSIDE:-}" != 1 ]; then
  export TAVORU_BENCH_INSIDE=1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$binary" "$runs"
fi
if [ "${TAVORU_BENCH_INSIDE:-}" = 1 ]; then
  . "$root/scripts/window-manager.sh"
  start_window_manager
fi

TAVORU_BINARY="$binary" PYTHONDONTWRITEBYTECODE=1 "$python" - "$runs" "$root/tests/e2e" <<'PY'
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

runs, support = int(sys.argv[1]), sys.argv[2]
sys.path.insert(0, support)
import desktop_support as ds  # noqa: E402

OTHER_TITLE = "bench other window"
OTHER_WINDOW = f"""
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
window = Gtk.Window(title={OTHER_TITLE!r})
window.set_default_size(400, 300)
window.show_all()
Gtk.main()
"""


def activate(window):
    subprocess.run(["xdotool", "windowactivate", "--sync", str(window)], capture_output=True, timeout=10)
    ds.wait_for(lambda: ds.active_window() == window, timeout=10, interval=0.01, what="the other window active")


def one_run(env, main_pid, other):
    activate(other)
    exited = {}
    started = time.monotonic()
    later = env.start()
    waiter = threading.Thread(target=lambda: (later.wait(), exited.setdefault("at", time.monotonic())))
    waiter.start()
    shown = ds.wait_for(lambda: ds.main_window_shown(main_pid) and time.monotonic(), timeout=15, interval=0.002,
                        what="the main window active")
    waiter.join(timeout=15)
    if later.returncode != 0:
        raise RuntimeError(f"the later start ended with {later.returncode}")
    return exited["at"] - started, shown - started


watcher = ds.start_watcher()
other_process = subprocess.Popen([ds.SYSTEM_PYTHON, "-c", OTHER_WINDOW])
env = ds.DesktopEnv(Path(tempfile.mkdtemp(prefix="tavoru-bench-")))
try:
    other = ds.wait_for(lambda: ds.windows_named(OTHER_TITLE, other_process.pid), what="the other window")[0]
    first, _item = ds.start_running_instance(env, "--minimizado")
    time.sleep(2.0)  # let the running instance settle before timing
    results = [one_run(env, first.pid, other) for _ in range(runs)]
finally:
    env.close()
    other_process.kill()
    ds.stop_watcher(watcher)


def describe(values):
    ms = sorted(value * 1000 for value in values)
    return f"median {statistics.median(ms):7.1f} ms   (min {ms[0]:.1f}, max {ms[-1]:.1f})"


print(f"hand-off over {runs} later starts")
print(f"  spawn -> later start exited:           {describe([r[0] for r in results])}")
print(f"  spawn -> running main window active:   {describe([r[1] for r in results])}")
print("  (window activity is polled every ~2 ms through xprop/xdotool; add that to its figures)")
PY
