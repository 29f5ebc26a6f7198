#!/usr/bin/env python3
"""The client as it spends the day (started hidden at logon with its widget
window on the desktop, called up now and then, hidden again) beside
`chromium --app` on the same page and the engine alone with the same two
pages, ending in one table.

  hidden_client.py CLIENT_BINARY[,CLIENT_BINARY...] CERT_DIR BROWSER PAINT_PROBE RUNS HIDDEN_RUNS ENGINE_WINDOW

Showing: for each of RUNS starts of the client (--minimizado, a stored widget
code), the main window is called up three times, by a later start, by the
tray icon's left click (Activate) and by the tray menu's "Abrir o Tavoru",
in turn, each after the window has been hidden for a while (the first one
after the settled start, when it has never been shown). PAINT_PROBE
(bench/paint_probe.c) runs the action and samples the window's pixels: when
it was mapped, when it first showed the frame it then kept (the page drawn),
and how many other frames (blank ones apart) it showed before.

At rest: HIDDEN_RUNS rounds, each of one start of the client left hidden,
BROWSER --app on the same page, shown, and the engine alone with the
client's two pages (ENGINE_WINDOW, bench/engine_window.c), shown, in turn. A
minute after each start, PSS and USS over its process tree and each
process's private memory by what its mappings hold (bench/processes.py);
then, over a quiet half-minute from 75 s, the CPU time and the context
switches (per thread) of the tree, with the machine's load beside them; for
the client afterwards, that the hidden page's timer kept firing, that
`avisar` from it still raises a notice and that `atualizar_widgets` still
refreshes the widgets. One more start without a widget window gives the
hidden client's own wake-ups, the widget window's apart.

Cold starts: each of the three started anew (the client not hidden, with its
widget window), max(RUNS, 3) times in turn after a warm-up start: seconds
from the spawn to the main page's first paint by its own paint timing.
"""

import contextlib
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "bench"))

import desktop_support as ds  # noqa: E402
from support import x11  # noqa: E402
from support.client import DesktopEnv  # noqa: E402
from support.devserver import SERVICE, DevServer  # noqa: E402
from support.notifications import NotificationServer  # noqa: E402

from compare import MAIN_PAGE, WIDGET_CODE, Launched, Peer, browser_argv, mib  # noqa: E402
from processes import context_switches, memory_by_kind, process_tree, tree_pss, tree_uss  # noqa: E402

SETTLE_SECONDS = 5  # after both pages loaded, before the first show
HIDDEN_SECONDS = 8  # hidden between two shows
FRAME_SETTLE_MS = 1200  # the probe samples this long after the window mapped
# Seconds from the start to the quiet half-minute: past the engine's first
# full collections of the pages' heaps, which fall some 20-60 s in and do
# not come back while the pages rest.
QUIET_AFTER_START = 75
QUIET_SECONDS = 30
PSS_AFTER_START = 60

LATER_START_TARGET_MS = 16  # median, a later start's page drawn
SWITCHES_TARGET = 2.0  # a second, over the process tree's threads

TIMER = """
window.benchTicks = 0;
window.benchTimer = setInterval(() => { window.benchTicks++; }, 1000);
return null;
"""
TICKS = "return [window.benchTicks, performance.now() / 1000];"


def tree_counters(root_pid):
    """({(pid, tid): CPU seconds}, {(pid, tid): context switches}) over the
    process tree's threads. The time is each thread's own on the CPU in
    nanoseconds (its schedstat): a process's stat counts in clock ticks
    (10 ms), as coarse as the whole half-minute's use at rest."""
    cpu = {}
    switches = {}
    for pid, _ in process_tree(root_pid):
        try:
            for task in (pathlib.Path("/proc") / str(pid) / "task").iterdir():
                cpu[(pid, task.name)] = int((task / "schedstat").read_text().split()[0]) / 1e9
                switches[(pid, task.name)] = context_switches(task / "status")
        except (OSError, ValueError, IndexError):
            continue
    return cpu, switches


