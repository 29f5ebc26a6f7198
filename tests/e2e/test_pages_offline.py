"""Started while the service cannot be reached (at logon, before the network
is up), the main window shows the client's own page in Portuguese, the
widget window draws nothing, and both land on their pages by themselves once
the service answers."""

import time

from support import x11
from support.devserver import SERVICE
from support.waiting import wait_until
from support.windows import MAIN_TITLE, wait_window

CODE = "painel01.0123456789abcdef-_CDEF0123456789"
OFFLINE_BACKGROUND = "#0b0c0e"


def test_service_down_at_start_then_up_without_a_click(launch, desktop, devserver, tmp_path):
    desktop.state_dir.mkdir(parents=True, exist_ok=True)
    desktop.state_file("widget.txt").write_text(CODE)
    devserver.set_unreachable("servico", True)
    try:
        client = launch()
        window = wait_window(client, MAIN_TITLE)
        wait_until(lambda: x11.pixel(window, 30, 30) == OFFLINE_BACKGROUND, 15,
                   message="the offline page in the main window")
        time.sleep(2.5)  # a retry or two fail meanwhile; the page stays
        assert x11.pixel(window, 30, 30) == OFFLINE_BACKGROUND
        x11.screenshot(tmp_path / "offline.png")
        assert client.devserver.find_pages(after=client.mark) == []
        assert "Could not connect" not in client.log_text()
    finally:
        devserver.set_unreachable("servico", False)
    main = client.main_page(timeout=40)
    assert main.href == SERVICE + "/"
    widgets = client.wait_page(origin=SERVICE, path="/mesa/", timeout=40)
    assert widgets.href == f"{SERVICE}/mesa/?t={CODE}"
    x11.screenshot(tmp_path / "online.png")
