"""Request handling for every site of the devserver."""

import http.server
import json
import pathlib
import re
import socket
import ssl
import struct
import time
import urllib.parse

import widget_data

SITE_FILES = pathlib.Path(__file__).resolve().parent / "site"
CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".svg": "image/svg+xml",
}
# The installer download: a few bytes that look like an executable's header.
INSTALLER = b"MZ" + b"\0" * 58 + b"\x40\0\0\0" + b"Tavoru para Windows (instalador de demonstracao)\r\n" * 40

SERVICE_PAGES = {
    "/": "painel.html",
    "/conta": "conta.html",
    "/parceiros": "parceiros.html",
    "/vitrine": "vitrine.html",
    "/mesa/": "mesa.html",
    "/pagamento": "pagamento.html",
}
PAGES = {
    "servico": SERVICE_PAGES,
    "servico-http": SERVICE_PAGES,
    "externo": {"/": "externo.html", "/ajuda": "externo.html", "/quadro": "quadro.html"},
    "entrar": {"/entrar": "entrar.html"},
    # Anyone's pages on a shared hosting site: the service's sign-in hand-back,
    # a stranger's frame and the stranger's look-alike of a sign-in form.
    "publicado": {"/__/auth/retorno": "retorno.html", "/quadro": "vitrine-quadro.html", "/sessao": "sessao.html"},
    "identidade": {"/sso/entrar": "sso.html"},
    "banco": {},
}
# Forms posted to these pages are answered like a GET of the page.
POSTED_PAGES = {
    "servico": {"/pagamento/retorno": "pagamento.html"},
    "banco": {"/3ds": "banco.html"},
}
# The sign-in's hand-back on the hosting site, which sends the window back
# to the service page it came from.
SIGN_IN_RETURN = "https://127.0.0.4:8443/__/auth/retorno"
SIGN_IN_PAGE = "https://127.0.0.3:8443/entrar"
# Files pages offer as downloads: name -> (suggested file name, bytes).
DOWNLOADS = {
    "relatorio.pdf": ("relatorio.pdf", b"%PDF-1.4\n% relatorio de demonstracao\n" + bytes(range(256)) + b"\n%%EOF\n"),
    "oculto": (".profile", b"echo oculto\n"),
    "atalho": ("abrir.desktop", b"[Desktop Entry]\nType=Application\nExec=true\n"),
}
STATIC_NAME = re.compile(r"^[a-z0-9-]+\.(css|js|svg)$")


