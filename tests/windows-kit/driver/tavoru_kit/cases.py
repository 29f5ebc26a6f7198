"""The cases the kit runs, each a function of a Context that returns what it
saw or raises Failed with what it saw instead. Page-side cases need only the
DevTools protocol; the others also read the system through ctx.host."""

import json
import time

from . import png
from .origins import ALTERNATE, FOREIGN, IDENTIFIER, PUBLISHED, SERVICE, SIGN_IN, VERSION, WIDGET_CODE

CASES = []
ACL = "Command {} not allowed by ACL"
# Screenshots whose pixels are read are taken at this scale: Python reads a
# small PNG at once, a whole screen's slowly.
SMALL = 0.125
MISSING_KEY = "invalid args `{key}` for command `{command}`: command {command} missing required key {key}"


class Failed(Exception):
    pass


def case(name, host=False):
    """Registers a case; `host` when it reads the system besides the pages."""
    def register(function):
        function.case_name, function.needs_host = name, host
        CASES.append(function)
        return function
    return register


def check(condition, saw):
    if not condition:
        raise Failed(saw)


# Every wait's share of its limit: the kit's own checks, which expect some
# cases to fail, wait less for what will not come.
patience = 1.0


def wait_for(probe, timeout, message, interval=0.25):
    timeout *= patience
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except Exception:  # a page that went away or is loading
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failed(f"{message}: não em {timeout:.0f} s")
        time.sleep(interval)


def answers(frame, seconds):
    try:
        return frame.eval("return 1", timeout=seconds) == 1
    except Exception:
        return False


# ------------------------------------------------------------------ pages

def main_page(ctx, path="/", timeout=30):
    """The main window's service page at `path`."""
    def probe():
        for frame in ctx.browser.frames():
            if frame.is_top and frame.url == SERVICE + path and frame.eval("return !window.opener", timeout=3):
                return frame
        return None
    return wait_for(probe, timeout, f"a página {SERVICE + path} na janela principal")


def go(ctx, frame, url, path_after, timeout=20):
    frame.eval(f"setTimeout(() => {{ location.href = {url!r}; }}, 20); return null")
    return wait_for(lambda: next((f for f in ctx.browser.frames()
                                  if f.is_top and f.url.split("#")[0] == path_after and f.session == frame.session
                                  and f.document != frame.document), None),
                    timeout, f"a janela carregar {path_after}")


def window_address(ctx, page):
    """The address of the top document in `page`'s view now (it may have left)."""
    return next((f.url for f in ctx.browser.frames() if f.session == page.session and f.is_top), None)


def child_frame(ctx, parent, prefix, timeout=20):
    return wait_for(lambda: next((f for f in ctx.browser.frames() if f.url.startswith(prefix) and not f.is_top
                                  and f.parent_id is not None), None),
                    timeout, f"um frame de {prefix} em {parent.url}")


def partners_page(ctx):
    return go(ctx, main_page(ctx), SERVICE + "/parceiros", SERVICE + "/parceiros")


def reset(ctx):
    """After a failed case: pages whose renderer is gone loaded again, pop-ups
    closed, the main window back on the service's root."""
    for session, info in ctx.browser.sessions().items():
        if ctx.browser.crashed(info["targetId"]):
            ctx.browser.send("Page.reload", session=session)
    for frame in ctx.browser.frames():
        try:
            if not frame.is_top or "/mesa/" in frame.url or not frame.url.startswith(("https://", "http://")):
                continue
            if frame.eval("return !!window.opener", timeout=3):
                frame.eval("setTimeout(() => window.close(), 20); return null", timeout=3)
            elif frame.url != SERVICE + "/":
                ctx.browser.call("Page.navigate", {"url": SERVICE + "/"}, session=frame.session)
        except Exception:
            continue