def whole_process_counts(root_pid):
    """{pid: context switches} as a reader of each process's own
    /proc/<pid>/status sees them, which counts only its main thread."""
    switches = {}
    for pid, _ in process_tree(root_pid):
        try:
            switches[pid] = context_switches(pathlib.Path("/proc") / str(pid) / "status")
        except OSError:
            continue
    return switches


def machine_busy_seconds():
    """(CPU seconds the whole machine has spent busy, the same on the cores
    this bench may run on): all but idle and waiting."""
    cores = {f"cpu{core}" for core in os.sched_getaffinity(0)}
    whole = own_cores = 0.0
    for line in pathlib.Path("/proc/stat").read_text().splitlines():
        name, *values = line.split()
        if not name.startswith("cpu"):
            continue
        fields = [int(value) for value in values]
        busy = (sum(fields[:8]) - fields[3] - fields[4]) / os.sysconf("SC_CLK_TCK")
        if name == "cpu":
            whole = busy
        elif name in cores:
            own_cores += busy
    return whole, own_cores


def quiet_sample(root_pid, seconds):
    cpu_before, switches_before = tree_counters(root_pid)
    main_before = whole_process_counts(root_pid)
    machine_before = machine_busy_seconds()
    time.sleep(seconds)
    cpu_after, switches_after = tree_counters(root_pid)
    main_after = whole_process_counts(root_pid)
    machine_after = machine_busy_seconds()
    load = float(pathlib.Path("/proc/loadavg").read_text().split()[0])
    # Per thread: one that ended meanwhile takes its counts with it, one that
    # began counts from zero.
    switched = sum(count - switches_before.get(task, 0) for task, count in switches_after.items())
    own = sum(seconds - cpu_before.get(task, 0) for task, seconds in cpu_after.items())
    main_switched = sum(count - main_before.get(pid, 0) for pid, count in main_after.items())
    # What the rest of the machine used meanwhile, in cores (on the whole
    # machine and on the bench's own cores), beside the load average: they
    # say how quiet the spell was.
    return {"cpu_percent": 100 * own / seconds, "switches_per_second": switched / seconds,
            "main_thread_switches_per_second": main_switched / seconds,
            "others_cores": (machine_after[0] - machine_before[0] - own) / seconds,
            "others_bench_cores": (machine_after[1] - machine_before[1] - own) / seconds, "load": load}


def fresh_folder(scratch, name):
    """A folder of its own for one start (builds compared may share a folder name)."""
    return pathlib.Path(tempfile.mkdtemp(prefix=f"{name}-", dir=scratch))


def describe_parts(parts):
    return ", ".join(f"{name} {mib(kib):.1f}" for name, kib in parts)


class HiddenClient:
    """One client started hidden, with its widgets, in a fresh profile."""

    def __init__(self, binary, devserver, folder, widgets=True):
        self.desktop = DesktopEnv(folder)
        self.desktop.state_dir.mkdir(parents=True, exist_ok=True)
        if widgets:
            self.desktop.state_file("widget.txt").write_text(WIDGET_CODE)
        self.binary = binary
        self.devserver = devserver
        mark = devserver.last_agent_id()
        self.launched = Launched([binary, "--minimizado"], self.desktop.env, self.desktop.home,
                                 self.desktop.base / "output.log")
        self.main = devserver.wait_page(after=mark, timeout=60, origin=SERVICE, path="/", top=True, opener=False)
        self.widgets = devserver.wait_page(after=mark, timeout=60, path="/mesa/") if widgets else None
        self.item = ds.item_of(self.launched.pid, timeout=30)
        self.tray = ds.TrayItem(self.item)

    @property
    def pid(self):
        return self.launched.pid

    def actions(self):
        """(name, argv) of the three ways to call the main window up."""
        menu = str(self.tray.property("Menu"))
        entry = dict((text, number) for number, text in self.tray.menu_entries())["Abrir o Tavoru"]
        gdbus = ["gdbus", "call", "--session", "--dest", self.item]
        return [
            ("later start", [self.binary]),
            ("tray click", [*gdbus, "--object-path", "/StatusNotifierItem",
                            "--method", "org.kde.StatusNotifierItem.Activate", "0", "0"]),
            ("menu Abrir", [*gdbus, "--object-path", menu, "--method", "com.canonical.dbusmenu.Event",
                            str(entry), "clicked", "<''>", "0"]),
        ]

    def main_window(self, visible_only):
        found = x11.find_windows(name="Tavoru", pid=self.pid, visible_only=visible_only)
        return found[0] if found else None

    def hide_main(self):
        for window in x11.find_windows(name="Tavoru", pid=self.pid, visible_only=True):
            x11.request_close(window)
        ds.wait_for(lambda: self.main_window(True) is None, timeout=10, what="the main window hidden")

    def stop(self):
        self.launched.stop()
        self.desktop.cleanup()


