"""The main window hides on close, and new windows asked for by its page open
inside the application only for the sign-in host; all else goes to the browser."""

import time

from support import x11
from support.devserver import SIGN_IN
from support.waiting import stays_false, wait_until
from support.windows import MAIN_TITLE, click_in_page, visible_windows, wait_hidden, wait_window


def link_click(url):
    return f"""
      const link = document.createElement('a');
      link.href = {url!r};
      link.target = '_blank';
      document.body.append(link);
      link.click();
    """


def ctrl_click(url):
    return f"""
      const link = document.createElement('a');
      link.href = {url!r};
      document.body.append(link);
      link.dispatchEvent(new MouseEvent('click', {{bubbles: true, cancelable: true, ctrlKey: true}}));
    """


def window_open(url):
    return f"window.open({url!r}, '_blank', 'width=460,height=620');"


def test_close_hides_the_main_window_and_keeps_its_page(client, devserver):
    window = wait_window(client, MAIN_TITLE)
    page = client.main
    page.eval("window.marca = 'ainda aqui'; return null")
    mark = devserver.request_mark()
    x11.request_close(window)
    wait_hidden(window)
    time.sleep(0.5)
    assert client.running()
    assert page.eval("return window.marca") == "ainda aqui"
    assert [r for r in devserver.requests_since(mark) if not r["target"].startswith("/api/")] == []


def test_sign_in_pop_ups_open_inside_the_application(client, opened_urls):
    window = wait_window(client, MAIN_TITLE)
    shown_before = set(visible_windows(client))
    page = client.main

    click_in_page(page, window, window_open(SIGN_IN + "/entrar"))
    popup = client.wait_page(site="entrar", path="/entrar", opener=True)
    assert popup.href == SIGN_IN + "/entrar"

    click_in_page(page, window, link_click(SIGN_IN + "/entrar?via=link"))
    by_link = client.wait_page(site="entrar", path="/entrar", after=popup.id)
    assert by_link.href == SIGN_IN + "/entrar?via=link"

    click_in_page(page, window, ctrl_click(SIGN_IN + "/entrar?via=ctrl"))
    by_ctrl_click = client.wait_page(site="entrar", path="/entrar", after=by_link.id)
    assert by_ctrl_click.href == SIGN_IN + "/entrar?via=ctrl"

    assert len(set(visible_windows(client)) - shown_before) >= 1
    assert opened_urls.none_within(0.5)


def test_other_new_windows_go_to_the_default_handler_and_open_nothing(client, devserver, opened_urls):
    window = wait_window(client, MAIN_TITLE)
    page = client.main
    shown_before = set(visible_windows(client))
    after = devserver.last_agent_id()
    targets = [
        (window_open("https://127.0.0.1:9443/ajuda"), "https://127.0.0.1:9443/ajuda"),
        (link_click("https://127.0.0.1:9443/ajuda?via=link"), "https://127.0.0.1:9443/ajuda?via=link"),
        (ctrl_click("https://127.0.0.1:9443/ajuda?via=ctrl"), "https://127.0.0.1:9443/ajuda?via=ctrl"),
        (window_open("http://127.0.0.30:8080/entrar"), "http://127.0.0.30:8080/entrar"),
        (window_open("https://127.0.0.1:8443/conta"), "https://127.0.0.1:8443/conta"),
        (link_click("mailto:ajuda@tavoru.com.br"), "mailto:ajuda@tavoru.com.br"),
    ]
    for script, url in targets:
        click_in_page(page, window, script)
        opened_urls.wait(targets.index((script, url)) + 1)
    assert opened_urls.urls() == [url for _, url in targets]
    assert stays_false(lambda: devserver.find_pages(after=after), 1.0)
    assert set(visible_windows(client)) <= shown_before


def test_the_main_window_frame_is_centred_on_the_primary_monitor(client):
    window = wait_window(client, MAIN_TITLE)
    client.main_page()

    def frame():
        info = x11.window_info(window)
        left, right, top, bottom = x11.frame_extents(window)
        return info["x"] - left, info["y"] - top, info["width"] + left + right, info["height"] + top + bottom

    def centred():
        x, y, width, height = frame()
        return abs(x - (1920 - width) // 2) <= 1 and abs(y - (1080 - height) // 2) <= 1
    wait_until(centred, 5, message=f"the frame centred on 1920x1080, not {frame()}")
