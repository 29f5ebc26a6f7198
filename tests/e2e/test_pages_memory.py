"""A page that grows without bound is stopped by the engine's memory limit and
comes back as after a crash, while the widgets, in a process of their own,
go on."""

from support.devserver import SERVICE
from support.hostile import answers_within, open_partners_page, web_processes

CODE = "demo01.0123456789abcdefABCDEF0123456789"
# The lowest limit the client takes: a page process is ended at one and a half
# times it, which the frame below passes within a second. It stops at 1 GiB
# all the same, so that a client without a limit fails the test and leaves the
# machine standing.
LIMIT_MIB = "128"
GROW = """
  const kept = [];
  const growing = setInterval(() => {
    kept.push(new Uint8Array(16 << 20).fill(1));
    if (kept.length === 64) clearInterval(growing);
  }, 50);
  return null
"""


def test_a_frame_that_grows_without_bound_is_stopped_and_its_page_comes_back(desktop, launch):
    desktop.env["TAVORU_PAGE_MEMORY_LIMIT_MIB"] = LIMIT_MIB
    client = launch()
    after = client.devserver.last_agent_id()
    assert client.main_page().invoke("ligar_widget", {"t": CODE}) == ("fulfilled", None)
    widgets = client.wait_page(after=after, path="/mesa/")
    page, frame = open_partners_page(client)
    processes_before = set(web_processes(client))

    after = client.devserver.last_agent_id()
    frame.eval(GROW)
    back = client.wait_page(after=after, top=True, opener=False, path="/parceiros", timeout=30)
    assert back.href == SERVICE + "/parceiros"
    assert back.invoke("versao_app") == ("fulfilled", "2.0.11")
    assert answers_within(widgets, 3)
    # The grown process was ended, not merely relieved of its caches.
    assert processes_before - set(web_processes(client))
