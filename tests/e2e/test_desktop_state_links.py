"""The state files as users keep them: linked in from elsewhere, on a folder
that takes no writes, or grown by something else; and every write flushed to
the disk before and after it takes the file's place."""

import os
import re

from support.waiting import stays_false
from support.windows import WIDGETS_TITLE, windows_titled

CODE = "demo01.0123456789abcdefABCDEF0123456789"
OTHER = "Agenda7.abcdefghijklmnopqrstuvwxyz-_0123"
NOT_STORED = "não foi possível guardar o código: "


def widget_page(client, code, after=None):
    return client.wait_page(after=after, path="/mesa/", href=f"https://127.0.0.1:8443/mesa/?t={code}")


def test_a_linked_widget_file_opens_the_widgets_and_takes_the_new_code(launch, desktop, tmp_path):
    kept = tmp_path / "dotfiles" / "widget.txt"
    kept.parent.mkdir()
    kept.write_text(CODE + "\n")
    desktop.state_dir.mkdir(parents=True)
    link = desktop.state_file("widget.txt")
    link.symlink_to(kept)

    client = launch()
    first = widget_page(client, CODE)
    assert client.main.invoke("ligar_widget", {"t": OTHER}) == ("fulfilled", None)
    widget_page(client, OTHER, after=first.id)
    assert link.is_symlink() and os.readlink(link) == str(kept)
    assert kept.read_text() == OTHER
    assert sorted(p.name for p in kept.parent.iterdir()) == ["widget.txt"]


def test_a_link_to_a_fifo_reads_as_no_code_without_holding_the_start(launch, desktop, tmp_path):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    desktop.state_dir.mkdir(parents=True)
    desktop.state_file("widget.txt").symlink_to(fifo)

    client = launch()
    assert client.main.invoke("versao_app") == ("fulfilled", "2.0.11")
    assert stays_false(lambda: windows_titled(client, WIDGETS_TITLE), 1.0)
    # Nothing is written over it either: the FIFO is not the program's file.
    answer = client.main.invoke("ligar_widget", {"t": CODE})
    assert answer[0] == "rejected" and answer[1].startswith(NOT_STORED), answer
    assert fifo.is_fifo()


def test_a_code_the_read_only_data_folder_cannot_take_is_an_error_the_page_sees(launch, desktop):
    desktop.state_dir.mkdir(parents=True)
    # The client gets a view of its data folder that takes no writes (root
    # would write through mere permissions).
    read_only = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                 'mount --bind -o ro "$0" "$0" && exec "$@"', str(desktop.state_dir)]
    client = launch(wrapper=read_only)
    status, text = client.main.invoke("ligar_widget", {"t": CODE})
    assert status == "rejected"
    assert text.startswith(NOT_STORED) and text.endswith(os.strerror(30)), text  # EROFS
    assert str(desktop.base) not in text
    assert not desktop.state_file("widget.txt").exists()
    assert stays_false(lambda: windows_titled(client, WIDGETS_TITLE), 1.0)


def test_an_oversized_autostart_record_leaves_launch_at_login_alone(launch, desktop):
    desktop.state_dir.mkdir(parents=True)
    record = desktop.state_file("autostart.txt")
    record.write_bytes(b"1" * ((1 << 20) + 1))
    client = launch()
    client.main_page()
    assert not desktop.autostart_entry.exists()
    assert record.stat().st_size == (1 << 20) + 1


def test_a_stored_code_is_flushed_before_it_takes_the_files_place_and_the_folder_after(launch, desktop, tmp_path):
    trace = tmp_path / "strace.log"
    # The page commands run on the client's first thread, the one traced.
    client = launch(wrapper=["strace", "-qq", "-y", "-o", str(trace), "-e", "trace=fsync,fdatasync,rename,renameat,renameat2"])
    assert client.main.invoke("ligar_widget", {"t": CODE}, timeout=60) == ("fulfilled", None)
    folder = str(desktop.state_dir)
    lines = [line for line in trace.read_text().splitlines() if "widget.txt" in line or line.startswith("fsync(")]
    staged = re.escape(folder) + r"/widget\.txt\.\d+\.tmp"
    steps = [i for i, line in enumerate(lines) if re.match(r"fsync\(\d+<" + staged + r">\) = 0", line)]
    assert steps, lines
    rename = next(i for i, line in enumerate(lines) if i > steps[0] and re.match(r"rename\w*\(.*" + staged + r".*widget\.txt\"\) = 0", line))
    assert any(re.match(r"fsync\(\d+<" + re.escape(folder) + r">\) = 0", line) for line in lines[rename + 1:]), lines
    assert desktop.state_file("widget.txt").read_text() == CODE
