#!/usr/bin/env python3
"""Start-up time and memory of the client against the devserver.

  startup_memory.py CLIENT_BINARY CERT_DIR RUNS

Each run starts the client in a fresh profile, takes the time from the spawn
to the main page's scripts running (the page's control agent checking in),
waits for things to settle, and sums the PSS of every process of the
client's session (the UI process and the engine's web and network processes).
"""

import pathlib
import statistics
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from support.client import Client, DesktopEnv  # noqa: E402
from support.devserver import DevServer  # noqa: E402
from support.notifications import NotificationServer  # noqa: E402

from processes import tree_pss  # noqa: E402

SETTLE_SECONDS = 3


def one_run(binary, devserver, folder):
    client = Client(binary, DesktopEnv(folder), devserver, pathlib.Path(folder) / "client.log")
    started = time.monotonic()
    client.start()
    try:
        client.main_page(timeout=60)
        loaded = time.monotonic() - started
        time.sleep(SETTLE_SECONDS)
        total, parts = tree_pss(client.pid)
        return loaded, total, sorted(name for name, _ in parts)
    finally:
        client.stop()


def main(binary, cert_dir, runs):
    with tempfile.TemporaryDirectory(prefix="tavoru-bench-") as scratch:
        devserver = DevServer(cert_dir, pathlib.Path(scratch) / "devserver.log")
        devserver.start()
        notifications = NotificationServer(sys.executable, pathlib.Path(scratch) / "notifications.jsonl")
        results = []
        try:
            for run in range(int(runs)):
                loaded, pss, names = one_run(binary, devserver, pathlib.Path(scratch) / f"run-{run + 1}")
                results.append((loaded, pss))
                print(f"run {run + 1}: main page loaded in {loaded:.3f} s, PSS {pss / 1024:.1f} MiB "
                      f"over {len(names)} processes ({', '.join(names)})", flush=True)
        finally:
            notifications.stop()
            devserver.stop()
    print(f"median of {len(results)} runs: main page loaded in {statistics.median(r[0] for r in results):.3f} s, "
          f"PSS {statistics.median(r[1] for r in results) / 1024:.1f} MiB")


if __name__ == "__main__":
    main(*sys.argv[1:4])
