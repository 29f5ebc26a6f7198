"""Who may call the page commands: pages of the three service origins may;
a foreign origin, plain HTTP and a foreign frame inside a service page may not."""

import pytest

from support.devserver import ALTERNATE, FOREIGN, PLAIN_HTTP, TEST_ORIGIN
from support.product import VERSION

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


@pytest.mark.parametrize("url,origin", [
    (FOREIGN + "/", FOREIGN),
    (PLAIN_HTTP + "/", PLAIN_HTTP),
    (PLAIN_HTTP + "/conta", PLAIN_HTTP),
])
def test_pages_of_other_origins_are_refused(client, notifications, opened_urls, url, origin):
    page = open_in_main_window(client, url, origin=origin)
    for command, args in [("avisar", NOTICE), ("versao_app", {}), ("atualizar_app", {}),
                          ("ligar_widget", {"t": "demo01.0123456789abcdefABCDEF0123456789"})]:
        assert page.invoke(command, args) == ("rejected", f"Command {command} not allowed by ACL")
    assert notifications.none_within(1.0)
    assert opened_urls.urls() == []
    assert not client.desktop.state_file("widget.txt").exists()


def test_foreign_frame_inside_a_service_page_is_refused(client, notifications):
    service_page = open_in_main_window(client, client.main.href + "parceiros", path="/parceiros")
    frame = client.wait_page(after=service_page.id - 1, origin=FOREIGN, top=False, path="/quadro")
    assert frame.invoke("avisar", NOTICE) == ("rejected", "Command avisar not allowed by ACL")
    assert frame.invoke("versao_app") == ("rejected", "Command versao_app not allowed by ACL")
    assert notifications.none_within(1.0)
    # The page around it keeps its rights.
    assert service_page.invoke("versao_app") == ("fulfilled", VERSION)
