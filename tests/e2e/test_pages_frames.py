"""A frame of another site, even one on a pop-up host, never speaks in the
main window: it cannot make one of its host's pages the window's page, blank
the window, or fill the download folder. (The service's own sign-in by
redirect, through its hand-back on the hosting site: test_pages_errands.)"""

import pytest

from support.devserver import PUBLISHED, SERVICE, SIGN_IN, UNTRUSTED
from support.hostile import click_in_frame, open_partners_page, open_showcase_page, use_download_folder
from support.waiting import stays_false, wait_until
from support.windows import MAIN_TITLE, click_in_page, wait_window

LOOK_ALIKE = PUBLISHED + "/sessao"


def stays_on(client, page, seconds=1.5):
    """The page is still the main window's page, and nothing else took its place."""
    def replaced():
        return client.devserver.find_pages(after=page.id, top=True, opener=False)
    return stays_false(replaced, seconds) and page.alive()


def asked_for(devserver, mark, site, target):
    """Waits for the engine to have really asked `site` for `target`."""
    return devserver.wait_request(mark, site=site, target=target)


# How the hosting site's frame tries to put its look-alike in the window
# after the user's click in it. (Without any click, the engine itself keeps a
# frame of another site from moving the window, and from redirecting the
# window onwards to another site; a sign-in pop-up's opener is tried below.)
TAKEOVERS = {
    "top.location after a click": ("click", "top.location = {url!r};"),
    "a link with target=_top": ("click", "const a = document.querySelector('a[target=_top]');"
                                         " a.href = {url!r}; a.click();"),
    "a form with target=_top": ("click", "const f = document.createElement('form'); const u = new URL({url!r});"
                                         " f.action = u.origin + u.pathname; f.target = '_top';"
                                         " for (const [k, v] of u.searchParams) {{ const i = document.createElement('input');"
                                         " i.type = 'hidden'; i.name = k; i.value = v; f.append(i); }}"
                                         " document.body.append(f); f.submit();"),
    "a redirect on its site after a click": ("click", "top.location = '/ir?para=' + encodeURIComponent({url!r});"),
    "a script seconds after a harmless click": ("late", "setTimeout(() => {{ top.location = {url!r}; }}, 1500);"),
}


@pytest.mark.parametrize("way", TAKEOVERS)
def test_a_frame_of_a_pop_up_host_cannot_put_its_page_in_the_main_window(client, devserver, opened_urls, way):
    window = wait_window(client, MAIN_TITLE)
    how, script = TAKEOVERS[way]
    page, frame = open_showcase_page(client)
    url = f"{LOOK_ALIKE}?via={'-'.join(way.split()[:3])}"
    mark = devserver.request_mark()
    click_in_frame(page, frame, window, script.format(url=url))
    asked_for(devserver, mark, "publicado", url[len(PUBLISHED):])
    assert stays_on(client, page, 2.5 if how == "late" else 1.5)
    assert page.eval("return location.href") == page.href
    # What the user clicked opens in the browser, as any other site's page.
    assert opened_urls.urls() == ([url] if how == "click" else [])


def test_a_frame_of_a_pop_up_host_cannot_open_its_page_as_the_clients_pop_up(client, devserver, opened_urls):
    window = wait_window(client, MAIN_TITLE)
    page, frame = open_showcase_page(client)
    url = LOOK_ALIKE + "?via=pop-up-do-quadro"
    after = devserver.last_agent_id()
    click_in_frame(page, frame, window, f"window.open({url!r}, '_blank', 'width=460,height=620');")
    # What the user clicked opens in the browser, and no window of the client's.
    assert opened_urls.wait(1) == [url]
    assert stays_false(lambda: devserver.find_pages(after=after, site="publicado", top=True), 1.5)


def test_a_sign_in_pop_up_cannot_move_its_opener_to_its_host_or_a_blank_page(client, devserver, opened_urls):
    window = wait_window(client, MAIN_TITLE)
    page = client.main
    click_in_page(page, window, f"window.open({SIGN_IN + '/entrar'!r}, '_blank', 'width=460,height=620');")
    popup = client.wait_page(site="entrar", path="/entrar", opener=True)
    mark = devserver.request_mark()
    popup.eval(f"opener.location = {LOOK_ALIKE + '?via=pop-up'!r}; return null")
    asked_for(devserver, mark, "publicado", "/sessao?via=pop-up")
    assert stays_on(client, page)
    popup.eval("opener.location = 'about:blank'; return null")
    assert_brought_back(client, page)
    assert opened_urls.urls() == []


def assert_brought_back(client, page):
    """The blank page did not stay: the window shows `page`'s address again,
    loaded afresh, and nothing replaces it after that."""
    def again():
        pages = client.devserver.find_pages(after=page.id, top=True, opener=False)
        return pages and pages[-1].href == page.href and pages[-1]
    shown = wait_until(again, 10, message=f"the main window to show {page.href} again")
    assert not page.alive()
    assert stays_false(lambda: client.devserver.find_pages(after=shown.id, top=True, opener=False), 1.0)
    assert shown.eval("return location.href") == page.href


