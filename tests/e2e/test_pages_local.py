"""The client's own local content shown in the main window: the dark start page."""

import pytest

from support import x11
from support.waiting import wait_until
from support.windows import MAIN_TITLE, wait_window

START_PAGE_BACKGROUND = "#0b0c0e"


@pytest.mark.parametrize("url", ["tavoru://localhost/", "tavoru://localhost/nada/por-aqui"])
def test_local_start_page_fills_the_main_window(client, url):
    window = wait_window(client, MAIN_TITLE)
    client.main.navigate(url)
    info = x11.window_info(window)
    corners = [(5, 5), (info["width"] - 5, info["height"] - 5), (5, info["height"] - 5)]
    wait_until(lambda: all(x11.pixel(window, x, y) == START_PAGE_BACKGROUND for x, y in corners), 15,
               message="the start page's background")
    assert x11.title(window) == MAIN_TITLE
    assert client.running()
