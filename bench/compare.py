#!/usr/bin/env python3
"""The client side by side with a general browser in app mode, on the
devserver's main page.

  compare.py CLIENT_BINARY CERT_DIR BROWSER RUNS CALLS ENGINE_WINDOW

Each round starts, in a fresh profile each time:
  - the client with no stored widget code (the main window only),
  - the client with a stored widget code (the main and the widget window),
  - BROWSER --app=<main page> (one window),
  - ENGINE_WINDOW (bench/engine_window.c): the client's web engine alone,
    one window and one view with persistent site data and nothing else, as
    the floor of what any program on this engine can do.
For each start it takes the time from the spawn to the end of the main
page's load event (from the page's own navigation timing, on the same wall
clock) and, once the page has settled, the PSS summed over the started
process and everything it spawned. It also takes a timeline from the spawn:
the client's own start-up marks (TAVORU_STARTUP_TIMELINE), when each helper
process started (both programs), and the main page's navigation, paint and
resource timing (both programs). It prints each start, the medians over the
rounds, and the ratios against the targets. Then it starts the client once
more and times CALLS round trips each of tavoru.invoke('versao_app'), whose
answer never changes, and of tavoru.invoke('atualizar_widgets'), which the UI
process carries out, inside the main page.
"""

import os
import pathlib
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from support.client import DesktopEnv  # noqa: E402
from support.devserver import SERVICE, DevServer  # noqa: E402
from support.notifications import NotificationServer  # noqa: E402

from processes import helper_starts, tree_pss  # noqa: E402

MAIN_PAGE = SERVICE + "/"
WIDGET_CODE = "demo01.0123456789abcdefABCDEF0123456789"
SETTLE_SECONDS = 4
WARM_UP_STARTS = 1

LOAD_TARGET = 0.9  # client with both windows / browser with one, at most
WIDGET_DELAY_TARGET = 0.05  # both windows against the main window alone, at most this much apart
MEMORY_TARGET = 0.6  # client with both windows / browser with one, at most
ROUND_TRIP_TARGET_MS = 0.3  # median, below
ROUND_TRIP_P90_TARGET_MS = 0.5  # 90th percentile, below

# Wall-clock times (ms since the epoch) of the main page's navigation; null
# for a mark the engine did not record.
PAGE_TIMES = """
await new Promise((done) => document.readyState === 'complete' ? done() : addEventListener('load', done, {once: true}));
await new Promise((done) => setTimeout(done, 0));
const navigation = performance.getEntriesByType('navigation')[0];
const at = (value) => (value > 0 ? performance.timeOrigin + value : null);
const paints = performance.getEntriesByType('paint');
const paint = paints.find((entry) => entry.name === 'first-contentful-paint') || paints[0];
const resources = performance.getEntriesByType('resource').filter((entry) => !entry.name.includes('/e2e/'));
const lastResource = Math.max(0, ...resources.map((entry) => entry.responseEnd));
return {navigation: performance.timeOrigin, connect_start: at(navigation.connectStart),
        tls_start: at(navigation.secureConnectionStart), connected: at(navigation.connectEnd),
        request: at(navigation.requestStart), first_byte: at(navigation.responseStart),
        response_end: at(navigation.responseEnd), first_paint: paint ? at(paint.startTime) : null,
        dom_ready: at(navigation.domContentLoadedEventEnd), last_resource: at(lastResource),
        loaded: at(navigation.loadEventEnd)};
"""
# The page's marks, in the order they happen, as the report names them.
MARKS = [("navigation", "navigation start"), ("connect_start", "connect start"), ("tls_start", "TLS start"),
         ("connected", "connected"), ("request", "first request"), ("first_byte", "first byte"),
         ("response_end", "page received"), ("first_paint", "first paint"), ("dom_ready", "DOM ready"),
         ("last_resource", "last subresource"), ("loaded", "load event end")]
# The client's own marks (its standard error stream), as the report names them.
CLIENT_MARKS = [("entry", "process entry"), ("instance", "instance settled"), ("module", "backend module loaded"),
                ("display", "display open"), ("engine", "engine objects"), ("setup", "setup starts"),
                ("load:main", "main page requested"), ("load:widgets", "widget page requested"),
                ("setup-done", "setup done")]
HELPERS = ["network process", "web process", "gpu process"]
TIMELINE = ([(mark, name) for mark, name in CLIENT_MARKS] + [(kind, kind) for kind in HELPERS] +
            [(mark, name) for mark, name in MARKS])
TIMELINE_PREFIX = b"tavoru-timeline "