def probe_show(probe, client, argv):
    result = subprocess.run([probe, str(client.pid), "Tavoru", str(FRAME_SETTLE_MS), *argv], capture_output=True,
                            text=True, timeout=30, env=client.desktop.env, cwd=client.desktop.home)
    return json.loads(result.stdout.strip().splitlines()[-1])


def measure_shows(binary, probe, devserver, scratch, run):
    """The three shows of one start of the client."""
    shows = []
    client = HiddenClient(binary, devserver, fresh_folder(scratch, f"show-{run + 1}"))
    try:
        time.sleep(SETTLE_SECONDS)
        actions = client.actions()
        # A different action goes first each run, so each is also timed on a
        # window that has never been shown.
        order = actions[run % 3:] + actions[:run % 3]
        for index, (name, argv) in enumerate(order):
            if index:
                client.hide_main()
                time.sleep(HIDDEN_SECONDS)
            figures = probe_show(probe, client, argv)
            if figures.get("already_shown"):
                print(f"run {run + 1}: {name:<12} left out: the window was shown before the action", flush=True)
                continue
            figures.update(action=name, first=index == 0)
            shows.append(figures)
            print(f"run {run + 1}: {name:<12} {'first show' if index == 0 else 'shown again'}: "
                  f"mapped {figures['mapped']:6.1f} ms, page drawn {figures['painted'] or -1:6.1f} ms, "
                  f"{figures.get('other_frames', '?')} other frames ({figures.get('blank_frames', '?')} blank) "
                  f"sampled from {figures.get('first_sample', -1):.1f} ms, action ended {figures['exited']:6.1f} ms",
                  flush=True)
    finally:
        client.stop()
    return shows


def weigh_then_sample(root_pid, started, devserver):
    """PSS and USS of a process tree PSS_AFTER_START s after its start, and
    each process's private memory by what its mappings hold; then CPU and
    context switches over the quiet half-minute from QUIET_AFTER_START s."""
    time.sleep(max(0, started + PSS_AFTER_START - time.time()))
    total, parts = tree_pss(root_pid)
    private = tree_uss(root_pid)
    held = [(name, memory_by_kind(pid)) for pid, name in process_tree(root_pid)]
    time.sleep(max(0, started + QUIET_AFTER_START - time.time()))
    # The pages' control agents, which only the bench has, keep still.
    devserver.hold_polls(QUIET_SECONDS + 1)
    quiet = quiet_sample(root_pid, QUIET_SECONDS)
    return {"quiet": quiet, "pss": total, "uss": private, "parts": parts, "held": held}


