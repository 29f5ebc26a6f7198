"""Who may call the page commands: pages of the three service origins may;
a foreign or sandboxed frame inside a service page, a sign-in pop-up and a
service page in a pop-up may not, and a plain-HTTP page of the service's
host never takes a window."""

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


def test_sandboxed_frame_of_the_service_is_refused(client, notifications):
    # Its document has an opaque origin, whatever its address says.
    outcome = client.main.eval("""
      const frame = document.createElement('iframe');
      frame.sandbox = 'allow-scripts';
      frame.srcdoc = `<script>
        const tell = (outcome) => parent.postMessage(outcome, '*');
        if (!window.tavoru) tell(['no-bridge', null]);
        else tavoru.invoke('avisar', {titulo: 'x', corpo: 'y'}).then((v) => tell(['fulfilled', v]),
                                                                   (e) => tell(['rejected', String(e)]));
      </script>`;
      const answered = new Promise((done) => addEventListener('message', (event) => done(event.data), {once: true}));
      document.body.append(frame);
      return await answered;
    """)
    assert outcome[0] != "fulfilled"
    if outcome[0] == "rejected":
        assert outcome[1] == "Command avisar not allowed by ACL"
    assert notifications.none_within(1.0)


def test_the_page_script_cannot_reach_the_call_channel_itself(client):
    # Only the bridge's own script world, which adds the frame's origin, may
    # post on the channel; the page sees none of it.
    assert client.main.eval("return typeof (window.webkit && window.webkit.messageHandlers &&"
                            " window.webkit.messageHandlers.tavoru)") == "undefined"


def test_calls_still_work_after_the_document_is_rewritten(client):
    # document.open() erases the document's listeners, the bridge world's among
    # them: calls then take the other way in, with the same answers.
    page = client.main
    assert page.eval("""
      document.open();
      document.write('<!doctype html><p>reescrita</p>');
      document.close();
      return await tavoru.invoke('versao_app');
    """) == VERSION
    assert page.invoke("avisar", {}) == ("rejected", "invalid args `titulo` for command `avisar`: "
                                                     "command avisar missing required key titulo")


def test_service_page_in_a_pop_up_is_refused(client, notifications):
    # A sign-in pop-up that comes back to the service is still a pop-up: its
    # calls must not pass for the main window's.
    window = wait_window(client, MAIN_TITLE)
    click_in_page(client.main, window, "window.open(" + repr(SIGN_IN + "/entrar") + ", '_blank', 'width=460,height=620');")
    popup = client.wait_page(site="entrar", path="/entrar", opener=True)
    after = client.devserver.last_agent_id()
    popup.navigate(SERVICE + "/conta")
    back = client.wait_page(after=after, origin=SERVICE, path="/conta", opener=True)
    assert back.invoke("versao_app") == ("rejected", "Command versao_app not allowed by ACL")
    assert back.invoke("avisar", NOTICE) == ("rejected", "Command avisar not allowed by ACL")
    assert notifications.none_within(1.0)
    assert client.main.invoke("versao_app") == ("fulfilled", VERSION)