# The engine's clock ticks once a millisecond, coarser than one call. Each
# call therefore starts right on a tick and, once it has settled, spins until
# the next tick and then through one whole tick more: the first spin count
# over the second says how far before that tick the call ended. The spin's
# speed drifts as the engine compiles it anew (by a third over a run), so it
# is calibrated afresh for each call; an already-settled promise timed the
# same way gives the method's own floor.
# Two commands are timed: `versao_app`, whose answer never changes (the page's
# process may give it), and `atualizar_widgets`, which the UI process has to
# carry out.
ROUND_TRIPS = """
const calls = %(calls)d;
const commands = ['versao_app', 'atualizar_widgets'];
const untilTick = () => {
  const from = performance.now();
  let spins = 0;
  let now;
  while ((now = performance.now()) === from) spins++;
  return [now, spins];
};
const median = (values) => { const s = [...values].sort((a, b) => a - b); return s[s.length >> 1]; };
const timeEach = async (action, count) => {
  const spent = [];
  for (let i = 0; i < count; i++) {
    const [start] = untilTick();
    await action();
    const [tick, spins] = untilTick();
    const [next, spinsPerTick] = untilTick();
    spent.push(tick - start - (spins / spinsPerTick) * (next - tick));
  }
  return spent;
};

for (const command of commands) for (let i = 0; i < 200; i++) await tavoru.invoke(command);
const ticks = [];
let previous = untilTick()[0];
for (let i = 0; i < 100; i++) {
  const [now] = untilTick();
  ticks.push(now - previous);
  previous = now;
}
const tickMs = median(ticks);

const results = {};
for (const command of commands) {
  const invoke = () => tavoru.invoke(command);
  const value = await invoke();
  const each = await timeEach(invoke, calls);
  const started = performance.now();
  for (let i = 0; i < calls; i++) await invoke();
  results[command] = {value, each, backToBack: (performance.now() - started) / calls};
}
const floor = await timeEach(() => Promise.resolve(), 200);
return {tickMs, floor, results};
"""
TIMED_COMMANDS = ["versao_app", "atualizar_widgets"]


class Launched:
    """A program started in a session of its own, with all it spawns."""

    def __init__(self, argv, env, cwd, log_path):
        self.log = open(log_path, "ab")
        self.log_path = log_path
        self.spawned = time.time()
        self.process = subprocess.Popen(argv, env=env, cwd=cwd, stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)

    @property
    def pid(self):
        return self.process.pid

    def own_marks(self):
        """{mark: seconds from the spawn} of the marks the program wrote."""
        self.log.flush()
        marks = {}
        for line in pathlib.Path(self.log_path).read_bytes().splitlines():
            if line.startswith(TIMELINE_PREFIX):
                name, micros = line[len(TIMELINE_PREFIX):].decode().split()
                marks.setdefault(name, int(micros) / 1e6 - self.spawned)
        return marks

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                pass
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()
        self.log.close()


class Peer:
    """One way of showing the main page: how to start it and what it opens."""

    def __init__(self, label, argv, widget_code=None):
        self.label = label
        self.argv = argv
        self.widget_code = widget_code

    def start(self, devserver, folder):
        desktop = DesktopEnv(folder)
        if self.widget_code:
            desktop.state_dir.mkdir(parents=True, exist_ok=True)
            desktop.state_file("widget.txt").write_text(self.widget_code)
        mark = devserver.last_agent_id()
        argv = [part.replace("{profile}", str(desktop.base / "profile")) for part in self.argv]
        env = dict(desktop.env, TAVORU_STARTUP_TIMELINE="1")
        return Launched(argv, env, desktop.home, desktop.base / "output.log"), desktop, mark

    def measure(self, devserver, folder):
        """({mark: seconds from the spawn}, total PSS KiB, [(process, KiB)])."""
        launched, desktop, mark = self.start(devserver, folder)
        try:
            page = devserver.wait_page(after=mark, timeout=60, origin=SERVICE, path="/", top=True, opener=False)
            times = page.eval(PAGE_TIMES, timeout=30)
            if self.widget_code:
                devserver.wait_page(after=mark, timeout=60, path="/mesa/")
            marks = {mark: times[mark] / 1000 - launched.spawned for mark, _ in MARKS if times[mark] is not None}
            drop_unordered_connection_marks(marks)
            marks.update(helper_starts(launched.pid))
            marks.update(launched.own_marks())
            time.sleep(SETTLE_SECONDS)
            total, parts = tree_pss(launched.pid)
            return marks, total, parts
        finally:
            launched.stop()
            desktop.cleanup()


CONNECTION_MARKS = ["connect_start", "tls_start", "connected", "request"]


