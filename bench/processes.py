"""The processes a program under measurement started, and their memory."""

import os
import pathlib


def _stat_fields(pid):
    """(name, parent pid, session id, start time in clock ticks since boot) of a
    process, or None once it is gone."""
    try:
        text = (pathlib.Path("/proc") / str(pid) / "stat").read_text()
    except OSError:
        return None
    # The command name is in parentheses and may hold blanks or parentheses.
    name = text[text.index("(") + 1:text.rindex(")")]
    fields = text[text.rindex(")") + 2:].split()
    return name, int(fields[1]), int(fields[3]), int(fields[19])


def process_tree(root_pid):
    """[(pid, name)] of the root, its descendants and the rest of its session.

    The program runs in a session of its own, so the session catches helpers
    that were re-parented after a double fork; the parent links catch those
    that started a session of their own.
    """
    table = {}
    for entry in pathlib.Path("/proc").iterdir():
        if entry.name.isdigit():
            fields = _stat_fields(entry.name)
            if fields:
                table[int(entry.name)] = fields
    members = {pid for pid, (_, _, session, _) in table.items() if session == root_pid}
    if root_pid in table:
        members.add(root_pid)
    grown = True
    while grown:
        children = {pid for pid, (_, parent, _, _) in table.items() if parent in members} - members
        members |= children
        grown = bool(children)
    return sorted((pid, _role(pid, table[pid][0])) for pid in members)


def _role(pid, name):
    """The name, with the --type= a multi-process browser gives its helpers."""
    argv = _command_line(pid).split()
    kind = next((arg[len(b"--type="):].decode(errors="replace") for arg in argv if arg.startswith(b"--type=")), None)
    return f"{name} {kind}" if kind else name


def context_switches(status_file):
    """Voluntary and involuntary context switches in a /proc status file (a
    process's own counts its main thread only, a task's its thread)."""
    return sum(int(line.split()[1]) for line in status_file.read_text().splitlines()
               if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))


def pss_kib(pid):
    """Proportional set size of one process in KiB; 0 once it is gone."""
    try:
        for line in (pathlib.Path("/proc") / str(pid) / "smaps_rollup").read_text().splitlines():
            if line.startswith("Pss:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def uss_kib(pid):
    """Unique set size (the process's private pages) in KiB; 0 once it is gone.
    Unlike PSS it does not fall when other programs map the same libraries."""
    total = 0
    try:
        for line in (pathlib.Path("/proc") / str(pid) / "smaps_rollup").read_text().splitlines():
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                total += int(line.split()[1])
    except OSError:
        pass
    return total


# What a mapping of /proc/PID/smaps holds, by its path: the first kind whose
# test matches names it. Libraries' private pages are mostly their relocated
# data, which every process that loads them pays for again.
MAPPING_KINDS = [
    ("GL (Mesa, LLVM)", lambda path: "/dri/" in path or "libLLVM" in path or "libgallium" in path),
    ("speech voices", lambda path: "libflite" in path),
    ("engine libraries", lambda path: "libwebkit2gtk" in path or "libjavascriptcoregtk" in path),
    ("other libraries", lambda path: ".so" in path),
    ("malloc heap", lambda path: path == "[heap]"),
    ("shared buffers", lambda path: path.startswith(("/memfd:", "/dev/shm", "/SYSV"))),
    ("anonymous", lambda path: path == "" or path.startswith(("[anon", "[stack"))),
    ("other files", lambda path: True),
]


def memory_by_kind(pid):
    """{kind: (PSS KiB, USS KiB)} over the mappings of one process; empty once it is gone."""
    totals = {}
    kind = None
    try:
        lines = (pathlib.Path("/proc") / str(pid) / "smaps").read_text().splitlines()
    except OSError:
        return totals
    for line in lines:
        head, _, rest = line.partition(" ")
        if "-" in head and ":" not in head:
            fields = rest.split(None, 4)
            path = fields[4].strip() if len(fields) > 4 else ""
            kind = next(name for name, matches in MAPPING_KINDS if matches(path))
            continue
        if kind is None or not head.endswith(":"):
            continue
        pss, uss = totals.get(kind, (0, 0))
        if head == "Pss:":
            pss += int(rest.split()[0])
        elif head in ("Private_Clean:", "Private_Dirty:"):
            uss += int(rest.split()[0])
        totals[kind] = (pss, uss)
    return totals


def tree_uss(root_pid):
    """Total USS in KiB over the process tree."""
    return sum(uss_kib(pid) for pid, _ in process_tree(root_pid))


def tree_pss(root_pid):
    """(total KiB, [(name, KiB)] largest first) over the process tree."""
    parts = [(name, pss_kib(pid)) for pid, name in process_tree(root_pid)]
    parts.sort(key=lambda part: -part[1])
    return sum(kib for _, kib in parts), parts


def _command_line(pid):
    """The command line as one blank-separated string (a browser rewrites its own)."""
    try:
        return (pathlib.Path("/proc") / str(pid) / "cmdline").read_bytes().replace(b"\0", b" ")
    except OSError:
        return b""


# Which helper process plays which part, for either kind of program.
HELPER_KINDS = [
    ("network process", lambda name, argv: name.startswith("WebKitNetwork")
     or b"--utility-sub-type=network.mojom.NetworkService" in argv),
    ("web process", lambda name, argv: name.startswith("WebKitWebProces") or b"--type=renderer" in argv),
    ("gpu process", lambda name, argv: b"--type=gpu-process" in argv),
]


def helper_starts(root_pid):
    """{kind: seconds from the root's start to the first such helper's start}.

    The kernel counts start times in clock ticks (10 ms here), so these are
    that coarse; both programs are measured the same way.
    """
    tick = os.sysconf("SC_CLK_TCK")
    root = _stat_fields(root_pid)
    if root is None:
        return {}
    starts = {}
    for pid, _ in process_tree(root_pid):
        fields = _stat_fields(pid)
        if not fields:
            continue
        name, ticks = fields[0], fields[3]
        for kind, matches in HELPER_KINDS:
            if matches(name, _command_line(pid)):
                offset = (ticks - root[3]) / tick
                starts[kind] = min(starts.get(kind, offset), offset)
    return starts
