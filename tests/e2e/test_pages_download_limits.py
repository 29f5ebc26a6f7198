"""Downloads under way: each is announced when it starts, with a button to
cancel it where the notification server offers buttons. A file that the
service's own page did not start is cut off past a size limit and stops when
the window leaves its page; nothing of it stays behind."""

from support.devserver import FOREIGN, SERVICE
from support.hostile import click_in_frame, open_partners_page, use_download_folder
from support.notifications import ACTION_CAPABILITIES, choose_action, displayed_body
from support.waiting import stays_false, wait_until
from support.windows import MAIN_TITLE, wait_window

ENDLESS = FOREIGN + "/baixar/sem-fim"
# The notifier's key for the one button it adds.
BUTTON = "tavoru-botao"


def start_foreign_download(client, notifications, address):
    """A click in the partner's frame that starts the download of `address`;
    the download folder, the partner's frame and the notice of the start."""
    folder = use_download_folder(client.desktop)
    window = wait_window(client, MAIN_TITLE)
    page, frame = open_partners_page(client)
    click_in_frame(page, frame, window, f"location.href = {address!r};")
    started = notifications.wait(1, timeout=15)[0]
    assert started["summary"] == "Baixando arquivo"
    assert f"Salvando sem-fim.bin em {folder}" == displayed_body(started)
    return folder, page, frame, started


def nothing_left(client, folder):
    return list(folder.iterdir()) == [] and list(client.desktop.home.rglob("*.wkdownload")) == []


def test_a_strangers_endless_download_is_cut_off_at_the_limit_and_not_started_again(client, notifications):
    folder, _page, frame, started = start_foreign_download(client, notifications, ENDLESS)
    # This server offers no buttons: none is asked for.
    assert started["actions"] == []
    # The frame asks again and again, with no click of the user's.
    frame.eval(f"""
      setInterval(() => {{
        const f = document.createElement('iframe');
        f.style.display = 'none';
        f.src = {ENDLESS!r};
        document.body.append(f);
      }}, 300);
      return null""")
    notices = notifications.wait(2, timeout=60)
    assert notices[1]["summary"] == "Download cancelado"
    assert displayed_body(notices[1]) == ("O download de sem-fim.bin passou de 100 MB, o limite para arquivos que não "
                                          "vêm do próprio Tavoru, e foi cancelado.")
    wait_until(lambda: nothing_left(client, folder), 10, message="the cut-off download's files to go")
    # No second download started.
    assert stays_false(lambda: len(notifications.all()) > 2 or not nothing_left(client, folder), 3)


def test_the_notice_of_a_download_cancels_it(client, notifications):
    notifications.server.set_capabilities(ACTION_CAPABILITIES)
    folder, _page, _frame, started = start_foreign_download(client, notifications, ENDLESS + "?ritmo=lento")
    # A click on the notice itself keeps its own meaning; the button is beside it.
    assert started["actions"] == ["default", "", BUTTON, "Cancelar"]
    choose_action(started, BUTTON)
    notices = notifications.wait(2, timeout=15)
    assert notices[1]["summary"] == "Download cancelado"
    assert displayed_body(notices[1]) == "O download de sem-fim.bin foi cancelado."
    wait_until(lambda: nothing_left(client, folder), 10, message="the cancelled download's files to go")
    # Well short of the limit: the button, not the limit, ended it.
    assert len(notifications.all()) == 2


def test_a_strangers_download_stops_when_the_window_leaves_its_page(client, notifications):
    folder, page, _frame, _started = start_foreign_download(client, notifications, ENDLESS + "?ritmo=lento")
    page.navigate(SERVICE + "/conta")
    notices = notifications.wait(2, timeout=15)
    assert notices[1]["summary"] == "Download cancelado"
    assert displayed_body(notices[1]) == "O download de sem-fim.bin parou porque a janela saiu da página que o iniciou."
    wait_until(lambda: nothing_left(client, folder), 10, message="the stopped download's files to go")