def measure_hidden(binary, devserver, notifications, scratch, run, widgets=True):
    client = HiddenClient(binary, devserver, fresh_folder(scratch, f"hidden-{run + 1}-{widgets}"), widgets)
    started = client.launched.spawned
    try:
        client.main.eval(TIMER)
        timer_start = client.main.eval(TICKS)
        figures = weigh_then_sample(client.pid, started, devserver)
        timer_end = client.main.eval(TICKS)
        ticks = (timer_end[0] - timer_start[0], timer_end[1] - timer_start[1])
        seen = notifications.view()
        state, _ = client.main.invoke("avisar", {"titulo": "Aviso escondido", "corpo": "da página oculta"})
        noticed = state == "fulfilled" and bool(seen.wait(1, timeout=10))
        refreshed = None
        if widgets:
            events = devserver.event_mark()
            client.main.invoke("atualizar_widgets")
            refreshed = bool(devserver.wait_event(events, timeout=10, kind="tudoTavoru"))
        still_hidden = client.main_window(True) is None
        return {**figures, "ticks": ticks, "noticed": noticed, "refreshed": refreshed, "hidden": still_hidden}
    finally:
        client.stop()


def measure_peer(argv, devserver, scratch, name):
    """A program measured beside the client, shown: PSS a minute after its
    start, then the quiet half-minute, as for the hidden client."""
    desktop = DesktopEnv(scratch / name)
    mark = devserver.last_agent_id()
    argv = [part.replace("{profile}", str(desktop.base / "profile")) for part in argv]
    launched = Launched(argv, desktop.env, desktop.home, desktop.base / "output.log")
    try:
        devserver.wait_page(after=mark, timeout=60, origin=SERVICE, path="/", top=True, opener=False)
        return weigh_then_sample(launched.pid, launched.spawned, devserver)
    finally:
        launched.stop()
        desktop.cleanup()


def engine_argv(engine_window, cert_dir):
    """The engine alone with the client's two pages, each in a window and a
    page process of its own: the engine's own floor for what the client
    keeps loaded."""
    return [engine_window, MAIN_PAGE, "{profile}", str(pathlib.Path(cert_dir) / "cert.pem"),
            SERVICE + "/mesa/?t=" + WIDGET_CODE]


def verdict(met):
    return "met" if met else "MISSED"


def report_shows(shows):
    print("\ncalling the hidden main window up, ms from the action's start (median, range)")
    groups = [("first show", [s for s in shows if s["first"]]), ("shown again", [s for s in shows if not s["first"]]),
              ("all", shows)]
    for label, rows in groups:
        if not rows:
            continue
        cells = []
        for key in ("exited", "mapped", "painted"):
            values = [row[key] for row in rows if row.get(key) is not None and row[key] >= 0]
            cells.append(f"{key} {statistics.median(values):6.1f} ({min(values):.1f}-{max(values):.1f})"
                         if values else f"{key} -")
        blank = sum(row.get("blank_frames", 0) > 0 for row in rows)
        other = sum(row.get("other_frames", 0) > 0 for row in rows)
        print(f"  {label:<12} {'   '.join(cells)}   shows with other frames {other}/{len(rows)}, "
              f"with blank frames {blank}/{len(rows)}")
    for action in ("later start", "tray click", "menu Abrir"):
        rows = [row["painted"] for row in shows if row["action"] == action and row.get("painted")]
        if rows:
            print(f"  {action:<12} page drawn, median {statistics.median(rows):6.1f} ms over {len(rows)}")


def describe_held(kinds):
    """One process's USS by what its mappings hold, largest first (MiB)."""
    rows = sorted(((kind, uss) for kind, (_, uss) in kinds.items() if uss >= 512), key=lambda row: -row[1])
    return ", ".join(f"{kind} {mib(uss):.1f}" for kind, uss in rows)


def report_hidden(label, hidden):
    quiet = hidden["quiet"]
    print(f"  {label:<32} CPU {quiet['cpu_percent']:5.2f} %   context switches {quiet['switches_per_second']:6.1f}/s"
          f" (main threads only {quiet['main_thread_switches_per_second']:5.1f}/s)"
          f"   PSS {mib(hidden['pss']):6.1f} MiB   USS {mib(hidden['uss']):6.1f} MiB")
    print(f"  {'':<32} MiB: {describe_parts(hidden['parts'])}")
    for name, kinds in hidden.get("held", []):
        uss = sum(private for _, private in kinds.values())
        print(f"  {'':<32} {name} USS {mib(uss):.1f} MiB: {describe_held(kinds)}")
    if "ticks" in hidden:
        ticks, seconds = hidden["ticks"]
        print(f"  {'':<32} hidden page: its 1 s timer fired {ticks} times in {seconds:.1f} s; avisar raised its notice: "
              f"{hidden['noticed']}; atualizar_widgets refreshed the widgets: {hidden['refreshed']}; "
              f"main window stayed hidden: {hidden['hidden']}")