@case("comandos")
def commands(ctx):
    page = main_page(ctx)
    table = [
        ("versao_app", None, ["fulfilled", VERSION]),
        ("versao_app", {"qualquer": 1}, ["fulfilled", VERSION]),
        ("atualizar_widgets", None, ["fulfilled", None]),
        ("avisar", {}, ["rejected", MISSING_KEY.format(command="avisar", key="titulo")]),
        ("avisar", {"titulo": "só o título"}, ["rejected", MISSING_KEY.format(command="avisar", key="corpo")]),
        ("abrir_tavoru", {}, ["rejected", MISSING_KEY.format(command="abrir_tavoru", key="caminho")]),
        ("ligar_widget", {}, ["rejected", MISSING_KEY.format(command="ligar_widget", key="t")]),
        ("ligar_widget", {"t": "curto.0123456789abcdefABCDEF0123456789"}, ["rejected", "código inválido"]),
        ("Avisar", {"titulo": "t", "corpo": "c"}, ["rejected", ACL.format("Avisar")]),
        ("nao_existe", {}, ["rejected", ACL.format("nao_existe")]),
    ]
    for command, args, expected in table:
        got = list(page.invoke(command) if args is None else page.invoke(command, args))
        given = "sem argumentos" if args is None else json.dumps(args, ensure_ascii=False)
        check(got == expected, f"{command} {given}: {got}, esperado {expected}")
    error = page.invoke("avisar", {"titulo": 5, "corpo": "x"})
    check(error[0] == "rejected" and error[1].startswith("invalid args `titulo` for command `avisar`: invalid type: ")
          and error[1].endswith(", expected a string"), f"avisar com titulo 5: {list(error)}")
    identity = page.eval("return [await tavoru.app.name(), await tavoru.app.version(), await tavoru.app.identifier()]")
    check(identity == ["Tavoru", VERSION, IDENTIFIER], f"tavoru.app: {identity}")
    return f"{len(table) + 2} respostas exatas; versao_app = {VERSION!r}; tavoru.app = {identity}"


@case("origens e frames")
def origins_and_frames(ctx):
    page = partners_page(ctx)
    partner = child_frame(ctx, page, FOREIGN)
    saw = []
    for name, frame in (("parceiro", partner),):
        for command in ("versao_app", "avisar", "ligar_widget"):
            got = list(frame.invoke(command, {"titulo": "x", "corpo": "y", "t": WIDGET_CODE}))
            check(got == ["rejected", ACL.format(command)], f"frame {name} ({frame.url}) {command}: {got}")
        saw.append(f"{name} recusado")
    # A frame inside the foreign frame, of a pop-up host: refused as well.
    partner.eval(f"const f = document.createElement('iframe'); f.src = {PUBLISHED + '/quadro'!r};"
                 " document.body.append(f); return null")
    nested = child_frame(ctx, partner, PUBLISHED + "/quadro")
    got = list(nested.invoke("versao_app"))
    check(got == ["rejected", ACL.format("versao_app")], f"frame aninhado ({nested.url}): {got}")
    saw.append("aninhado recusado")
    sandboxed = page.eval("""
      const frame = document.createElement('iframe');
      frame.sandbox = 'allow-scripts';
      frame.srcdoc = `<script>
        const tell = (outcome) => parent.postMessage(outcome, '*');
        if (!window.tavoru) tell(['no-bridge', null]);
        else tavoru.invoke('versao_app').then((v) => tell(['fulfilled', v]), (e) => tell(['rejected', String(e)]));
      </script>`;
      const answered = new Promise((done) => addEventListener('message', (event) => done(event.data), {once: true}));
      document.body.append(frame);
      return await answered;""")
    check(sandboxed[0] != "fulfilled", f"frame sandbox: {sandboxed}")
    saw.append(f"sandbox {sandboxed[0]}")
    got = list(page.invoke("versao_app"))
    check(got == ["fulfilled", VERSION], f"a página do serviço ao lado: {got}")
    other = go(ctx, page, ALTERNATE + "/conta", ALTERNATE + "/conta")
    got = list(other.invoke("versao_app"))
    check(got == ["fulfilled", VERSION], f"{ALTERNATE}/conta: {got}")
    go(ctx, other, SERVICE + "/", SERVICE + "/")
    return "; ".join(saw) + f"; serviço e {ALTERNATE} atendidos"


