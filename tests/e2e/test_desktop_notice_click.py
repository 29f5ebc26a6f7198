"""A click on a notice (the notification server's "default" action, which
draws no button) shows the main window, as the tray icon's click does."""

from support import x11
from support.notifications import ACTION_CAPABILITIES
from support.waiting import wait_until
from support.windows import MAIN_TITLE, is_shown, windows_titled


def main_window_active(client):
    shown = [w for w in windows_titled(client, MAIN_TITLE) if is_shown(w)]
    return shown[0] if shown and x11.active_window() == shown[0] else None


def raise_notice(client, notifications):
    widgets_page = client.main  # the hidden main window's page runs all the same
    assert widgets_page.invoke("avisar", {"titulo": "Nova mensagem", "corpo": "Abra para ler"}) == ("fulfilled", None)
    return notifications.wait(1)[-1]


def test_a_click_on_a_notice_shows_the_hidden_main_window(launch, notification_server, notifications):
    notification_server.set_capabilities(ACTION_CAPABILITIES)
    client = launch("--minimizado")
    entry = raise_notice(client, notifications)
    # The click on the body only: no button's label.
    assert entry["actions"] == ["default", ""]
    assert not [w for w in windows_titled(client, MAIN_TITLE) if is_shown(w)]

    notification_server.click(entry["id"])
    wait_until(lambda: main_window_active(client), 10, message="the main window shown and focused")


def test_after_the_window_was_closed_a_click_brings_it_back(launch, notification_server, notifications):
    notification_server.set_capabilities(ACTION_CAPABILITIES)
    client = launch()
    client.main_page()
    window = wait_until(lambda: main_window_active(client), 15, message="the main window")
    x11.request_close(window)
    wait_until(lambda: not is_shown(window), 10, message="the main window closed (minimised: this desktop has no tray)")

    entry = raise_notice(client, notifications)
    notification_server.click(entry["id"], token="startup-token_TIME0")
    assert wait_until(lambda: main_window_active(client), 10, message="the main window back") == window


def test_a_server_without_actions_gets_a_plain_notice(client, notification_server, notifications):
    entry = raise_notice(client, notifications)
    assert entry["actions"] == []