# The engine aligns a hidden page's timers to whole seconds, so a 1 s timer
# fires about every 2 s there; it must keep firing all the same.
HIDDEN_TIMER_PERIOD_LIMIT = 2.5


def kept_working(hidden):
    ticks, seconds = hidden["ticks"]
    return (ticks >= seconds / HIDDEN_TIMER_PERIOD_LIMIT - 1 and hidden["noticed"] and hidden["refreshed"] is not False
            and hidden["hidden"])


def median_of(rows, value):
    values = [value(row) for row in rows]
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def spread_of(rows, value, form):
    """'median (lowest-highest)' of value over rows, in `form`."""
    values = [v for v in (value(row) for row in rows) if v is not None]
    if not values:
        return "-"
    middle = form.format(statistics.median(values))
    return middle if len(values) == 1 else f"{middle} ({form.format(min(values))}-{form.format(max(values))})"


def print_table(columns, shows, colds):
    """The one table: a column for each thing measured, a row for each figure.

    columns: [(name, [hidden or peer results])]; shows: {column name: shows};
    colds: {column name: [seconds from the spawn to the first paint]}."""
    quiet = lambda key: lambda row: row["quiet"][key]  # noqa: E731
    rows = [
        ("CPU idle, % of a core", lambda rows: spread_of(rows, quiet("cpu_percent"), "{:.3f}")),
        ("wake-ups idle, context switches/s", lambda rows: spread_of(rows, quiet("switches_per_second"), "{:.2f}")),
        ("  main threads only", lambda rows: spread_of(rows, quiet("main_thread_switches_per_second"), "{:.2f}")),
        ("PSS, MiB", lambda rows: spread_of(rows, lambda row: mib(row["pss"]), "{:.1f}")),
        ("USS, MiB", lambda rows: spread_of(rows, lambda row: mib(row["uss"]), "{:.1f}")),
        ("machine: load average", lambda rows: spread_of(rows, quiet("load"), "{:.2f}")),
        ("machine: other CPU, cores (bench's cores)",
         lambda rows: f"{spread_of(rows, quiet('others_cores'), '{:.2f}')} "
                      f"({spread_of(rows, quiet('others_bench_cores'), '{:.2f}')})"),
    ]
    header = ["", *(name for name, _ in columns)]
    table = [header, ["---"] * len(header)]
    for label, cell in rows:
        table.append([label, *(cell(results) if results else "" for _, results in columns)])
    later = ["later start, page drawn, ms"]
    cold = ["cold start, first paint, s"]
    for name, _ in columns:
        drawn = [row["painted"] for row in shows.get(name, []) if row["action"] == "later start" and row.get("painted")]
        later.append(spread_of(drawn, lambda value: value, "{:.1f}") if drawn else "")
        cold.append(spread_of(colds[name], lambda value: value, "{:.3f}") if colds.get(name) else "")
    table += [later, cold]
    print()
    for line in table:
        print("| " + " | ".join(line) + " |")