@case("entrada por redirecionamento")
def sign_in_by_redirect(ctx):
    page = main_page(ctx)
    sign_in = go(ctx, page, SIGN_IN + "/entrar?volta=" + SERVICE + "/conta", SIGN_IN + "/entrar?volta=" + SERVICE + "/conta")
    sign_in.eval("setTimeout(() => document.getElementById('entrar').requestSubmit(), 300); return null")
    back = main_page(ctx, "/conta")
    got = list(back.invoke("versao_app"))
    check(got == ["fulfilled", VERSION], f"de volta em /conta: {got}")
    go(ctx, back, SERVICE + "/", SERVICE + "/")
    return f"{SIGN_IN}/entrar → {PUBLISHED}/__/auth/retorno → {SERVICE}/conta, versao_app atendido"


@case("entrada por pop-up")
def sign_in_by_pop_up(ctx):
    page = main_page(ctx)
    page.eval(f"window.open({SIGN_IN + '/entrar?volta=' + SERVICE + '/conta'!r}, '_blank', 'width=460,height=620');"
              " return null", gesture=True)
    popup = wait_for(lambda: next((f for f in ctx.browser.frames() if f.is_top and f.url.startswith(SIGN_IN + "/entrar")),
                                  None), 20, "o pop-up de entrada")
    check(popup.eval("return !!window.opener"), "o pop-up não tem opener")
    got = list(popup.invoke("versao_app"))
    check(got == ["rejected", ACL.format("versao_app")], f"pop-up de entrada: {got}")
    popup.eval("setTimeout(() => document.getElementById('entrar').requestSubmit(), 300); return null")
    back = wait_for(lambda: next((f for f in ctx.browser.frames() if f.is_top and f.url == SERVICE + "/conta"
                                  and f.eval("return !!window.opener", timeout=3)), None), 20,
                    "o pop-up de volta ao serviço")
    got = list(back.invoke("versao_app"))
    check(got == ["rejected", ACL.format("versao_app")], f"pop-up de volta ao serviço: {got}")
    got = list(page.invoke("versao_app"))
    check(got == ["fulfilled", VERSION], f"a janela principal: {got}")
    back.eval("setTimeout(() => window.close(), 20); return null")
    return "pop-up aberto, recusado, concluído em /conta e ainda recusado; a janela principal atendida"


@case("frame estrangeiro não toma a janela")
def foreign_takeover(ctx):
    page = partners_page(ctx)
    partner = child_frame(ctx, page, FOREIGN)
    # Without a click, and (where the engine is the client's) after one: the
    # client hands that address to the browser, and the window stays.
    tries = [False, True] if ctx.clicks_in_foreign_frames else [False]
    for clicked in tries:
        partner.eval(f"setTimeout(() => {{ top.location = {FOREIGN + '/ajuda?via=kit'!r}; }}, 20); return null",
                     gesture=clicked)
        time.sleep(2)
        href = window_address(ctx, page)
        check(href == SERVICE + "/parceiros", f"a janela foi para {href}" + (" depois de um clique" if clicked else ""))
    go(ctx, page, SERVICE + "/", SERVICE + "/")
    return f"top.location do frame recusado {'sem e com clique' if len(tries) == 2 else 'sem clique'}; a janela ficou em {href}"


# ------------------------------------------------------------------ engine and system

@case("downloads", host=True)
def downloads(ctx):
    folder = ctx.host.downloads_folder()
    before = set(ctx.host.list_folder(folder))
    page = partners_page(ctx)
    partner = child_frame(ctx, page, FOREIGN)
    mark = ctx.devserver.request_mark()
    partner.eval(f"for (let i = 0; i < 30; i++) {{ const f = document.createElement('iframe');"
                 f" f.style.display = 'none'; f.src = {SERVICE + '/baixar/relatorio.pdf?n='!r} + i;"
                 f" document.body.append(f); }} return null")
    wait_for(lambda: len([r for r in ctx.devserver.requests_since(mark)
                          if r["target"].startswith("/baixar/relatorio.pdf?n=")]) == 30, 20, "os 30 pedidos")
    time.sleep(2)
    flood = sorted(set(ctx.host.list_folder(folder)) - before)
    check(flood == [], f"a enxurrada do frame estrangeiro deixou {flood}")
    page.eval(f"const a = document.createElement('a'); a.href = {SERVICE + '/baixar/relatorio.pdf?clique'!r};"
              " document.body.append(a); a.click(); return null", gesture=True)
    kept = wait_for(lambda: [name for name in set(ctx.host.list_folder(folder)) - before
                             if name.startswith("relatorio") and name.endswith(".pdf")], 20, "relatorio.pdf salvo")
    go(ctx, page, SERVICE + "/", SERVICE + "/")
    return f"30 downloads do frame estrangeiro recusados; o do serviço salvo como {kept[0]} em {folder}"


