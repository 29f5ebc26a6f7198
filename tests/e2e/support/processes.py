"""Processes the suite starts, and the ones they start in turn."""

import pathlib
import subprocess


def stop_process(process, timeout):
    """Asks `process` to end, and kills it if it has not within `timeout` seconds."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def children_named(pid, name):
    """Pids of the live children of `pid` whose command name starts with `name`
    (the kernel keeps the first 15 characters of it)."""
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        comm, fields = stat[stat.index("(") + 1:stat.rindex(")")], stat[stat.rindex(")") + 2:].split()
        if int(fields[1]) == pid and comm.startswith(name):
            found.append(int(entry.name))
    return found