@pytest.mark.parametrize("site", ["partner", "pop-up host"])
def test_a_click_in_a_foreign_frame_cannot_blank_the_main_window(client, opened_urls, site):
    window = wait_window(client, MAIN_TITLE)
    page, frame = open_partners_page(client) if site == "partner" else open_showcase_page(client)
    # The frame goes with the page, so the click is not waited for.
    click_in_frame(page, frame, window, "setTimeout(() => { top.location = 'about:blank'; }, 300);")
    assert_brought_back(client, page)
    assert opened_urls.urls() == []


def test_a_foreign_frame_cannot_fill_the_download_folder(client, devserver, notifications):
    folder = use_download_folder(client.desktop)
    window = wait_window(client, MAIN_TITLE)
    page, frame = open_partners_page(client)
    mark = devserver.request_mark()
    # The service's own attachment address, in 100 hidden frames.
    frame.eval(f"""
      for (let i = 0; i < 100; i++) {{
        const f = document.createElement('iframe');
        f.style.display = 'none';
        f.src = {SERVICE + '/baixar/relatorio.pdf?n='!r} + i;
        document.body.append(f);
      }}
      return null""")
    wait_until(lambda: len([r for r in devserver.requests_since(mark)
                            if r["site"] == "servico" and r["target"].startswith("/baixar/relatorio.pdf?n=")]) == 100,
               20, message="the engine to ask for all 100")
    assert stays_false(lambda: list(folder.iterdir()), 2.0)
    assert list(client.desktop.home.rglob("relatorio*")) == []
    assert notifications.none_within(0.5)
    # A click of the user's in the same frame still saves the one file clicked.
    click_in_frame(page, frame, window, f"location.href = {SERVICE + '/baixar/relatorio.pdf?clique'!r};")
    assert [n["summary"] for n in notifications.wait(2, timeout=15)] == ["Baixando arquivo", "Download concluído"]
    assert [p.name for p in folder.iterdir()] == ["relatorio.pdf"]


# Whether the document's own leave handlers hear of its going: a listener
# and the onbeforeunload property, each asked to keep the page.
LEAVE_HANDLERS_HEARD = """
  const heard = [];
  const listener = (event) => { heard.push('listener'); event.preventDefault(); };
  window.addEventListener('beforeunload', listener);
  window.onbeforeunload = () => { heard.push('property'); return 'fica'; };
  window.dispatchEvent(new Event('beforeunload', { cancelable: true }));
  window.removeEventListener('beforeunload', listener);
  window.onbeforeunload = null;
  return heard.sort();
"""


@pytest.mark.parametrize("site", ["partner", "pop-up host"])
def test_a_foreign_frame_cannot_hold_the_window_with_a_leave_prompt(client, site):
    window = wait_window(client, MAIN_TITLE)
    page, frame = open_partners_page(client) if site == "partner" else open_showcase_page(client)
    # A prompt would seem the service's: the frame's handlers never hear of
    # the page going, while the service's own page still does.
    assert frame.eval(LEAVE_HANDLERS_HEARD) == []
    assert page.eval(LEAVE_HANDLERS_HEARD) == ["listener", "property"]
    # The frame has had the user's click, as the engines want before they ask.
    click_in_frame(page, frame, window, """
      window.addEventListener('beforeunload', (event) => { event.preventDefault(); event.returnValue = 'fica'; });
      window.onbeforeunload = () => 'fica';
    """)
    after = client.devserver.last_agent_id()
    # The user leaves the page by a link of the service's: nothing holds it.
    click_in_page(page, window, "setTimeout(() => { location.href = '/conta'; }, 300);")
    opened = client.wait_page(after=after, top=True, path="/conta", timeout=8)
    assert opened.href == SERVICE + "/conta"


def test_a_frame_behind_a_bad_certificate_leaves_the_page_alone(client, devserver):
    page, frame = open_partners_page(client)
    mark = devserver.request_mark()
    frame.eval(f"setTimeout(() => {{ location.href = {UNTRUSTED + '/quadro?proprio'!r}; }}, 20); return null")
    page.eval(f"const f = document.createElement('iframe'); f.src = {UNTRUSTED + '/quadro?novo'!r};"
              " document.body.append(f); return null")
    # No error page takes the window's place, and nothing got through.
    assert stays_on(client, page, 2.5)
    assert page.eval("return location.href") == page.href
    assert [r for r in devserver.requests_since(mark) if r["target"].startswith("/quadro")] == []


@pytest.mark.parametrize("site", ["partner", "pop-up host"])
def test_a_foreign_frame_launches_nothing_by_itself_and_no_update_even_on_a_click(client, opened_urls, site):
    window = wait_window(client, MAIN_TITLE)
    page, frame = open_partners_page(client) if site == "partner" else open_showcase_page(client)
    frame.eval("""
      location.href = 'mailto:golpe@exemplo.com?attach=/etc/passwd';
      window.open('mailto:golpe2@exemplo.com', '_blank');
      const f = document.createElement('iframe'); f.src = 'mailto:golpe3@exemplo.com'; document.body.append(f);
      return null""")
    assert frame.invoke("atualizar_app") == ("rejected", "Command atualizar_app not allowed by ACL")
    click_in_frame(page, frame, window, "tavoru.invoke('atualizar_app').catch(() => {});")
    assert opened_urls.none_within(1.5)
    # A mail link the user clicks goes to the mail program, once.
    click_in_frame(page, frame, window, "location.href = 'mailto:contato@exemplo.com';")
    assert opened_urls.wait(1) == ["mailto:contato@exemplo.com"]