@case("página offline e nova tentativa", host=True)
def offline(ctx):
    ctx.client.stop()
    ctx.devserver.set_unreachable("servico", True)
    try:
        ctx.client.start()
        def offline_drawn():
            for frame in ctx.browser.frames():
                # The client's own page, wherever it serves it from (its local
                # content's address, or a document of its own).
                if frame.is_top and not frame.url.startswith(SERVICE):
                    image = png.decode(ctx.browser.screenshot(frame.session, SMALL))
                    if png.pixel(image, 4, 4) == (0x0b, 0x0c, 0x0e):
                        return frame
            return None
        frame = wait_for(offline_drawn, 30, "a página offline do cliente")
        ctx.save("offline.png", ctx.browser.screenshot(frame.session))
    finally:
        ctx.devserver.set_unreachable("servico", False)
    page = main_page(ctx, timeout=60)
    got = list(page.invoke("versao_app"))
    check(got == ["fulfilled", VERSION], f"depois da volta do serviço: {got}")
    return f"página offline ({frame.url[:40]}) com fundo #0b0c0e; de volta em {page.url} sem clique"


@case("processo da página encerrado", host=True)
def page_process_killed(ctx):
    page = main_page(ctx)
    try:
        ctx.browser.call("Page.crash", session=page.session, timeout=3)
    except Exception:
        pass  # the renderer dies before it answers
    # The same view, its page loaded again.
    back = wait_for(lambda: next((f for f in ctx.browser.frames() if f.session == page.session and f.is_top
                                  and f.url == SERVICE + "/" and f.document != page.document and answers(f, 2)),
                                 None), 30, "a página principal de volta depois do fim do seu processo")
    got = list(back.invoke("versao_app"))
    check(got == ["fulfilled", VERSION], f"depois: {got}")
    return "processo encerrado; a página voltou e responde"


@case("página travada", host=True)
def page_hangs(ctx):
    page = partners_page(ctx)
    partner = child_frame(ctx, page, FOREIGN)
    partner.eval("setTimeout(() => { for (;;) {} }, 50); return null")
    time.sleep(0.5)
    check(not answers(page, 3), "a página ainda respondia com o frame girando")
    started = time.monotonic()
    back = wait_for(lambda: next((f for f in ctx.browser.frames() if f.is_top and f.url == SERVICE + "/parceiros"
                                  and f.document != page.document and answers(f, 2)), None), 45,
                    "a página travada de volta")
    waited = time.monotonic() - started
    go(ctx, back, SERVICE + "/", SERVICE + "/")
    return f"a página travou e voltou em {waited:.0f} s"


