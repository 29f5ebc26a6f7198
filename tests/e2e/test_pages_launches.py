"""External programs and files: one click starts at most one program, mail
links lose their attachments, and downloads land in the user's download
folder under a fresh name, only when the user or the service asked."""

from support.devserver import FOREIGN, SERVICE
from support.hostile import click_in_frame, open_partners_page, use_download_folder
from support.waiting import stays_false, wait_until
from support.windows import MAIN_TITLE, click_in_page, quick_answer, visible_windows, wait_window

REPORT = b"%PDF-1.4\n% relatorio de demonstracao\n" + bytes(range(256)) + b"\n%%EOF\n"


def test_one_click_in_a_foreign_frame_starts_one_program(client, opened_urls):
    window = wait_window(client, MAIN_TITLE)
    page, frame = open_partners_page(client)
    click_in_frame(page, frame, window, f"""
      for (let i = 0; i < 20; i++) window.open({FOREIGN!r} + '/ajuda?n=' + i, '_blank');
      for (let i = 0; i < 3; i++) window.open('mailto:golpe' + i + '@exemplo.com', '_blank');
    """)
    assert opened_urls.wait(1) == [FOREIGN + "/ajuda?n=0"]
    assert stays_false(lambda: len(opened_urls.urls()) > 1, 1.5)
    # The next click is a new gesture.
    click_in_frame(page, frame, window, "window.open('mailto:ajuda@exemplo.com', '_blank');")
    assert opened_urls.wait(2)[1] == "mailto:ajuda@exemplo.com"


def test_mail_links_are_handed_over_without_attachments(client, opened_urls):
    window = wait_window(client, MAIN_TITLE)
    click_in_page(client.main, window,
                  "window.open('mailto:ana@exemplo.com?subject=Oi&attach=/etc/passwd&Attachment=~/.ssh/id_rsa"
                  "&body=ate%20logo', '_blank');")
    assert opened_urls.wait(1) == ["mailto:ana@exemplo.com?subject=Oi&body=ate%20logo"]


def test_service_downloads_get_fresh_names_and_a_notice(client, notifications):
    folder = use_download_folder(client.desktop)
    (folder / "relatorio.pdf").write_bytes(b"o antigo")
    window = wait_window(client, MAIN_TITLE)
    page = client.main
    for count in (1, 2):
        click_in_page(page, window, "const a = document.createElement('a'); a.href = '/baixar/relatorio.pdf';"
                                    " document.body.append(a); a.click();")
        # Each is announced when it starts, and told when it is done.
        notices = notifications.wait(2 * count, timeout=15)
    assert (folder / "relatorio.pdf").read_bytes() == b"o antigo"
    assert (folder / "relatorio (1).pdf").read_bytes() == REPORT
    assert (folder / "relatorio (2).pdf").read_bytes() == REPORT
    assert [n["summary"] for n in notices] == ["Baixando arquivo", "Download concluído"] * 2
    assert str(folder / "relatorio (1).pdf") in notices[1]["body"]
    assert str(folder / "relatorio (2).pdf") in notices[3]["body"]


def test_downloads_never_keep_hidden_or_launcher_names(client, notifications):
    folder = use_download_folder(client.desktop)
    page = client.main
    for count, name in enumerate(("oculto", "atalho"), start=1):
        # Clicked once, after the answer is out: a download stops the page's
        # loads, so an order may need asking again.
        wait_until(lambda: quick_answer(page, f"""
            if (!window.e2eDownloaded_{name}) {{
              window.e2eDownloaded_{name} = true;
              const a = document.createElement('a'); a.href = '/baixar/{name}'; document.body.append(a);
              setTimeout(() => a.click(), 50);
            }}
            return true"""), 10, message="the page to start the download")
        notifications.wait(2 * count, timeout=15)
    assert sorted(p.name for p in folder.iterdir()) == ["abrir.desktop.txt", "profile"]


def test_a_foreign_frame_cannot_download_by_itself(client, devserver, notifications):
    folder = use_download_folder(client.desktop)
    page, frame = open_partners_page(client)
    mark = devserver.request_mark()
    frame.eval("const a = document.createElement('a'); a.href = '/baixar/relatorio.pdf'; a.download = 'x.pdf';"
               " document.body.append(a); a.click(); return null")
    frame.eval("setTimeout(() => { location.href = '/baixar/relatorio.pdf?quadro'; }, 10);"
               " setTimeout(() => { top.location = '/baixar/relatorio.pdf?topo'; }, 400); return null")
    # Each was asked of the partner's site, so the engine really tried.
    for target in ("/baixar/relatorio.pdf", "/baixar/relatorio.pdf?quadro", "/baixar/relatorio.pdf?topo"):
        devserver.wait_request(mark, site="externo", target=target)
    assert stays_false(lambda: list(folder.iterdir()), 2.0)
    assert list(client.desktop.home.rglob("relatorio*")) == []
    assert notifications.none_within(0.5)
    # The same download asked for by the service's page, again without a click, is saved.
    wait_until(lambda: quick_answer(page, """
        if (!window.e2eDownloaded) {
          window.e2eDownloaded = true;
          const a = document.createElement('a'); a.href = '/baixar/relatorio.pdf'; document.body.append(a);
          setTimeout(() => a.click(), 50);
        }
        return true"""), 10, message="the service page to start the download")
    assert [n["summary"] for n in notifications.wait(2, timeout=15)] == ["Baixando arquivo", "Download concluído"]
    assert (folder / "relatorio.pdf").read_bytes() == REPORT


def test_a_file_input_opens_the_file_chooser(client):
    window = wait_window(client, MAIN_TITLE)
    shown_before = set(visible_windows(client))
    click_in_page(client.main, window, "const input = document.createElement('input'); input.type = 'file';"
                                       " document.body.append(input); input.click();")
    assert wait_until(lambda: set(visible_windows(client)) - shown_before, 10, message="the file chooser")
