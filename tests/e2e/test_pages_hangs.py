"""A page that stops answering (a script in a foreign frame that never yields)
holds up neither the widgets nor, for long, the main window: the widget window
keeps drawing, and the main page is ended and comes back as after a crash,
under the same limit on reloads a minute."""

import contextlib
import os
import signal
import subprocess
import time

from support.devserver import SERVICE
from support.hostile import answers_within, open_partners_page, partner_frame, web_processes
from support.waiting import stays_false, wait_until
from support.widget_clock import REDRAW_EVERY_SECOND
from support.windows import WIDGETS_TITLE, wait_window

CODE = "demo01.0123456789abcdefABCDEF0123456789"
# Run a moment after the order's answer went out, so that the order returns.
SPIN = "setTimeout(() => { for (;;) {} }, 50); return null"
# The silence after which a page is taken for hung, the watch's period and a
# reload's load, with room for a loaded machine.
COMES_BACK_WITHIN = 30
# A page whose process uses no CPU is probed once it has not answered for a
# minute; then the same silence and reload.
STOPPED_COMES_BACK_WITHIN = 60 + COMES_BACK_WITHIN
SETTLE_AFTER_START = 15
# Spins 9 s and yields 150 ms, again and again: no probe goes unanswered for
# the silence limit, but most of them are answered late.
SPIN_AND_YIELD = """
  setTimeout(function spell() {
    const end = Date.now() + 9000;
    while (Date.now() < end) {}
    setTimeout(spell, 150);
  }, 50);
  return null
"""
# Half a minute of mostly late answers, a probe's look and a reload.
SPIN_AND_YIELD_COMES_BACK_WITHIN = 30 + COMES_BACK_WITHIN


def spin(frame):
    frame.eval(SPIN)
    time.sleep(0.5)


def widgets_on(client):
    after = client.devserver.last_agent_id()
    assert client.main.invoke("ligar_widget", {"t": CODE}) == ("fulfilled", None)
    return client.wait_page(after=after, path="/mesa/")


def window_image(window):
    return subprocess.run(["import", "-window", str(window), "png:-"], check=True, capture_output=True,
                          timeout=30).stdout


def spin_and_wait_for_the_page_back(client, page):
    """Spins the partner frame of `page` (the service's /parceiros page); the page that came back."""
    frame = partner_frame(client, page)
    after = client.devserver.last_agent_id()
    spin(frame)
    assert not answers_within(page, 3), "the spinning frame did not hold up its page"
    return client.wait_page(after=after, top=True, opener=False, path="/parceiros", timeout=COMES_BACK_WITHIN)


def test_a_spinning_frame_leaves_the_widgets_drawing_and_the_main_page_comes_back(client, devserver):
    widgets = widgets_on(client)
    window = wait_window(client, WIDGETS_TITLE)
    page, frame = open_partners_page(client)
    after = devserver.last_agent_id()
    spin(frame)
    assert not answers_within(page, 3), "the spinning frame did not hold up its page"

    # The widget page still runs its scripts, fetches and draws what it got,
    # in a window that is drawn anew.
    before = window_image(window)
    events = devserver.event_mark()
    assert widgets.invoke("atualizar_widgets", {}) == ("fulfilled", None)
    assert devserver.wait_event(events, kind="tudoTavoru", timeout=5)["t"] == CODE
    wait_until(lambda: window_image(window) != before, 5, interval=0.3, message="the widget window to draw anew")

    back = client.wait_page(after=after, top=True, opener=False, path="/parceiros", timeout=COMES_BACK_WITHIN)
    assert back.invoke("versao_app") == ("fulfilled", "2.0.11")
    assert answers_within(widgets, 3)


def test_a_widget_page_that_spins_after_drawing_every_second_is_ended_and_comes_back(client):
    # A widget page that draws anew every second sends a fresh picture each
    # time, which shows its thread running; once it spins, the pictures stop
    # and the silence is judged as for any page.
    widgets = widgets_on(client)
    wait_window(client, WIDGETS_TITLE)
    widgets.eval(REDRAW_EVERY_SECOND)
    time.sleep(3)
    after = client.devserver.last_agent_id()
    spin(widgets)
    assert not answers_within(widgets, 3), "the spinning widget page still answered"
    back = client.wait_page(after=after, path="/mesa/", timeout=COMES_BACK_WITHIN)
    assert answers_within(back, 3)


def test_a_frame_that_spins_and_yields_a_moment_now_and_then_is_ended_and_its_page_comes_back(client):
    page, frame = open_partners_page(client)
    after = client.devserver.last_agent_id()
    frame.eval(SPIN_AND_YIELD)
    time.sleep(0.5)
    assert not answers_within(page, 3), "the spinning frame did not hold up its page"
    back = client.wait_page(after=after, top=True, opener=False, path="/parceiros",
                            timeout=SPIN_AND_YIELD_COMES_BACK_WITHIN)
    assert back.invoke("versao_app") == ("fulfilled", "2.0.11")
    assert answers_within(back, 3)


def test_a_page_process_that_stops_without_using_the_cpu_is_ended_and_comes_back(client):
    # Stopped, the process neither answers nor uses the CPU, as one waiting
    # on something that never comes.
    client.main_page()
    # Past the start, while which the page processes are busy anyway.
    time.sleep(SETTLE_AFTER_START)
    (pid,) = wait_until(lambda: web_processes(client), 10, message="the main page's process")
    after = client.devserver.last_agent_id()
    os.kill(pid, signal.SIGSTOP)
    try:
        back = client.wait_page(after=after, path="/", top=True, opener=False, timeout=STOPPED_COMES_BACK_WITHIN)
    finally:
        with contextlib.suppress(ProcessLookupError):
            os.kill(pid, signal.SIGCONT)
    assert pid not in web_processes(client)
    assert answers_within(back, 3)


def test_a_page_that_keeps_spinning_is_given_up_after_three_reloads(client, notifications):
    page, _frame = open_partners_page(client)
    for _ in range(3):
        page = spin_and_wait_for_the_page_back(client, page)
        assert page.href == SERVICE + "/parceiros"

    after = client.devserver.last_agent_id()
    spin(partner_frame(client, page))
    (notice,) = notifications.wait(timeout=COMES_BACK_WITHIN)
    assert notice["summary"] == "O Tavoru parou de exibir a página"
    # Given up: ended, and not loaded again.
    assert stays_false(lambda: client.devserver.find_pages(after=after, top=True, opener=False), 5)
    assert client.running()


def test_a_page_busy_for_a_few_seconds_is_left_alone(client):
    page, frame = open_partners_page(client)
    after = client.devserver.last_agent_id()
    frame.eval("setTimeout(() => { const end = Date.now() + 5000; while (Date.now() < end) {} }, 50); return null")
    time.sleep(0.5)
    assert not answers_within(page, 2)
    assert stays_false(lambda: client.devserver.find_pages(after=after, top=True, opener=False), 10)
    assert answers_within(page, 3)