@case("widget na área de trabalho", host=True)
def widget_on_desktop(ctx):
    page = main_page(ctx)
    got = list(page.invoke("ligar_widget", {"t": WIDGET_CODE}))
    check(got == ["fulfilled", None], f"ligar_widget: {got}")
    widgets = wait_for(lambda: next((f for f in ctx.browser.frames() if f.is_top
                                     and f.url == f"{SERVICE}/mesa/?t={WIDGET_CODE}"), None), 20, "a página dos widgets")
    time.sleep(2)
    window = wait_for(lambda: next((w for w in ctx.host.windows(ctx.client.pid) if w["title"] == "Tavoru · Widgets"
                                    and w["visible"]), None), 10, "a janela dos widgets")
    layer = desktop_layer(window)
    check(layer, f"a janela dos widgets não está na camada da área de trabalho: {window}")
    ctx.host.show_desktop()
    time.sleep(1.5)
    ctx.save("area-de-trabalho.png", ctx.host.screenshot())
    ctx.save("widgets-pagina.png", ctx.browser.screenshot(widgets.session))
    # The pixels are compared on images scaled down by the same factor.
    screen = png.decode(ctx.host.screenshot(SMALL))
    page_image = png.decode(ctx.browser.screenshot(widgets.session, SMALL))
    left, top, right, bottom = (round(v * SMALL) for v in window["rect"])
    check(right > left + 2 and bottom > top + 2, f"retângulo da janela {window['rect']}")
    region = png.mean(screen, left + 1, top + 1, right - 1, bottom - 1, step=1)
    drawn = png.mean(page_image, 1, 1, page_image.width - 1, page_image.height - 1, step=1)
    distance = max(abs(a - b) for a, b in zip(region, drawn))
    check(distance <= 24, f"os pixels da área de trabalho em {window['rect']} (média {region}) não são os da página"
                          f" dos widgets (média {drawn})")
    return f"janela {window['rect']} {layer}; pixels da área de trabalho ≈ página dos widgets (Δ{distance})"


def desktop_layer(window):
    """How the window hangs on the wallpaper layer, or None."""
    for key in ("parent_class", "owner_class"):
        if window.get(key) in ("WorkerW", "Progman", "SHELLDLL_DefView"):
            return f"{'filha' if key == 'parent_class' else 'de posse'} de {window[key]}"
    return None


@case("segunda execução", host=True)
def later_start(ctx):
    main = next((w for w in ctx.host.windows(ctx.client.pid) if w["title"] == "Tavoru"), None)
    check(main is not None, "sem janela principal")
    ctx.host.hide_window(main["handle"])
    started = time.monotonic()
    code = ctx.client.run_again(timeout=15)
    took = time.monotonic() - started
    check(code == 0, f"a segunda execução terminou com {code}")
    shown = wait_for(lambda: next((w for w in ctx.host.windows(ctx.client.pid) if w["title"] == "Tavoru"
                                   and w["visible"]), None), 10, "a janela principal mostrada de novo")
    check(ctx.client.running(), "a primeira instância terminou")
    return f"a segunda execução saiu com 0 em {took:.1f} s; a janela principal {shown['handle']} visível"


@case("arquivos de estado", host=True)
def state_files(ctx):
    page = main_page(ctx)
    page.invoke("ligar_widget", {"t": WIDGET_CODE})
    folder = ctx.host.state_folder()
    widget = wait_for(lambda: ctx.host.read_text(folder, "widget.txt"), 10, "widget.txt")
    autostart = ctx.host.read_text(folder, "autostart.txt")
    check(widget.strip() == WIDGET_CODE, f"widget.txt = {widget!r}")
    check(autostart is not None, "autostart.txt ausente")
    return f"{folder}: widget.txt = {widget.strip()!r}, autostart.txt = {autostart.strip()!r}"


@case("valor Run", host=True)
def run_value(ctx):
    value = ctx.host.reg_query(r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run", "Tavoru")
    expected = f'"{ctx.client.executable}" --minimizado'
    check(value is not None, "HKCU\\...\\Run sem o valor Tavoru")
    check(value.lower() == expected.lower(), f"Run\\Tavoru = {value}, esperado {expected}")
    return f"Run\\Tavoru = {value}"


@case("notificação (toast)", host=True)
def toast(ctx):
    registration = ctx.host.toast_registration(IDENTIFIER)
    page = main_page(ctx)
    title = f"Teste do kit {int(time.time())}"
    got = list(page.invoke("avisar", {"titulo": title, "corpo": "corpo do aviso"}))
    check(got == ["fulfilled", None], f"avisar: {got}")
    shown = wait_for(lambda: [t for t in ctx.host.toast_history(IDENTIFIER) if title in t], 15,
                     "o toast no histórico de notificações")
    ctx.save("toast.png", ctx.host.screenshot())
    return f"registro: {registration}; toast no histórico: {shown[0][:80]}"
