"""Where the service sends the main window, it goes: a partner's page, a
payment's check at the card issuer's bank and back, a company's sign-in by
redirect. Foreign frames still cannot move the window, and a stranger's page
on a hosting domain never becomes its page. The service's own window.open()
reaches the browser without a click, at a pace a looping page cannot abuse."""

import urllib.parse

from support.devserver import BANK, FOREIGN, IDENTITY, PUBLISHED, SERVICE, SIGN_IN
from support.hostile import click_in_frame, open_partners_page
from support.waiting import stays_false, wait_until
from support.windows import MAIN_TITLE, wait_window

LOOK_ALIKE = PUBLISHED + "/sessao"


def shown_in_turn(client, after, **where):
    """The page the main window showed after `after`, even if gone by now."""
    return client.wait_page(after=after, top=True, opener=False, alive=False, **where)


def stays_on(client, page, seconds=1.5):
    def replaced():
        return client.devserver.find_pages(after=page.id, top=True, opener=False, alive=False)
    return stays_false(replaced, seconds) and page.alive()


def test_the_service_sends_the_window_to_a_partners_page_by_script(client, devserver):
    after = devserver.last_agent_id()
    client.main.navigate(FOREIGN + "/ajuda?de=servico")
    partner = client.wait_page(after=after, origin=FOREIGN, top=True, opener=False)
    assert partner.href == FOREIGN + "/ajuda?de=servico"
    # Its own links go on from there, and back to the service.
    partner.navigate(SERVICE + "/conta")
    back = client.wait_page(after=partner.id, origin=SERVICE, path="/conta", top=True)
    assert back.href == SERVICE + "/conta"


def test_a_payment_goes_to_the_bank_and_back_by_forms_sent_at_once(client, devserver):
    after = devserver.last_agent_id()
    client.main.navigate(SERVICE + "/pagamento")
    store = client.wait_page(after=after, origin=SERVICE, path="/pagamento", top=True)
    mark = devserver.request_mark()
    store.eval("setTimeout(() => document.getElementById('pagar').submit(), 50); return null")
    # The bank's check shows, and its own form, sent without a click, brings
    # the window back to the service's page with the answer.
    bank = shown_in_turn(client, store.id, origin=BANK, path="/3ds")
    assert bank.href == BANK + "/3ds"
    back = client.wait_page(after=bank.id, origin=SERVICE, path="/pagamento/retorno", top=True)
    assert back.eval("return document.getElementById('situacao').textContent") == \
        "Pagamento do pedido 1234 confirmado."
    posted = [(r["site"], r["target"], r["form"]) for r in devserver.requests_since(mark) if r["method"] == "POST"]
    assert posted == [("banco", "/3ds", {"pedido": "1234", "volta": SERVICE + "/pagamento/retorno"}),
                      ("servico", "/pagamento/retorno", {"pedido": "1234", "resultado": "autorizado"})]


def test_a_company_sign_in_by_redirect_moves_within_its_site_and_comes_back(client, devserver):
    after = devserver.last_agent_id()
    back_to = SERVICE + "/conta?entrou=1"
    client.main.navigate(IDENTITY + "/sso?" + urllib.parse.urlencode({"volta": back_to}))
    sign_in = client.wait_page(after=after, origin=IDENTITY, path="/sso/entrar", top=True, opener=False)
    sign_in.eval("setTimeout(() => document.getElementById('entrar').requestSubmit(), 100); return null")
    back = client.wait_page(after=sign_in.id, origin=SERVICE, path="/conta", top=True, opener=False)
    assert back.href == back_to


def test_a_foreign_frame_still_cannot_send_the_window_to_a_third_party(client, devserver, opened_urls):
    window = wait_window(client, MAIN_TITLE)
    page, frame = open_partners_page(client)
    frame.eval(f"setTimeout(() => {{ top.location = {IDENTITY + '/sso?via=quadro'!r}; }}, 20); return null")
    assert stays_on(client, page)
    # After a click it goes to the browser, as before, and the window stays.
    url = BANK + "/?via=clique"
    click_in_frame(page, frame, window, f"top.location = {url!r};")
    assert opened_urls.wait(1) == [url]
    assert stays_on(client, page)


