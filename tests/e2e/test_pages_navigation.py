"""`abrir_tavoru` brings the main window forward and opens a path of the service in it."""

import pytest

from support import x11
from support.devserver import SERVICE
from support.waiting import stays_false
from support.windows import MAIN_TITLE, is_shown, wait_hidden, wait_shown, wait_window

WIDGET_CODE = "demo01.0123456789abcdefABCDEF0123456789"


@pytest.mark.parametrize("caminho,target,href", [
    ("/", "/", SERVICE + "/"),
    ("/conta", "/conta", SERVICE + "/conta"),
    ("/a//b?x=1", "/a//b?x=1", SERVICE + "/a//b?x=1"),
    ("/caminho com espaço/ção?q=a b&r=é#parte 2", "/caminho%20com%20espa%C3%A7o/%C3%A7%C3%A3o?q=a%20b&r=%C3%A9",
     SERVICE + "/caminho%20com%20espa%C3%A7o/%C3%A7%C3%A3o?q=a%20b&r=%C3%A9#parte%202"),
])
def test_path_is_loaded_on_the_service_origin(client, devserver, caminho, target, href):
    mark = devserver.request_mark()
    before = devserver.last_agent_id()
    # The reply races the unloading of the calling page itself.
    assert client.main.invoke("abrir_tavoru", {"caminho": caminho}, may_leave=True) in [("fulfilled", None),
                                                                                        ("gone", None)]
    request = devserver.wait_request(mark, target=target)
    assert request["host"] == "127.0.0.1:8443" and request["site"] == "servico"
    page = client.wait_page(after=before, top=True, opener=False)
    assert page.href == href


@pytest.mark.parametrize("caminho", ["/\\127.0.0.1:9443/quadro", "/\t/127.0.0.1:9443/quadro",
                                     "/..//127.0.0.1:9443/quadro", "/a/..//127.0.0.1:9443/quadro",
                                     "/./\\127.0.0.1:9443/quadro"])
def test_paths_the_parser_turns_into_a_double_slash_open_on_the_service_host(client, devserver, caminho):
    mark = devserver.request_mark()
    before = devserver.last_agent_id()
    assert client.main.invoke("abrir_tavoru", {"caminho": caminho}, may_leave=True) in [("fulfilled", None),
                                                                                        ("gone", None)]
    # The demo service's HTTP server folds a leading "//" of the target into one.
    request = devserver.wait_request(mark, target="/127.0.0.1:9443/quadro")
    assert request["host"] == "127.0.0.1:8443" and request["site"] == "servico"
    page = client.wait_page(after=before, top=True, opener=False)
    assert page.href == SERVICE + "//127.0.0.1:9443/quadro"


@pytest.mark.parametrize("caminho", ["", "conta", "\\conta", "//127.0.0.1:9443/quadro", "///conta", " /conta",
                                     "https://127.0.0.1:9443/"])
def test_refused_paths_answer_null_and_load_nothing(client, devserver, caminho):
    page = client.main
    mark = devserver.request_mark()
    assert page.invoke("abrir_tavoru", {"caminho": caminho}) == ("fulfilled", None)
    assert stays_false(lambda: [r for r in devserver.requests_since(mark) if not r["target"].startswith("/api/")], 1.0)
    assert page.alive()


def test_brings_the_hidden_main_window_back_even_for_a_refused_path(client, devserver):
    window = wait_window(client, MAIN_TITLE)
    page = client.main
    x11.request_close(window)
    wait_hidden(window)
    assert page.invoke("abrir_tavoru", {"caminho": "sem-barra"}) == ("fulfilled", None)
    wait_shown(window)
    assert page.alive()

    x11.request_close(window)
    wait_hidden(window)
    mark = devserver.request_mark()
    page.invoke("abrir_tavoru", {"caminho": "/conta"}, may_leave=True)
    wait_shown(window)
    devserver.wait_request(mark, target="/conta")


def test_widget_page_opens_a_path_in_the_main_window(client, devserver):
    after = devserver.last_agent_id()
    assert client.main.invoke("ligar_widget", {"t": WIDGET_CODE}) == ("fulfilled", None)
    widget_page = client.wait_page(after=after, path="/mesa/")
    mark, after = devserver.request_mark(), devserver.last_agent_id()
    assert widget_page.invoke("abrir_tavoru", {"caminho": "/conta?de=mesa#agenda"}) == ("fulfilled", None)
    devserver.wait_request(mark, target="/conta?de=mesa")
    opened = client.wait_page(after=after, path="/conta", top=True)
    assert opened.href == SERVICE + "/conta?de=mesa#agenda"
    assert widget_page.alive()


def test_argument_error_leaves_the_hidden_window_hidden(client):
    window = wait_window(client, MAIN_TITLE)
    x11.request_close(window)
    wait_hidden(window)
    assert client.main.invoke("abrir_tavoru", {"caminho": 5})[0] == "rejected"
    assert stays_false(lambda: is_shown(window), 1.0)
