#!/usr/bin/env python3
"""Where a hidden client's wake-ups go: context switches per process and
thread over a quiet spell.

  hidden_wakeups.py CLIENT_BINARY CERT_DIR PAGE SECONDS [HOLD_SECONDS]

(bench/hidden_wakeups.sh runs it.)

PAGE: "demo" (the widget window with the demo's widget page as it is:
its clock wakes when a minute begins and changes then), "ticking" (the
same page with its timers cleared and a clock that counts the seconds, so
that it redraws every second), "still" (the same page with its timers cleared, a page that does
not change) or "none" (no widget window).
The client starts hidden; the spell begins 75 s after the start, past the
engine's first full collections of the pages' heaps, or
TAVORU_BENCH_QUIET_AFTER seconds (25 s meets them). The
pages' control agents, which only the bench has, keep still during the
spell (with TAVORU_BENCH_AGENTS=poll they poll as in the tests). With
HOLD_SECONDS, the client is then left running that long, and the process
tree, the display and the session bus are written to hold.json in the
current folder, for a tracer to look at from outside.
"""

import collections
import json
import os
import pathlib
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "bench"))


from hidden_client import QUIET_AFTER_START, HiddenClient, bench_desktop, whole_process_counts  # noqa: E402
from processes import context_switches, process_tree  # noqa: E402
from support.widget_clock import REDRAW_EVERY_SECOND  # noqa: E402

# Clears every timer of the page: its clock no longer redraws.
CLEAR_TIMERS = """
const last = setTimeout(() => {}, 0);
for (let id = 0; id <= last; id++) { clearTimeout(id); clearInterval(id); }
"""
STILL = CLEAR_TIMERS + "return last;"

# The page's own timers cleared, and a clock that counts the seconds.
TICKING = CLEAR_TIMERS + REDRAW_EVERY_SECOND


def threads(root_pid):
    """{(pid, role, tid, thread name): context switches} over the tree."""
    counts = {}
    for pid, role in process_tree(root_pid):
        base = pathlib.Path("/proc") / str(pid) / "task"
        try:
            for task in base.iterdir():
                name = (task / "comm").read_text().strip()
                counts[(pid, role, int(task.name), name)] = context_switches(task / "status")
        except OSError:
            continue
    return counts


def main(binary, cert_dir, page, seconds, hold=0):
    seconds, hold = float(seconds), float(hold)
    with tempfile.TemporaryDirectory(prefix="tavoru-wakeups-") as folder, \
            bench_desktop(cert_dir, pathlib.Path(folder)) as (devserver, _):
        scratch = pathlib.Path(folder)
        client = HiddenClient(binary, devserver, scratch / "client", widgets=page != "none")
        try:
            if page == "still":
                print("cleared timers up to", client.widgets.eval(STILL), flush=True)
            elif page == "ticking":
                client.widgets.eval(TICKING)
                print("the clock counts the seconds", flush=True)
            quiet_after = float(os.environ.get("TAVORU_BENCH_QUIET_AFTER", QUIET_AFTER_START))
            time.sleep(max(0, client.launched.spawned + quiet_after - time.time()))
            if os.environ.get("TAVORU_BENCH_AGENTS") != "poll":
                devserver.hold_polls(seconds + 1)
            before = threads(client.pid)
            whole_before = whole_process_counts(client.pid)
            time.sleep(seconds)
            after = threads(client.pid)
            whole_after = whole_process_counts(client.pid)
            per_process = collections.Counter()
            rows = []
            for key, count in after.items():
                rate = (count - before.get(key, 0)) / seconds
                per_process[(key[0], key[1])] += rate
                if rate > 0:
                    rows.append((rate, key))
            print(f"{page}: {sum(per_process.values()):.1f}/s over threads, "
                  f"{sum(whole_after[p] - whole_before.get(p, 0) for p in whole_after) / seconds:.1f}/s "
                  f"over main threads only, in {seconds:.0f} s")
            for (pid, role), rate in sorted(per_process.items(), key=lambda item: -item[1]):
                print(f"  {role:<24} {pid:>7} {rate:6.2f}/s")
                for rate_, key in sorted(rows, reverse=True):
                    if key[0] == pid:
                        print(f"      {key[3]:<22} {key[2]:>7} {rate_:6.2f}/s")
            sys.stdout.flush()
            if hold:
                pathlib.Path("hold.json").write_text(json.dumps({
                    "tree": process_tree(client.pid),
                    "display": os.environ.get("DISPLAY"),
                    "bus": os.environ.get("DBUS_SESSION_BUS_ADDRESS"),
                    "widgets": client.widgets.id if client.widgets else None,
                }))
                time.sleep(hold)
                pathlib.Path("hold.json").unlink()
        finally:
            client.stop()


if __name__ == "__main__":
    main(*sys.argv[1:6])