def test_a_sign_in_page_cannot_put_a_strangers_hosting_page_in_the_window(client, devserver, opened_urls):
    after = devserver.last_agent_id()
    client.main.navigate(SIGN_IN + "/entrar?volta=" + urllib.parse.quote(SERVICE + "/conta", safe=""))
    sign_in = client.wait_page(after=after, origin=SIGN_IN, path="/entrar", top=True, opener=False)
    mark = devserver.request_mark()
    sign_in.eval(f"setTimeout(() => {{ location.href = {LOOK_ALIKE + '?via=entrar'!r}; }}, 20); return null")
    devserver.wait_request(mark, site="publicado", target="/sessao?via=entrar")
    assert stays_on(client, sign_in)
    assert opened_urls.urls() == []


def test_the_services_sign_in_through_its_hand_back_on_a_hosting_domain_still_works(client, devserver):
    mark = devserver.request_mark()
    after = devserver.last_agent_id()
    back_to = SERVICE + "/conta"
    # Sent to its hand-back first, which hands the window to the sign-in host;
    # the sign-in hands it back there, and the hand-back to the service.
    client.main.navigate(PUBLISHED + "/__/auth/iniciar?" + urllib.parse.urlencode({"volta": back_to}))
    sign_in = client.wait_page(after=after, site="entrar", path="/entrar", top=True, opener=False)
    sign_in.eval("setTimeout(() => document.getElementById('entrar').requestSubmit(), 300); return null")
    back = client.wait_page(after=sign_in.id, origin=SERVICE, path="/conta", top=True, opener=False)
    assert back.href == back_to
    devserver.wait_request(mark, site="publicado", target="/__/auth/retorno?" + urllib.parse.urlencode({"volta": back_to}))


def test_the_services_window_open_after_a_request_reaches_the_browser(client, devserver, opened_urls):
    url = FOREIGN + "/ajuda?de=pedido"
    client.main.eval(f"""
      await fetch('/api/mesa?t=x', {{cache: 'no-store'}});
      window.open({url!r}, '_blank');
      return null""")
    assert opened_urls.wait(1) == [url]
    assert stays_false(lambda: devserver.find_pages(after=client.main.id, origin=FOREIGN), 1.0)


def test_a_service_page_that_opens_windows_in_a_loop_is_held_back(client, opened_urls):
    client.main.eval(f"""
      let n = 0;
      const again = () => {{ window.open({FOREIGN + '/ajuda?n='!r} + (++n), '_blank'); if (n < 20) setTimeout(again, 50); }};
      again();
      return null""")
    wait_until(lambda: len(opened_urls.urls()) >= 3, 10, message="the first launches")
    assert stays_false(lambda: len(opened_urls.urls()) > 3, 2.0)
    assert opened_urls.urls() == [FOREIGN + f"/ajuda?n={n}" for n in (1, 2, 3)]


def test_a_foreign_frame_opens_nothing_without_a_click_and_one_launch_per_click(client, opened_urls):
    window = wait_window(client, MAIN_TITLE)
    page, frame = open_partners_page(client)
    frame.eval(f"for (let i = 0; i < 5; i++) window.open({BANK + '/?sem-clique='!r} + i, '_blank'); return null")
    assert opened_urls.none_within(1.5)
    click_in_frame(page, frame, window,
                   f"for (let i = 0; i < 5; i++) window.open({BANK + '/?clique='!r} + i, '_blank');")
    assert opened_urls.wait(1) == [BANK + "/?clique=0"]
    assert stays_false(lambda: len(opened_urls.urls()) > 1, 1.0)
