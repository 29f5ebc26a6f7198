"""`avisar` reaches the desktop's notification server with the title and body
cut at 120 and 300 code points, as one notification of the application."""

import pathlib
import subprocess
import time

from support.notifications import displayed_body
from support.waiting import wait_until

ACCENT = "e\u0301"  # "é" written as a letter and a combining accent
EMOJI = "\U0001F600"

CASES = [
    # titulo, corpo, shown title, shown body
    ("Reunião às 15h", "A revisão começa em 10 minutos.", "Reunião às 15h", "A revisão começa em 10 minutos."),
    ("t" * 120, "c" * 300, "t" * 120, "c" * 300),
    ("t" * 119 + "XY", "c" * 299 + "XY", "t" * 119 + "X", "c" * 299 + "X"),
    (EMOJI * 121, EMOJI * 301, EMOJI * 120, EMOJI * 300),
    (ACCENT * 61, ACCENT * 151, ACCENT * 60, ACCENT * 150),
    ("a" * 119 + ACCENT, "b" * 299 + ACCENT, "a" * 119 + "e", "b" * 299 + "e"),
    ("", "", "", ""),
    ("  espaços e\ttab  ", "linha 1\nlinha 2\r\n\n", "  espaços e\ttab  ", "linha 1\nlinha 2\r\n\n"),
    ("x", "\n" * 301, "x", "\n" * 300),
    ("<b>negrito</b> & cia", "<i>a</i> & \"b\" 'c' <", "<b>negrito</b> & cia", "<i>a</i> & \"b\" 'c' <"),
    ("x", "&" * 301, "x", "&" * 300),
]


def test_title_and_body_are_cut_by_code_points_and_arrive_exactly(client, notifications):
    for titulo, corpo, _, _ in CASES:
        assert client.main.invoke("avisar", {"titulo": titulo, "corpo": corpo, "extra": 1}) == ("fulfilled", None)
    received = notifications.wait(len(CASES))
    assert len(received) == len(CASES)
    for entry, (titulo, _, shown_title, shown_body) in zip(received, CASES):
        assert entry["app_name"] == "Tavoru"
        assert entry["summary"] == shown_title, titulo
        assert displayed_body(entry) == shown_body, titulo
        assert entry["actions"] == []
        assert entry["app_icon"] == ""
        assert entry["replaces_id"] == 0


def test_each_call_raises_its_own_notification(client, notifications):
    for _ in range(3):
        assert client.main.invoke("avisar", {"titulo": "Mesmo aviso", "corpo": "igual"}) == ("fulfilled", None)
    received = notifications.wait(3)
    assert [(e["summary"], e["body"]) for e in received] == [("Mesmo aviso", "igual")] * 3
    time.sleep(0.5)
    assert len(notifications.all()) == 3


def test_argument_errors_raise_no_notification(client, notifications):
    page = client.main
    page.invoke("avisar", {})
    page.invoke("avisar", {"titulo": 5, "corpo": "x"})
    page.invoke("avisar", {"titulo": "x"})
    assert notifications.none_within(1.0)


def test_the_standard_notification_interface_says_denied_and_shows_nothing(client, notifications):
    page = client.main
    assert page.eval("return Notification.permission") == "denied"
    assert page.eval("return Notification.requestPermission()") == "denied"
    assert page.eval("""
      return new Promise((resolve) => {
        const shown = new Notification('Oi', {body: 'corpo'});
        shown.onerror = () => resolve('error');
        setTimeout(() => resolve('silent'), 2000);
      });
    """) == "error"
    assert notifications.none_within(0.5)


REPLACEMENT = "\ufffd"


def test_texts_reach_a_plain_text_server_unescaped_and_name_the_desktop_entry(client, notifications,
                                                                               notification_server):
    notification_server.set_capabilities(["body", "actions"])
    corpo = "<i>a</i> & \"b\" 'c' < R&D"
    assert client.main.invoke("avisar", {"titulo": "Título & <cia>", "corpo": corpo}) == ("fulfilled", None)
    [entry] = notifications.wait(1)
    assert entry["summary"] == "Título & <cia>"
    assert entry["body"] == corpo
    assert entry["hints"] == {"desktop-entry": "app.tavoru.windows"}


def test_a_nul_or_half_an_emoji_arrives_as_a_replacement_character_not_a_cut(client, notifications):
    # Built in the page: a page that cuts text by UTF-16 units leaves the
    # high half of a pair alone.
    answers = client.main.eval(r"""
      const half = '\uD83D\uDE00'.slice(0, 1);
      const calls = [
        {titulo: 'antes\u0000depois', corpo: 'a\u0000b\u0000'},
        {titulo: 'Oi ' + half, corpo: half + 'fim'},
        {titulo: '\uDC00', corpo: '\uD83D\uDE00 \uD83D'},
      ];
      const answers = [];
      for (const args of calls) {
        answers.push(await tavoru.invoke('avisar', args).then(() => 'ok', (error) => String(error)));
      }
      return answers;
    """)
    assert answers == ["ok"] * 3
    received = notifications.wait(3)
    assert [(entry["summary"], displayed_body(entry)) for entry in received] == [
        ("antes" + REPLACEMENT + "depois", "a" + REPLACEMENT + "b" + REPLACEMENT),
        ("Oi " + REPLACEMENT, REPLACEMENT + "fim"),
        (REPLACEMENT, "\U0001F600 " + REPLACEMENT),
    ]


SESSION_BUS_CONF = pathlib.Path(__file__).with_name("support") / "session-bus.conf"
NOT_SHOWN = "não foi possível mostrar o aviso: "


def test_with_no_notification_server_the_page_is_told_in_the_buss_words(launch, desktop, tmp_path):
    # A session bus of its own, where no notification server runs.
    socket = tmp_path / "bus"
    bus = subprocess.Popen(["dbus-daemon", f"--config-file={SESSION_BUS_CONF}", f"--address=unix:path={socket}",
                            "--nofork"])
    try:
        wait_until(socket.exists, 10)
        desktop.env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={socket}"
        page = launch().main_page()
        status, text = page.invoke("avisar", {"titulo": "Oi", "corpo": "ninguém mostra"})
        assert status == "rejected", text
        assert text.startswith(NOT_SHOWN) and "org.freedesktop.Notifications" in text, text
        # Whatever succeeds answers as before.
        assert page.invoke("versao_app") == ("fulfilled", "2.0.11")
    finally:
        bus.terminate()
        bus.wait(5)
