"""The main window moves through its history only when the service's own
document asks: a frame of another site cannot send it back or forward, with
a click or without. A page that a frame's blank document replaced comes back
as the user left it."""

import urllib.parse

from support.devserver import FOREIGN, SERVICE
from support.hostile import click_in_frame, partner_frame
from support.waiting import stays_false, wait_until
from support.windows import MAIN_TITLE, wait_window


def walk_to_partners(client):
    """The service's root, its account page and its partners' page, in the
    window's history in that order: the partners' page and its frame."""
    devserver = client.devserver
    after = devserver.last_agent_id()
    client.main.navigate(SERVICE + "/conta")
    account = client.wait_page(after=after, top=True, path="/conta")
    account.navigate(SERVICE + "/parceiros")
    page = client.wait_page(after=account.id, top=True, path="/parceiros")
    return page, partner_frame(client, page)


def stays_on(client, page, seconds=1.5):
    def replaced():
        return client.devserver.find_pages(after=page.id, top=True, opener=False, alive=False)
    return stays_false(replaced, seconds) and page.alive()


def test_a_foreign_frame_cannot_move_the_window_through_its_history(client):
    window = wait_window(client, MAIN_TITLE)
    page, frame = walk_to_partners(client)
    frame.eval("setTimeout(() => history.back(), 20); return null")
    assert stays_on(client, page)
    frame.eval("setTimeout(() => history.go(-2), 20); return null")
    assert stays_on(client, page)
    click_in_frame(page, frame, window, "setTimeout(() => history.back(), 20);")
    assert stays_on(client, page)
    assert page.eval("return location.pathname") == "/parceiros"
    # The window's history is as it was: the service's own step back still
    # finds the account page.
    page.eval("setTimeout(() => history.back(), 20); return null")
    client.wait_page(after=page.id, top=True, path="/conta")


def test_the_service_moves_its_window_back_and_forward(client):
    page, _ = walk_to_partners(client)
    page.eval("setTimeout(() => history.back(), 20); return null")
    account = client.wait_page(after=page.id, top=True, path="/conta")
    account.eval("setTimeout(() => history.go(1), 20); return null")
    again = client.wait_page(after=account.id, top=True, path="/parceiros")
    again.eval("setTimeout(() => history.go(-2), 20); return null")
    client.wait_page(after=again.id, top=True, path="/")


def test_a_page_put_back_after_a_frames_blank_page_keeps_what_the_user_typed(client):
    window = wait_window(client, MAIN_TITLE)
    page = client.main
    # The service's page moved to another of its views by itself, the user
    # typed, and a partner's frame came in.
    page.eval(f"""
      history.pushState({{}}, '', '/?aba=avisos');
      document.getElementById('titulo').value = 'Reunião adiada para as 16h';
      const f = document.createElement('iframe');
      f.src = {FOREIGN + '/quadro'!r};
      document.body.prepend(f);
      return null""")
    frame = client.wait_page(after=page.id, origin=FOREIGN, top=False, path="/quadro")
    click_in_frame(page, frame, window, "setTimeout(() => { top.location = 'about:blank'; }, 300);")

    def put_back():
        pages = client.devserver.find_pages(after=frame.id, top=True, opener=False)
        return pages and pages[-1]
    back = wait_until(put_back, 10, message="the page to come back")
    assert back.eval("return location.href") == SERVICE + "/?aba=avisos"
    assert back.eval("return document.getElementById('titulo').value") == "Reunião adiada para as 16h"
    assert stays_false(lambda: client.devserver.find_pages(after=back.id, top=True, opener=False), 1.0)
