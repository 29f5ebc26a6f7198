"""One instance per user session: later starts hand over to the running one
and end, whatever state the socket and lock were left in."""

import os
import signal
import socket
import stat
import struct
import subprocess
import sys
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


# ------------------------------------------------------------ squatters

SQUATTER = 65534  # nobody


def instance_folder(env):
    return env.runtime_dir / IDENTIFIER


def squat_folder(env, mode):
    """The instance folder made first by another user, as a squatter can where
    the runtime folder is shared."""
    folder = instance_folder(env)
    folder.mkdir()
    os.chown(folder, SQUATTER, SQUATTER)
    folder.chmod(mode)
    return folder


def one_instance_serves_later_starts(env, folder):
    """`folder` is where the lock and the socket are expected."""
    first, _item = start_running_instance(env, "--minimizado")
    later = env.start()
    assert later.wait(timeout=5) == 0
    wait_for(lambda: main_window_shown(first.pid), what="the running instance's main window")
    assert len(registered_items()) == 1
    for path, mode in ((folder, 0o700), (folder / f"{IDENTIFIER}-sic", 0o600), (folder / f"{IDENTIFIER}-sim", None)):
        facts = os.lstat(path)
        assert facts.st_uid == os.getuid(), path
        assert mode is None or stat.S_IMODE(facts.st_mode) == mode, (path, oct(facts.st_mode))
    return first


def cache_folder(env):
    return env.cache_home / f"{IDENTIFIER}-instance"


@pytest.mark.parametrize("mode", [0o700, 0o777], ids=["closed", "open"])
def test_a_runtime_folder_of_another_user_is_left_alone(desktop_env, sni_watcher, mode):
    folder = squat_folder(desktop_env, mode)
    one_instance_serves_later_starts(desktop_env, cache_folder(desktop_env))
    assert list(folder.iterdir()) == [], "the client put its lock or socket into another user's folder"


def test_a_runtime_folder_open_to_others_is_not_trusted(desktop_env, sni_watcher):
    folder = instance_folder(desktop_env)
    folder.mkdir()
    folder.chmod(0o777)
    one_instance_serves_later_starts(desktop_env, cache_folder(desktop_env))
    assert list(folder.iterdir()) == []


def test_a_runtime_folder_that_is_a_link_is_not_followed(desktop_env, sni_watcher, tmp_path):
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir(mode=0o700)
    instance_folder(desktop_env).symlink_to(elsewhere)
    one_instance_serves_later_starts(desktop_env, cache_folder(desktop_env))
    assert list(elsewhere.iterdir()) == []


def squatter_holding(lock_path):
    """Another user's process that holds the lock file at `lock_path` (opened
    for it here: the test's folders are closed to that user)."""
    script = (
        "import fcntl, os, sys, time\n"
        f"os.setgid({SQUATTER}); os.setuid({SQUATTER})\n"
        "fcntl.flock(int(sys.argv[1]), fcntl.LOCK_EX)\n"
        "print('ready', flush=True)\n"
        "time.sleep(600)\n"
    )
    lock = os.open(lock_path, os.O_RDWR | os.O_CREAT, 0o666)
    try:
        squatter = subprocess.Popen([sys.executable, "-c", script, str(lock)], stdout=subprocess.PIPE, text=True,
                                    pass_fds=(lock,))
    finally:
        os.close(lock)
    assert squatter.stdout.readline().strip() == "ready"
    return squatter


def test_a_lock_file_another_user_holds_does_not_keep_the_client_out(desktop_env, sni_watcher):
    # Left by another user (made while the folder was open to others, say), and held on to since.
    folder = instance_folder(desktop_env)
    folder.mkdir(mode=0o700)
    lock = folder / f"{IDENTIFIER}-sim"
    squatter = squatter_holding(lock)
    os.chown(lock, SQUATTER, SQUATTER)
    try:
        first = one_instance_serves_later_starts(desktop_env, folder)
        assert os.stat(lock).st_uid == os.getuid()
        assert first.poll() is None
    finally:
        squatter.kill()
        squatter.wait()


def test_a_burst_of_later_starts_neither_crashes_nor_wedges_the_running_instance(desktop_env, sni_watcher):
    first, item = start_running_instance(desktop_env, "--minimizado")
    later = [desktop_env.start() for _ in range(1000)]
    deadline = time.monotonic() + 120
    for process in later:
        assert process.wait(timeout=max(1, deadline - time.monotonic())) == 0
    assert first.poll() is None
    wait_for(lambda: main_window_shown(first.pid), what="the running instance's main window")
    # Still answering hand-offs at once, and still the only instance.
    started = time.monotonic()
    assert send_frame(desktop_env, 1543, b"/tmp") == b"\x01"
    assert time.monotonic() - started < 2
    assert item.property("Id")
    assert len(registered_items()) == 1


def as_another_user_hand_over(folder):
    """What another user's process gets when it tries to hand over through the
    socket in `folder` (handed to it as an open descriptor: the test's own
    folders above it are closed to that user)."""
    script = (
        "import os, socket, struct, sys\n"
        f"os.setgid({SQUATTER}); os.setuid({SQUATTER})\n"
        "connection = socket.socket(socket.AF_UNIX)\n"
        "connection.settimeout(5)\n"
        "try:\n"
        f"    connection.connect(f'/proc/self/fd/{{sys.argv[1]}}/{IDENTIFIER}-sic')\n"
        "    connection.sendall(struct.pack('>QI', 1543, 4) + b'/tmp')\n"
        "    print('answer', connection.recv(1))\n"
        "except OSError as error:\n"
        "    print(type(error).__name__)\n"
    )
    fd = os.open(folder, os.O_PATH | os.O_DIRECTORY)
    try:
        done = subprocess.run([sys.executable, "-c", script, str(fd)], pass_fds=(fd,), capture_output=True,
                              text=True, timeout=20)
    finally:
        os.close(fd)
    return done.stdout.strip()


def test_another_user_cannot_hand_over(desktop_env, sni_watcher):
    first, _item = start_running_instance(desktop_env, "--minimizado")
    folder = instance_folder(desktop_env)
    assert as_another_user_hand_over(folder) == "PermissionError"
    # Even were the folder and the socket opened up, the instance hears only its own user.
    folder.chmod(0o711)
    (folder / f"{IDENTIFIER}-sic").chmod(0o666)
    # Dropped unanswered. How the drop shows depends on who runs first: closed
    # before the frame is written (the write breaks), after it (an empty
    # answer), or with the frame still unread (a reset).
    assert as_another_user_hand_over(folder) in ("answer b''", "BrokenPipeError", "ConnectionResetError")
    time.sleep(1.0)
    assert windows_named(MAIN_TITLE, first.pid) == []
    assert first.poll() is None
