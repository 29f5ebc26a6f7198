"""`ligar_widget` checks the code, stores it and opens the widget window on the
service's widget page; `atualizar_widgets` makes that page refresh."""

import os
import signal

from support import x11
from support.waiting import stays_false, wait_until
from support.windows import WIDGETS_TITLE, windows_titled, wait_window
from support.product import VERSION

CODE = "demo01.0123456789abcdefABCDEF0123456789"
OTHER = "Agenda7.abcdefghijklmnopqrstuvwxyz-_0123"


def widget_page(client, code, after):
    return client.wait_page(after=after, path="/mesa/", href=f"https://127.0.0.1:8443/mesa/?t={code}")


def test_switching_on_stores_the_code_and_opens_the_widget_page_top_right(client, devserver):
    mark, after = devserver.request_mark(), devserver.last_agent_id()
    assert client.main.invoke("ligar_widget", {"t": CODE}) == ("fulfilled", None)
    assert client.state_text("widget.txt") == CODE
    assert devserver.wait_request(mark, target=f"/mesa/?t={CODE}")["host"] == "127.0.0.1:8443"
    page = widget_page(client, CODE, after)
    assert page.invoke("versao_app") == ("fulfilled", VERSION)

    window = wait_window(client, WIDGETS_TITLE)
    info = x11.window_info(window)
    assert (info["width"], info["height"]) == (660, 470)
    # 1920 logical pixels at scale 1: 1920 - 660 - 24 = 1236.
    assert x11.outer_position(window) == (1236, 24)
    assert x11.frame_extents(window) == (0, 0, 0, 0)


def test_refresh_calls_the_widget_page_hook(client, devserver):
    after = devserver.last_agent_id()
    client.main.invoke("ligar_widget", {"t": CODE})
    widget_page(client, CODE, after)
    events = devserver.event_mark()
    assert client.main.invoke("atualizar_widgets") == ("fulfilled", None)
    assert devserver.wait_event(events, kind="tudoTavoru")["t"] == CODE
    # The widget page may call it too, and a page without the hook is no error.
    page = widget_page(client, CODE, after)
    assert page.invoke("atualizar_widgets", {}) == ("fulfilled", None)
    wait_until(lambda: len([e for e in devserver.events_since(events) if e["kind"] == "tudoTavoru"]) == 2, 10)
    page.eval("window.tudoTavoru = 'não é função'; return null")
    assert client.main.invoke("atualizar_widgets") == ("fulfilled", None)


def test_a_refresh_answered_while_the_program_is_busy_is_done_once_it_is_back(client, devserver):
    after = devserver.last_agent_id()
    client.main.invoke("ligar_widget", {"t": CODE})
    widget_page(client, CODE, after)
    events = devserver.event_mark()
    os.kill(client.pid, signal.SIGSTOP)
    try:
        assert client.main.invoke("atualizar_widgets") == ("fulfilled", None)
        assert stays_false(lambda: devserver.events_since(events), 1.0)
    finally:
        os.kill(client.pid, signal.SIGCONT)
    assert devserver.wait_event(events, kind="tudoTavoru")["t"] == CODE
    assert stays_false(lambda: len(devserver.events_since(events)) > 1, 1.0)


def test_refresh_without_a_widget_window_opens_nothing(client, devserver):
    events = devserver.event_mark()
    assert client.main.invoke("atualizar_widgets") == ("fulfilled", None)
    assert stays_false(lambda: windows_titled(client, WIDGETS_TITLE), 1.0)
    assert devserver.events_since(events) == []
    assert not client.desktop.state_file("widget.txt").exists()


def test_same_code_again_reloads_without_rewriting_and_a_new_code_switches(client, devserver):
    after = devserver.last_agent_id()
    client.main.invoke("ligar_widget", {"t": CODE})
    first = widget_page(client, CODE, after)
    stored = client.desktop.state_file("widget.txt")
    written = stored.stat().st_mtime_ns, stored.stat().st_ino

    assert client.main.invoke("ligar_widget", {"t": CODE}) == ("fulfilled", None)
    second = widget_page(client, CODE, first.id)
    assert (stored.stat().st_mtime_ns, stored.stat().st_ino) == written

    upper = CODE.replace("demo01", "DEMO01")
    assert client.main.invoke("ligar_widget", {"t": upper}) == ("fulfilled", None)
    widget_page(client, upper, second.id)
    assert client.state_text("widget.txt") == upper

    assert client.main.invoke("ligar_widget", {"t": OTHER}) == ("fulfilled", None)
    widget_page(client, OTHER, second.id)
    assert client.state_text("widget.txt") == OTHER
    assert len(windows_titled(client, WIDGETS_TITLE)) == 1


INVALID = [
    "a" * 5 + "." + "b" * 32,
    "a" * 129 + "." + "b" * 32,
    "abcdef." + "b" * 31,
    "abcdef." + "b" * 33,
    "abc-ef." + "b" * 32,
    "abc_ef." + "b" * 32,
    "abcdef" + "b" * 32,
    "abcdef.." + "b" * 32,
    "abcdef." + "b" * 16 + "." + "b" * 15,
    "." + "b" * 32,
    "abcdef.",
    " abcdef." + "b" * 32,
    "abcdef." + "b" * 32 + " ",
    "abcdef." + "b" * 32 + "\n",
    "abcdéf." + "b" * 32,
    "abcdef." + "é" * 32,
    "",
]
VALID = ["a" * 6 + "." + "b" * 32, "a" * 128 + "." + "b" * 32, "abcdef." + "-_" * 16, "Z9" * 64 + "." + "AZaz09-_" * 4]


def test_code_rules(client):
    for code in INVALID:
        assert client.main.invoke("ligar_widget", {"t": code}) == ("rejected", "código inválido"), code
    assert not client.desktop.state_file("widget.txt").exists()
    assert windows_titled(client, WIDGETS_TITLE) == []
    for code in VALID:
        assert client.main.invoke("ligar_widget", {"t": code}) == ("fulfilled", None), code
        assert client.state_text("widget.txt") == code
    # A refused code leaves the stored one alone.
    assert client.main.invoke("ligar_widget", {"t": INVALID[0]}) == ("rejected", "código inválido")
    assert client.state_text("widget.txt") == VALID[-1]