def make_handler(site, secure, control, control_mode):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        # Headers and body go out in separate writes; without this, Nagle and
        # delayed acknowledgements hold the body back some 40 ms.
        disable_nagle_algorithm = True

        def version_string(self):
            return "TavoruDev/1"

        def log_message(self, *args):
            pass

        def handle(self):
            if control.unreachable(site):
                # Reset at once, as a host whose service is down answers.
                self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                return
            try:
                super().handle()
            except (ssl.SSLError, ConnectionError, TimeoutError):
                # Clients that refuse the certificate or drop a long poll.
                pass

        # ---------------------------------------------------------- plumbing

        def send(self, status, body=b"", content_type="text/plain; charset=utf-8", headers=()):
            self.send_response(status)
            if body or status not in (204, 304):
                self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            for name, value in headers:
                self.send_header(name, value)
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        def send_json(self, value, status=200):
            self.send(status, json.dumps(value, ensure_ascii=False).encode(), "application/json; charset=utf-8")

        def body_json(self):
            length = int(self.headers.get("Content-Length") or 0)
            raw = self.rfile.read(length) if length else b""
            return json.loads(raw or b"null")

        def send_page(self, name, status=200, fields=None):
            html = (SITE_FILES / name).read_text(encoding="utf-8")
            # A posted form's fields, for the page's own script to read.
            html = html.replace("/*campos*/null", json.dumps(fields or {}).replace("<", "\\u003c"))
            if control_mode:
                html = html.replace("</head>", '<script src="/e2e/agent.js"></script>\n</head>', 1)
            self.send(status, html.encode(), CONTENT_TYPES[".html"])

        # ---------------------------------------------------------- routing

        def do_HEAD(self):
            self.do_GET()

        def do_GET(self):
            self.route()

        def do_POST(self):
            self.route()

        def route(self):
            target = urllib.parse.urlsplit(self.path)
            path, query = target.path, urllib.parse.parse_qs(target.query)
            if path.startswith("/e2e/"):
                if control_mode:
                    return self.control(path, query)
                return self.send(404, b"not found\n")
            form = None
            if self.command == "POST":
                length = int(self.headers.get("Content-Length") or 0)
                raw = self.rfile.read(length).decode("utf-8", "replace") if length else ""
                form = {key: values[0] for key, values in urllib.parse.parse_qs(raw).items()}
            control.request({"site": site, "method": self.command, "target": self.path,
                             "host": self.headers.get("Host", ""), "origin": self.headers.get("Origin"),
                             "referer": self.headers.get("Referer"), "form": form})
            if self.command == "POST":
                posted = POSTED_PAGES.get(site, {})
                if path in posted:
                    return self.send_page(posted[path], fields=form)
                return self.send(405, b"method not allowed\n")
            pages = PAGES[site]
            if path in pages:
                return self.send_page(pages[path])
            if path == "/mesa" and "/mesa/" in pages:
                location = "/mesa/" + ("?" + target.query if target.query else "")
                return self.send(301, headers=[("Location", location)])
            if path.startswith("/estatico/"):
                return self.static(path[len("/estatico/"):])
            if pages is SERVICE_PAGES and path == "/baixar/tavoru-windows.exe":
                return self.send(200, INSTALLER, "application/vnd.microsoft.portable-executable",
                                 [("Content-Disposition", 'attachment; filename="tavoru-windows.exe"')])
            if pages is SERVICE_PAGES and path == "/api/mesa":
                code = (query.get("t") or [""])[0]
                data = widget_data.for_code(code, refresh=(query.get("motivo") or [""])[0] == "atualizacao")
                if data is None:
                    return self.send_json({"erro": "código inválido"}, 404)
                return self.send_json(data)
            if path == "/baixar/sem-fim":
                return self.endless_download(slow=(query.get("ritmo") or [""])[0] == "lento")
            if path.startswith("/baixar/") and path[len("/baixar/"):] in DOWNLOADS:
                name, body = DOWNLOADS[path[len("/baixar/"):]]
                return self.send(200, body, "application/octet-stream",
                                 [("Content-Disposition", f'attachment; filename="{name}"')])
            if site in ("externo", "publicado") and path == "/ir":
                # A redirect on a site that is not the service's.
                return self.send(302, headers=[("Location", (query.get("para") or ["/"])[0])])
            if site == "publicado" and path == "/__/auth/iniciar":
                # The service's sign-in starts at its hand-back on the
                # hosting site, which sends the window on to the sign-in host.
                back = urllib.parse.urlencode({"volta": (query.get("volta") or [""])[0]})
                return self.send(302, headers=[("Location", f"{SIGN_IN_PAGE}?{back}")])
            if site == "identidade" and path == "/sso":
                # The company's sign-in moves within its own site first.
                return self.send(302, headers=[("Location", "/sso/entrar?" + target.query)])
            if site == "identidade" and path == "/sso/concluir":
                return self.send(302, headers=[("Location", (query.get("volta") or ["/"])[0])])
            if site == "entrar" and path == "/concluir":
                # The sign-in is done: back through the service's hand-back.
                back = urllib.parse.urlencode({"volta": (query.get("volta") or [""])[0]})
                return self.send(302, headers=[("Location", f"{SIGN_IN_RETURN}?{back}")])
            if path == "/favicon.ico":
                return self.send(204)
            self.send_page("nao-encontrada.html", 404)

        def endless_download(self, slow):
            """An attachment that never ends, as a page that means to fill the
            disk would offer: 1 MiB at a time, at full speed or ten a second."""
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Disposition", 'attachment; filename="sem-fim.bin"')
            self.send_header("Cache-Control", "no-store")
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            if self.command == "HEAD":
                return
            chunk = b"\0" * (1 << 20)
            try:
                while True:
                    self.wfile.write(chunk)
                    if slow:
                        time.sleep(0.1)
            except (ConnectionError, ssl.SSLError, OSError):
                return

        def static(self, name):
            if not STATIC_NAME.match(name) or not (SITE_FILES / name).is_file():
                return self.send(404, b"not found\n")
            self.send(200, (SITE_FILES / name).read_bytes(), CONTENT_TYPES[pathlib.Path(name).suffix])

        # ---------------------------------------------------------- control channel

        def control(self, path, query):
            def number(key):
                try:
                    return int((query.get(key) or ["0"])[0])
                except ValueError:
                    return 0

            if path == "/e2e/agent.js":
                return self.static_file("agent.js")
            if path == "/e2e/hello" and self.command == "POST":
                return self.send_json({"agent": control.hello(self.body_json() or {}, site)})
            if path == "/e2e/next":
                try:
                    order = control.next_order(number("agent"))
                except KeyError:
                    return self.send(410, b"unknown agent\n")
                return self.send_json(order) if order else self.send(204)
            if path == "/e2e/result" and self.command == "POST":
                result = self.body_json() or {}
                control.result(result.pop("id", None), result)
                return self.send(204)
            if path == "/e2e/bye":
                control.bye(number("agent"))
                return self.send(204)
            if path == "/e2e/event" and self.command == "POST":
                control.event(site, self.body_json() or {})
                return self.send(204)
            if path == "/e2e/unreachable" and self.command == "POST":
                request = self.body_json() or {}
                control.set_unreachable(str(request.get("site")), bool(request.get("unreachable")))
                return self.send(204)
            if path == "/e2e/hold-polls" and self.command == "POST":
                control.hold_polls(float((self.body_json() or {}).get("seconds", 0)))
                return self.send(204)
            if path == "/e2e/agents":
                return self.send_json(control.agents())
            if path == "/e2e/order" and self.command == "POST":
                request = self.body_json() or {}
                return self.send_json(control.order(request.get("agent"), request.get("order") or {},
                                                    float(request.get("timeout", 10))))
            if path == "/e2e/requests":
                return self.send_json(control.requests_since(number("since")))
            if path == "/e2e/events":
                return self.send_json(control.events_since(number("since")))
            self.send(404, b"not found\n")

        def static_file(self, name):
            self.send(200, (SITE_FILES / name).read_bytes(), CONTENT_TYPES[pathlib.Path(name).suffix])

    return Handler
