"""Hostile content cannot take the windows over: a foreign frame or a pop-up
cannot move the main window to another site, a dropped file does not replace
the page, and only the program itself loads its local content."""

import pytest

from support.devserver import FOREIGN, SERVICE, SIGN_IN, SIGN_IN_PLAIN_HTTP
from support.hostile import DragSource, click_in_frame, open_partners_page
from support.waiting import stays_false
from support.windows import MAIN_TITLE, click_in_page, wait_window

LOCAL_PAGE = "tavoru://localhost/index.html"


def stays_on(client, page, seconds=1.5):
    """The page is still the main window's page, and nothing else took its place."""
    def replaced():
        return [p for p in client.devserver.find_pages(after=page.id, top=True, opener=False)]
    return stays_false(replaced, seconds) and page.alive()


@pytest.mark.parametrize("target", [FOREIGN + "/ajuda", LOCAL_PAGE, "file:///etc/hostname"])
def test_a_foreign_frame_cannot_move_the_main_window(client, opened_urls, target):
    page, frame = open_partners_page(client)
    frame.eval(f"setTimeout(() => {{ top.location = {target!r}; }}, 20); return null")
    assert stays_on(client, page)
    assert page.eval("return location.href") == SERVICE + "/parceiros"
    assert opened_urls.urls() == []


def test_a_click_in_a_foreign_frame_leaving_the_page_goes_to_the_browser(client, opened_urls):
    window = wait_window(client, MAIN_TITLE)
    page, frame = open_partners_page(client)
    click_in_frame(page, frame, window, f"top.location = {FOREIGN + '/ajuda?via=clique'!r};")
    assert opened_urls.wait(1) == [FOREIGN + "/ajuda?via=clique"]
    assert stays_on(client, page)


def test_a_pop_up_cannot_move_its_opener(client, opened_urls):
    window = wait_window(client, MAIN_TITLE)
    page = client.main
    click_in_page(page, window, f"window.open({SIGN_IN + '/entrar'!r}, '_blank', 'width=460,height=620');")
    popup = client.wait_page(site="entrar", path="/entrar", opener=True)
    assert popup.href == SIGN_IN + "/entrar"
    popup.eval(f"opener.location = {FOREIGN + '/ajuda'!r}; return null")
    popup.eval(f"opener.location = {LOCAL_PAGE!r}; return null")
    assert stays_on(client, page)
    assert page.eval("return location.href") == SERVICE + "/"


def test_a_service_page_reaches_the_local_content_only_through_the_program(client, opened_urls):
    window = wait_window(client, MAIN_TITLE)
    page = client.main
    click_in_page(page, window, f"location.href = {LOCAL_PAGE!r};")
    page.eval(f"setTimeout(() => {{ location.href = {LOCAL_PAGE!r}; }}, 20); return null")
    assert stays_on(client, page)
    assert opened_urls.urls() == []


def test_dropping_a_file_on_the_main_window_keeps_its_page(client, tmp_path):
    window = wait_window(client, MAIN_TITLE)
    page = client.main
    dropped = tmp_path / "solto.html"
    dropped.write_text("<title>solto</title><p>arquivo solto</p>")
    source = DragSource(client.desktop.env, [dropped])
    try:
        source.drag_to(window)
        assert stays_on(client, page, 2.0)
        # Nothing took the drop as text either: the page just did not go.
        assert "solto" not in page.eval("return document.body.innerText + [...document.querySelectorAll('input,"
                                        " textarea')].map((f) => f.value).join(' ')")
        assert page.eval("return location.href") == SERVICE + "/"
    finally:
        source.close()


def test_plain_http_sign_in_pop_ups_go_to_the_browser(client, opened_urls):
    window = wait_window(client, MAIN_TITLE)
    after = client.devserver.last_agent_id()
    click_in_page(client.main, window, f"window.open({SIGN_IN_PLAIN_HTTP + '/entrar'!r}, '_blank');")
    assert opened_urls.wait(1) == [SIGN_IN_PLAIN_HTTP + "/entrar"]
    assert stays_false(lambda: client.devserver.find_pages(after=after, site="entrar"), 1.0)