def drop_unordered_connection_marks(marks):
    """An engine that made the connection ahead of the navigation may report
    its times against another start: such marks, outside navigation start to
    first byte, say nothing and are left out."""
    low, high = marks.get("navigation"), marks.get("first_byte")
    for mark in CONNECTION_MARKS:
        if mark in marks and (low is None or high is None or not low <= marks[mark] <= high):
            del marks[mark]


def browser_argv(browser):
    return [
        browser, "--app=" + MAIN_PAGE, "--user-data-dir={profile}", "--no-first-run", "--no-default-browser-check",
        "--password-store=basic",
        # The devserver's certificate is self-signed; for the browser the
        # comparison peer simply accepts it.
        "--ignore-certificate-errors",
        # Its sandbox needs user namespaces it refuses to set up as root.
        *(["--no-sandbox"] if os.geteuid() == 0 else []),
        # No warning bar about the two flags above in the page's window.
        "--test-type",
    ]


def mib(kib):
    return kib / 1024


def describe_parts(parts):
    merged = {}
    for name, kib in parts:
        count, total = merged.get(name, (0, 0))
        merged[name] = (count + 1, total + kib)
    return ", ".join(f"{name}{f' x{count}' if count > 1 else ''} {mib(kib):.1f}"
                     for name, (count, kib) in sorted(merged.items(), key=lambda item: -item[1][1]))


def verdict(met):
    return "met" if met else "MISSED"


def compare_starts(peers, devserver, scratch, runs):
    results = {peer.label: [] for peer in peers}
    for peer in peers:
        for warm in range(WARM_UP_STARTS):
            peer.measure(devserver, scratch / f"warm-{peer.label}-{warm}".replace(" ", "-"))
    for run in range(runs):
        # A different peer goes first each round, so none always starts on a
        # machine the one before has just warmed up or left busy.
        order = peers[run % len(peers):] + peers[:run % len(peers)]
        for peer in order:
            marks, total, parts = peer.measure(devserver, scratch / f"run-{run + 1}-{peer.label}".replace(" ", "-"))
            results[peer.label].append((marks, total, parts))
            print(f"run {run + 1}: {peer.label:<28} main page loaded in {marks['loaded']:.3f} s, PSS {mib(total):6.1f} MiB "
                  f"over {len(parts)} processes", flush=True)
    return results


def spread(values):
    """The median and, as a measure of noise, the range around it."""
    return statistics.median(values), min(values), max(values)


def report_starts(peers, results, runs):
    medians = {}
    print(f"\nmedian of {runs} runs (PSS once settled, {SETTLE_SECONDS} s after load, summed over all processes)")
    for peer in peers:
        rows = results[peer.label]
        load, fastest, slowest = spread([row[0]["loaded"] for row in rows])
        total = statistics.median(row[1] for row in rows)
        medians[peer.label] = (load, total)
        typical = min(rows, key=lambda row: abs(row[1] - total))
        print(f"  {peer.label:<28} load {load:.3f} s (range {fastest:.3f}-{slowest:.3f})   PSS {mib(total):6.1f} MiB "
              f"(range {mib(min(row[1] for row in rows)):.1f}-{mib(max(row[1] for row in rows)):.1f})")
        print(f"  {'':<28} MiB: {describe_parts(typical[2])}")
    report_timeline(peers, results)
    return medians


def report_timeline(peers, results):
    width = max(len(peer.label) for peer in peers)
    print(f"\ntimeline from the spawn, seconds (median of the runs; helper processes to 10 ms)")
    print(f"  {'':<24}" + "".join(f"  {peer.label:>{width}}" for peer in peers))
    for mark, name in TIMELINE:
        cells = []
        for peer in peers:
            values = [row[0][mark] for row in results[peer.label] if mark in row[0]]
            cells.append(f"{statistics.median(values):.3f}" if values else "-")
        if any(cell != "-" for cell in cells):
            print(f"  {name:<24}" + "".join(f"  {cell:>{width}}" for cell in cells))