def report_targets(client, browser, engine, later_drawn, client_cold, browser_cold):
    """The targets, from the medians of the client (hidden, widget window
    shown), the browser and the engine alone."""
    cpu = lambda rows: median_of(rows, lambda row: row["quiet"]["cpu_percent"])  # noqa: E731
    client_cpu, browser_cpu, engine_cpu = cpu(client), cpu(browser), cpu(engine)
    switches = median_of(client, lambda row: row["quiet"]["switches_per_second"])
    client_pss = median_of(client, lambda row: row["pss"])
    engine_pss = median_of(engine, lambda row: row["pss"])
    print("\ntargets (medians)")
    print(f"  idle CPU at most chromium's:               {client_cpu:.3f} against {browser_cpu:.3f} % "
          f"({client_cpu / browser_cpu:.2f}x)   {verdict(client_cpu <= browser_cpu)}"
          f"   moonshot, half of it: {verdict(client_cpu <= browser_cpu / 2)}")
    print(f"  idle CPU within 0.05 points of the engine: {client_cpu:.3f} against {engine_cpu:.3f} % "
          f"({client_cpu - engine_cpu:+.3f})   {verdict(client_cpu <= engine_cpu + 0.05)}")
    print(f"  wake-ups at most {SWITCHES_TARGET}/s:                     {switches:.2f}/s   "
          f"{verdict(switches <= SWITCHES_TARGET)}   moonshot 1/s: {verdict(switches <= 1)}")
    print(f"  PSS no more than the engine alone's:       {mib(client_pss):.1f} against {mib(engine_pss):.1f} MiB   "
          f"{verdict(client_pss <= engine_pss)}")
    if later_drawn:
        later = statistics.median(later_drawn)
        print(f"  a later start paints within {LATER_START_TARGET_MS} ms:         {later:.1f} ms   "
              f"{verdict(later <= LATER_START_TARGET_MS)}")
    if client_cold and browser_cold:
        ratio = statistics.median(client_cold) / statistics.median(browser_cold)
        print(f"  cold start paints sooner than chromium:    {statistics.median(client_cold):.3f} against "
              f"{statistics.median(browser_cold):.3f} s ({ratio:.2f}x)   {verdict(ratio < 1)}"
              f"   moonshot 0.5x: {verdict(ratio <= 0.5)}")
    working = all(kept_working(row) for row in client)
    print(f"  hidden page kept working (timer, avisar, widget refresh, still hidden): {'yes' if working else 'no'}   "
          f"{verdict(working)}")


def cold_starts(peers, devserver, scratch, runs):
    """{label: [seconds from the spawn to the main page's first paint]}, each
    peer started cold `runs` times in turn (one warm-up start each first)."""
    firsts = {peer.label: [] for peer in peers}
    for peer in peers:
        peer.measure(devserver, fresh_folder(scratch, "warm"))
    for run in range(runs):
        for peer in peers[run % len(peers):] + peers[:run % len(peers)]:
            marks, _, _ = peer.measure(devserver, fresh_folder(scratch, "cold"))
            # The engine leaves the paint out of its timing now and then.
            if "first_paint" in marks:
                firsts[peer.label].append(marks["first_paint"])
            print(f"cold start {run + 1}: {peer.label:<26} first paint {marks.get('first_paint', -1):.3f} s", flush=True)
    return firsts


@contextlib.contextmanager
def bench_desktop(cert_dir, scratch):
    """What the bench's desktop gives a client: the devserver, a notification
    server and a tray. Yields (devserver, notification server)."""
    devserver = DevServer(cert_dir, scratch / "devserver.log")
    devserver.start()
    notifier = NotificationServer(sys.executable, scratch / "notifications.jsonl")
    watcher = ds.start_watcher()
    try:
        yield devserver, notifier
    finally:
        ds.stop_watcher(watcher)
        notifier.stop()
        devserver.stop()


