"""What other local processes leave in the client's folders cannot hang it or
make it write elsewhere: a FIFO or a link in the state folder, a flood of
held hand-off connections."""

import os
import resource
import socket
import time

from support.client import IDENTIFIER

CODE = "demo01.0123456789abcdefABCDEF0123456789"


def test_a_fifo_as_a_state_file_does_not_hang_the_client(launch, desktop):
    desktop.state_dir.mkdir(parents=True)
    os.mkfifo(desktop.state_file("autostart.txt"))
    os.mkfifo(desktop.state_file("posicao.txt"))
    client = launch()
    page = client.main_page()
    assert page.invoke("versao_app") == ("fulfilled", "2.0.11")
    assert page.invoke("ligar_widget", {"t": CODE}) == ("fulfilled", None)
    client.wait_page(path="/mesa/")


def test_a_linked_temporary_file_is_not_followed(client, desktop, tmp_path):
    victim = tmp_path / "alheio.txt"
    victim.write_text("intacto")
    os.symlink(victim, desktop.state_file("widget.txt.tmp"))
    assert client.main.invoke("ligar_widget", {"t": CODE}) == ("fulfilled", None)
    assert victim.read_text() == "intacto"
    assert client.state_text("widget.txt") == CODE


def process_cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def test_held_hand_off_connections_do_not_starve_the_client(desktop, launch):
    # The client gets the common default limit of descriptors; this test
    # needs more than that for its own end of the connections.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(1024, hard), hard))
    try:
        client = launch()
        client.main_page()
    finally:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 4096), hard))
    path = str(desktop.runtime_dir / IDENTIFIER / f"{IDENTIFIER}-sic")
    held = []
    try:
        for _ in range(1100):
            connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            connection.setblocking(False)
            try:
                connection.connect(path)
            except (BlockingIOError, ConnectionRefusedError, OSError):
                pass
            held.append(connection)
        page = client.main
        cpu_before, started = process_cpu_seconds(client.pid), time.monotonic()
        slowest = 0.0
        while time.monotonic() - started < 12:
            call_started = time.monotonic()
            assert page.invoke("versao_app") == ("fulfilled", "2.0.11")
            slowest = max(slowest, time.monotonic() - call_started)
            time.sleep(0.5)
        cpu_share = (process_cpu_seconds(client.pid) - cpu_before) / (time.monotonic() - started)
        assert slowest < 1.0
        assert cpu_share < 0.5
    finally:
        for connection in held:
            connection.close()
        resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))
    # Once they are gone, a later start hands over as before.
    assert launch().wait_exit(15) == 0