def percentiles(values):
    """{"median", "p10", "p90"} of the values."""
    ordered = sorted(values)
    return {"median": statistics.median(ordered), "p10": ordered[len(ordered) // 10],
            "p90": ordered[len(ordered) * 9 // 10]}


def time_round_trips(client_peer, devserver, scratch, calls):
    """{command: figures} for the timed commands, with the clock's tick and
    the method's floor."""
    launched, desktop, mark = client_peer.start(devserver, scratch / "round-trips")
    try:
        page = devserver.wait_page(after=mark, timeout=60, origin=SERVICE, path="/", top=True, opener=False)
        result = page.eval(ROUND_TRIPS % {"calls": calls}, timeout=600)
    finally:
        launched.stop()
        desktop.cleanup()
    trips = {}
    for command in TIMED_COMMANDS:
        measured = result["results"][command]
        each = measured["each"]
        trips[command] = {
            "value": measured["value"],
            **percentiles(each),
            "mean": statistics.fmean(each),
            "back_to_back": measured["backToBack"],
        }
    floor = percentiles(result["floor"])
    return {"tick": result["tickMs"], "floor": floor["median"], "floor_p10": floor["p10"], "floor_p90": floor["p90"],
            "commands": trips}


def main(binary, cert_dir, browser, runs, calls, engine_window):
    runs, calls = int(runs), int(calls)
    client_alone = Peer("client, main window", [binary])
    client_both = Peer("client, both windows", [binary], WIDGET_CODE)
    browser_peer = Peer(f"{pathlib.Path(browser).name} --app, one window", browser_argv(browser))
    engine_peer = Peer("engine alone, one window", [engine_window, MAIN_PAGE, "{profile}",
                                                    str(pathlib.Path(cert_dir) / "cert.pem")])
    peers = [client_alone, client_both, browser_peer, engine_peer]
    with tempfile.TemporaryDirectory(prefix="tavoru-compare-") as folder:
        scratch = pathlib.Path(folder)
        devserver = DevServer(cert_dir, scratch / "devserver.log")
        devserver.start()
        notifications = NotificationServer(sys.executable, scratch / "notifications.jsonl")
        try:
            results = compare_starts(peers, devserver, scratch, runs)
            trips = time_round_trips(client_alone, devserver, scratch, calls) if calls else None
        finally:
            notifications.stop()
            devserver.stop()

    medians = report_starts(peers, results, runs)
    browser_load, browser_pss = medians[browser_peer.label]
    load_ratio = medians[client_alone.label][0] / browser_load
    load_ratio_both = medians[client_both.label][0] / browser_load
    widget_delay = medians[client_both.label][0] / medians[client_alone.label][0] - 1
    memory_ratio = medians[client_both.label][1] / browser_pss
    memory_ratio_alone = medians[client_alone.label][1] / browser_pss
    engine_ratio = medians[engine_peer.label][0] / browser_load
    if trips:
        print_round_trips(trips, calls)
    print("\nratios against the targets")
    print(f"  load time, client (both windows) / browser:       {load_ratio_both:5.2f}   target <= {LOAD_TARGET}"
          f"   {verdict(load_ratio_both <= LOAD_TARGET)}")
    print(f"  load time, client (main window) / browser:        {load_ratio:5.2f}   (for information)")
    print(f"  load time, engine alone / browser:                {engine_ratio:5.2f}   (the engine's own floor)")
    print(f"  load time, both windows against main window:     {widget_delay:+5.1%}   target within "
          f"{WIDGET_DELAY_TARGET:.0%}   {verdict(abs(widget_delay) <= WIDGET_DELAY_TARGET)}")
    print(f"  memory, client (both windows) / browser (one):    {memory_ratio:5.2f}   target <= {MEMORY_TARGET}"
          f"   {verdict(memory_ratio <= MEMORY_TARGET)}")
    print(f"  memory, client (main window) / browser (one):     {memory_ratio_alone:5.2f}   (for information)")
    if trips:
        version = trips["commands"]["versao_app"]
        crossing = trips["commands"]["atualizar_widgets"]
        print(f"  round trip median (versao_app):                   {version['median']:5.3f} ms target < "
              f"{ROUND_TRIP_TARGET_MS} ms   {verdict(version['median'] < ROUND_TRIP_TARGET_MS)}")
        print(f"  round trip p90 (versao_app):                      {version['p90']:5.3f} ms target < "
              f"{ROUND_TRIP_P90_TARGET_MS} ms   {verdict(version['p90'] < ROUND_TRIP_P90_TARGET_MS)}")
        print(f"  round trip median (atualizar_widgets):            {crossing['median']:5.3f} ms (for information)")


def print_round_trips(trips, calls):
    for command, figures in trips["commands"].items():
        print(f"\nround trip of tavoru.invoke({command!r}) over {calls} calls (reply {figures['value']!r}):")
        print(f"  median {figures['median']:.3f} ms  (p10 {figures['p10']:.3f}, p90 {figures['p90']:.3f}, "
              f"mean {figures['mean']:.3f}; {figures['back_to_back']:.3f} ms a call back to back)")
    print(f"  (the page clock ticks every {trips['tick']:.3f} ms; calls are timed between ticks by a calibrated"
          f" spin, whose floor is {trips['floor']:.3f} ms, p10 {trips['floor_p10']:.3f} to p90 {trips['floor_p90']:.3f})")


if __name__ == "__main__":
    main(*sys.argv[1:7])
