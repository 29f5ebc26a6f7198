"""One instance per user session: later starts hand over to the running one
and end, whatever state the socket and lock were left in."""

import os
import signal
import socket
import struct
import time

import pytest

from desktop_support import (IDENTIFIER, MAIN_TITLE, desktop_env, item_of, main_window_shown, registered_items,
                             sni_watcher, stacking_order, start_running_instance, wait_for, windows_named)

__all__ = ["desktop_env", "sni_watcher"]


def tree(env):
    """Every file the client could have created for itself, outside its web
    engine's own data."""
    found = set()
    for top in (env.state_dir, env.config_home, env.runtime_dir):
        for folder, subfolders, files in os.walk(top):
            subfolders[:] = [name for name in subfolders if name != "webkit"]
            found.update(os.path.join(folder, name) for name in files + subfolders)
    return found


def socket_path(env):
    return str(env.runtime_dir / IDENTIFIER / f"{IDENTIFIER}-sic")


def connect(env):
    """A connection to the running instance's socket. The test folders are deep
    enough that the socket's full path does not fit an address, as happens
    with a long $XDG_RUNTIME_DIR: go through an open descriptor of the folder."""
    folder = os.open(os.path.dirname(socket_path(env)), os.O_RDONLY | os.O_DIRECTORY)
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        connection.settimeout(10)
        connection.connect(f"/proc/self/fd/{folder}/{IDENTIFIER}-sic")
    finally:
        os.close(folder)
    return connection


def send_frame(env, kind, payload, declared_size=None):
    """Talks to the running instance as a later start would; returns its answer."""
    size = len(payload) if declared_size is None else declared_size
    with connect(env) as connection:
        connection.sendall(struct.pack(">QI", kind, size) + payload)
        return connection.recv(1)


@pytest.mark.parametrize("arguments", [(), ("--minimizado",)], ids=["plain", "minimizado"])
def test_later_start_hands_over_and_ends(desktop_env, sni_watcher, arguments):
    first, _item = start_running_instance(desktop_env, "--minimizado")
    time.sleep(1.0)
    assert windows_named(MAIN_TITLE, first.pid) == []
    managed_before = set(stacking_order())
    files_before = tree(desktop_env)

    started = time.monotonic()
    later = desktop_env.start(*arguments)
    assert later.wait(timeout=5) == 0
    assert time.monotonic() - started < 1.0

    wait_for(lambda: main_window_shown(first.pid), what="the running instance's main window")
    new_windows = set(stacking_order()) - managed_before
    assert new_windows <= set(windows_named(".*", first.pid, visible_only=False))
    assert tree(desktop_env) == files_before
    assert len([entry for entry in registered_items()]) == 1


def test_simultaneous_starts_leave_one_instance(desktop_env, sni_watcher):
    processes = [desktop_env.start("--minimizado") for _ in range(8)]
    wait_for(lambda: sum(process.poll() is not None for process in processes) == len(processes) - 1, timeout=20,
             what="all but one start to end")
    ended = [process for process in processes if process.poll() is not None]
    assert [process.returncode for process in ended] == [0] * len(ended)
    (running,) = [process for process in processes if process.poll() is None]
    item_of(running.pid)
    assert len(registered_items()) == 1


def test_start_after_a_crash_becomes_the_running_instance(desktop_env, sni_watcher):
    crashed, _item = start_running_instance(desktop_env, "--minimizado")
    crashed.send_signal(signal.SIGKILL)
    crashed.wait(timeout=5)
    assert os.path.exists(socket_path(desktop_env)), "the killed instance left its socket behind"

    started, _item = start_running_instance(desktop_env, "--minimizado")
    later = desktop_env.start()
    assert later.wait(timeout=5) == 0
    wait_for(lambda: main_window_shown(started.pid), what="the new running instance's main window")


def test_running_instance_answers_every_well_formed_message(desktop_env, sni_watcher):
    process, _item = start_running_instance(desktop_env, "--minimizado")

    assert send_frame(desktop_env, 1544, b"/tmp\0x") == b"\x01"
    time.sleep(0.5)
    assert windows_named(MAIN_TITLE, process.pid) == [], "a message of another kind showed the main window"

    assert send_frame(desktop_env, 1543, b"") == b"\x01"
    wait_for(lambda: main_window_shown(process.pid), what="the main window after an empty hand-off")


def test_running_instance_survives_malformed_messages(desktop_env, sni_watcher):
    process, _item = start_running_instance(desktop_env, "--minimizado")

    assert send_frame(desktop_env, 1543, b"", declared_size=64 << 20) == b"", "an oversized frame was accepted"
    with connect(desktop_env) as truncated:
        truncated.sendall(struct.pack(">QI", 1543, 100) + b"short")
    # A peer that connects and stays silent does not hold the others up.
    with connect(desktop_env):
        later = desktop_env.start()
        assert later.wait(timeout=5) == 0
        wait_for(lambda: main_window_shown(process.pid), what="the main window after a real hand-off")
    assert process.poll() is None
