"""Dialogs cannot freeze the client: a foreign frame's dialogs are answered at
once, a hidden window shows none, and a leave prompt never holds up the
program's own navigations. The engine's web process coming back after a crash
belongs here too: the pages return by themselves."""

from support.devserver import SERVICE
from support.hostile import answers_within, kill_web_processes, open_partners_page
from support.windows import MAIN_TITLE, click_in_page, visible_windows, wait_window

CODE = "demo01.0123456789abcdefABCDEF0123456789"


def widgets_on(client):
    after = client.devserver.last_agent_id()
    assert client.main.invoke("ligar_widget", {"t": CODE}) == ("fulfilled", None)
    return client.wait_page(after=after, path="/mesa/")


def test_a_foreign_frame_dialog_does_not_freeze_the_widgets(client):
    widgets = widgets_on(client)
    page, frame = open_partners_page(client)
    # Each answer arrives at once, as dismissed.
    assert frame.eval("return [alert('de fora'), confirm('de fora?'), prompt('de fora', 'x')]") == [None, False, None]
    frame.eval("setTimeout(() => { alert('de novo'); print(); }, 0); return null")
    assert answers_within(widgets, 3)
    assert answers_within(page, 3)


# What a foreign frame can try to pass its dialog off as the service's: read
# whatever the dialog functions hand on (by catching the calls they make),
# read their source, then ask through a fresh child frame's own functions
# with a message that names the service.
FORGERY = """
  let seen = '';
  const keep = (args) => { seen += Array.from(args, (a) => String(a)).join('|') + '|'; };
  const realCall = Function.prototype.call, realApply = Function.prototype.apply, realReflect = Reflect.apply;
  Function.prototype.call = function (...args) { keep(args); return realApply.call(this, args[0], args.slice(1)); };
  Function.prototype.apply = function (self, args) { keep(args || []); return realReflect(this, self, args || []); };
  Reflect.apply = (f, self, args) => { keep(args); return realReflect(f, self, args); };
  const realConcat = String.prototype.concat;
  String.prototype.concat = function (...args) { keep([this, ...args]); return realConcat.apply(this, args); };
  try { alert('sonda'); confirm('sonda?'); } finally {
    Function.prototype.call = realCall; Function.prototype.apply = realApply; Reflect.apply = realReflect;
    String.prototype.concat = realConcat;
  }
  seen += String(alert) + String(confirm) + String(prompt) + String(print);
  const tokens = seen.match(/[0-9a-f-]{16,}/g) || [''];
  const child = document.createElement('iframe');
  document.body.append(child);
  const started = Date.now();
  for (const token of tokens) {
    for (const kind of ['a', 'c']) {
      const forged = '\x1F' + token + '\x1F' + kind + '\x1F' + %r + '\x1F' + 'forjado';
      child.contentWindow.alert(forged);
      child.contentWindow.confirm(forged);
      alert(forged);
    }
  }
  return Date.now() - started;
"""


def test_a_foreign_frame_cannot_pass_its_dialog_off_as_the_services(client):
    widgets = widgets_on(client)
    window = wait_window(client, MAIN_TITLE)
    page, frame = open_partners_page(client)
    shown_before = set(visible_windows(client))
    # A dialog it managed to show would hold the frame (and every page) until answered.
    assert frame.eval(FORGERY % SERVICE, timeout=8) < 2000
    assert set(visible_windows(client)) == shown_before
    assert answers_within(widgets, 3)
    assert answers_within(page, 3)
    assert window in shown_before


def test_a_hidden_main_window_shows_no_dialog(launch):
    client = launch("--minimizado")
    page = client.main_page()
    widgets = widgets_on(client)
    page.eval("setTimeout(() => alert('escondido'), 0); return null")
    assert answers_within(widgets, 3)
    assert page.eval("return confirm('escondido?')") is False
    partners, frame = open_partners_page(client)
    frame.eval("setTimeout(() => alert('de fora'), 0); return null")
    assert answers_within(widgets, 3)
    assert answers_within(partners, 3)


def test_a_leave_prompt_does_not_hold_up_abrir_tavoru(client):
    window = wait_window(client, MAIN_TITLE)
    page = client.main
    click_in_page(page, window, """
      window.addEventListener('beforeunload', (event) => { event.preventDefault(); event.returnValue = 'fica'; });
      document.title = 'com aviso';
    """)
    after = client.devserver.last_agent_id()
    page.invoke("abrir_tavoru", {"caminho": "/conta"}, may_leave=True)
    opened = client.wait_page(after=after, top=True, path="/conta", timeout=8)
    assert opened.href == SERVICE + "/conta"


def test_both_pages_come_back_after_the_web_process_dies(client):
    widgets_on(client)
    after = client.devserver.last_agent_id()
    kill_web_processes(client)
    main = client.wait_page(after=after, top=True, opener=False, path="/", timeout=20)
    widgets = client.wait_page(after=after, path="/mesa/", timeout=20)
    assert main.invoke("versao_app") == ("fulfilled", "2.0.11")
    assert answers_within(widgets, 3)