def main(binaries, cert_dir, browser, probe, runs, hidden_runs, engine_window):
    """BINARIES: one client, or several separated by commas, measured in turn
    (to compare two builds side by side)."""
    binaries = binaries.split(",")
    runs, hidden_runs = int(runs), int(hidden_runs)
    name = pathlib.Path(browser).name
    label = (lambda binary: "client" if len(binaries) == 1 else f"client {binary}")
    shows, hiddens, bare = {}, {}, {}
    peers = {f"{name} --app": browser_argv(browser), "engine alone": engine_argv(engine_window, cert_dir)}
    peer_rows = {peer: [] for peer in peers}
    with tempfile.TemporaryDirectory(prefix="tavoru-hidden-") as folder:
        scratch = pathlib.Path(folder)
        with bench_desktop(cert_dir, scratch) as (devserver, notifier):
            # The pointer away from the windows: a hover would change the frame.
            subprocess.run(["xdotool", "mousemove", "0", "0"], check=False)
            for run in range(runs):
                for binary in binaries[run % len(binaries):] + binaries[:run % len(binaries)]:
                    shows.setdefault(label(binary), []).extend(measure_shows(binary, probe, devserver, scratch, run))
            # Each in turn, a different one first each run, so that none
            # always meets the machine the one before left.
            rounds = [*(("client", binary) for binary in binaries), *(("peer", peer) for peer in peers)]
            for run in range(hidden_runs):
                for kind, which in rounds[run % len(rounds):] + rounds[:run % len(rounds)]:
                    if kind == "client":
                        row = measure_hidden(which, devserver, notifier, scratch, run)
                        hiddens.setdefault(label(which), []).append(row)
                    else:
                        row = measure_peer(peers[which], devserver, scratch, f"{which}-{run}".replace(" ", "-"))
                        peer_rows[which].append(row)
                    print(f"hidden run {run + 1}: {kind} {which}: CPU {row['quiet']['cpu_percent']:.3f} %, "
                          f"{row['quiet']['switches_per_second']:.2f} switches/s, PSS {mib(row['pss']):.1f} MiB",
                          flush=True)
            # Without the widget window, the hidden client's own wake-ups.
            for binary in binaries:
                bare[label(binary)] = [measure_hidden(binary, devserver, notifier, scratch, 0, widgets=False)]
            cold_peers = [*(Peer(label(binary), [binary], WIDGET_CODE) for binary in binaries),
                          *(Peer(peer, argv) for peer, argv in peers.items())]
            colds = cold_starts(cold_peers, devserver, scratch, max(runs, 3))

    for binary in binaries:
        print(f"\n=== {binary}")
        if shows.get(label(binary)):
            report_shows(shows[label(binary)])
        print(f"\nhidden for a minute (PSS at {PSS_AFTER_START} s; "
              f"quiet {QUIET_SECONDS} s from {QUIET_AFTER_START} s after the start)")
        for hidden in hiddens[label(binary)]:
            report_hidden("client, hidden, widgets shown", hidden)
        report_hidden("client, hidden, no widget window", bare[label(binary)][0])
    print()
    for peer, rows in peer_rows.items():
        for row in rows:
            report_hidden(f"{peer}, shown", row)

    columns = []
    for binary in binaries:
        columns.append((f"{label(binary)} (hidden, widget window shown)", hiddens[label(binary)]))
        columns.append((f"{label(binary)} (hidden, no widget window)", bare[label(binary)]))
    columns += [(f"{peer} (shown)" if peer != "engine alone" else "engine alone (both pages shown)", rows)
                for peer, rows in peer_rows.items()]
    table_shows = {f"{label(binary)} (hidden, widget window shown)": shows.get(label(binary), []) for binary in binaries}
    table_colds = {f"{label(binary)} (hidden, widget window shown)": colds[label(binary)] for binary in binaries}
    table_colds.update({column: colds[peer] for (column, _), peer in zip(columns[-len(peers):], peers)})
    print(f"\n{time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}: medians (range) over {hidden_runs} hidden "
          f"runs, {runs} starts with three shows each, {max(runs, 3)} cold starts (the client not hidden, with its "
          f"widget window; the page's first paint from its own paint timing)")
    print_table(columns, table_shows, table_colds)
    for binary in binaries:
        later = [row["painted"] for row in shows.get(label(binary), [])
                 if row["action"] == "later start" and row.get("painted")]
        print(f"\n-- {label(binary)}")
        report_targets(hiddens[label(binary)], peer_rows[f"{name} --app"], peer_rows["engine alone"], later,
                       colds[label(binary)], colds[f"{name} --app"])


if __name__ == "__main__":
    main(*sys.argv[1:8])
