"""Who may call the page commands: pages of the three service origins may;
a foreign frame inside a service page and a sign-in pop-up may not, and a
plain-HTTP page of the service's host never takes a window."""

import pytest

from support.devserver import ALTERNATE, PLAIN_HTTP, SERVICE, SIGN_IN, TEST_ORIGIN
from support.hostile import open_partners_page
from support.product import VERSION
from support.waiting import stays_false, wait_until
from support.windows import MAIN_TITLE, click_in_page, quick_answer, wait_window

NOTICE = {"titulo": "De fora", "corpo": "não deveria aparecer"}


def open_in_main_window(client, url, **where):
    after = client.devserver.last_agent_id()
    client.main.navigate(url)
    return client.wait_page(after=after, top=True, **where)


@pytest.mark.parametrize("origin", [ALTERNATE, TEST_ORIGIN])
def test_other_service_deployments_have_the_same_rights(client, notifications, origin):
    page = open_in_main_window(client, origin + "/conta", origin=origin)
    assert page.invoke("versao_app") == ("fulfilled", VERSION)
    assert page.invoke("avisar", {"titulo": origin, "corpo": "ok"}) == ("fulfilled", None)
    assert [e["summary"] for e in notifications.wait(1)] == [origin]
    assert page.invoke("ligar_widget", {"t": "x"}) == ("rejected", "código inválido")


def foreign_frame(client):
    """The partner's frame inside the service's /parceiros page."""
    service_page, frame = open_partners_page(client)
    return frame, service_page


def sign_in_pop_up(client):
    """The sign-in host's page in a pop-up window of the service page."""
    window = wait_window(client, MAIN_TITLE)
    service_page = client.main
    click_in_page(service_page, window, f"window.open({SIGN_IN + '/entrar'!r}, '_blank');")
    return client.wait_page(site="entrar", path="/entrar", opener=True), service_page


# The windows show no other site's page by itself any more: other origins
# reach a window only as a frame of a service page or as a sign-in pop-up.
@pytest.mark.parametrize("open_foreign_page", [foreign_frame, sign_in_pop_up], ids=["frame", "pop-up"])
def test_pages_of_other_origins_are_refused(client, notifications, opened_urls, open_foreign_page):
    page, service_page = open_foreign_page(client)
    for command, args in [("avisar", NOTICE), ("versao_app", {}), ("atualizar_app", {}),
                          ("ligar_widget", {"t": "demo01.0123456789abcdefABCDEF0123456789"})]:
        assert page.invoke(command, args) == ("rejected", f"Command {command} not allowed by ACL")
    assert notifications.none_within(1.0)
    assert opened_urls.urls() == []
    assert not client.desktop.state_file("widget.txt").exists()
    # The service page beside it keeps its rights.
    assert service_page.invoke("versao_app") == ("fulfilled", VERSION)


@pytest.mark.parametrize("path", ["/", "/conta"])
def test_plain_http_pages_of_the_service_host_never_take_the_window(client, devserver, path):
    page = client.main
    mark = devserver.request_mark()
    page.navigate(PLAIN_HTTP + path)
    devserver.wait_request(mark, site="servico-http", target=path)
    assert stays_false(lambda: devserver.find_pages(after=page.id, site="servico-http"), 1.5)
    assert wait_until(lambda: quick_answer(page, "return location.href"), 10,
                      message="the service page to answer") == SERVICE + "/"
