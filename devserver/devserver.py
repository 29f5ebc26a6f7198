#!/usr/bin/env python3
"""A demo Tavoru service on loopback, for the demo and the end-to-end tests.

  devserver.py setup --dir DIR              make DIR/cert.pem and DIR/key.pem
  devserver.py serve --dir DIR [--control]  serve every site until stopped

Sites (each listener serves one):
  https://127.0.0.1:8443, https://127.0.0.2:8443  the service (also as https://localhost:8443)
  http://127.0.0.1:8080                           the same service over plain HTTP
  http://127.0.0.3:8080, https://127.0.0.3:8443   the sign-in host (/entrar)
  https://127.0.0.4:8443                          a hosting site where anyone publishes pages, a pop-up
                                                  host too: the service's sign-in hand-back, and strangers'
  https://127.0.0.1:9443                          a partner's site, a foreign origin
  https://127.0.0.5:9443                          the same, behind a certificate not made out to it
  https://127.0.0.1:9444                          a company's identity provider (sign-in by redirect)
  https://127.0.0.1:9445                          a card issuer's bank (a payment's 3-D Secure step)
"""

import argparse
import http.server
import pathlib
import signal
import ssl
import sys
import threading

from certificate import ensure_certificate
from control import Control
from handler import make_handler

LISTENERS = [
    ("servico", "127.0.0.1", 8443, True),
    ("servico", "127.0.0.2", 8443, True),
    ("externo", "127.0.0.1", 9443, True),
    ("servico-http", "127.0.0.1", 8080, False),
    ("entrar", "127.0.0.3", 8080, False),
    ("entrar", "127.0.0.3", 8443, True),
    ("publicado", "127.0.0.4", 8443, True),
    ("externo", "127.0.0.5", 9443, True),
    ("identidade", "127.0.0.1", 9444, True),
    ("banco", "127.0.0.1", 9445, True),
]


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64


def serve(folder, control_mode, ready_file):
    cert, key = ensure_certificate(folder)
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(cert, key)
    control = Control()
    servers = []
    for site, host, port, secure in LISTENERS:
        server = Server((host, port), make_handler(site, secure, control, control_mode))
        if secure:
            # The handshake then happens in the request's own thread, so one
            # silent client cannot hold up accept().
            server.socket = tls.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
        servers.append(server)
    for server in servers:
        threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()
    print("devserver: https://127.0.0.1:8443 https://127.0.0.2:8443 https://127.0.0.1:9443 "
          "http://127.0.0.1:8080 http://127.0.0.3:8080 https://127.0.0.3:8443 https://127.0.0.4:8443 "
          "https://127.0.0.5:9443 https://127.0.0.1:9444 https://127.0.0.1:9445" + (" (control mode)" if control_mode else ""),
          flush=True)
    if ready_file:
        pathlib.Path(ready_file).write_text("ready\n")
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    stop.wait()
    for server in servers:
        server.shutdown()
        server.server_close()


def main(argv):
    parser = argparse.ArgumentParser(description="Demo Tavoru service on loopback")
    parser.add_argument("action", choices=["setup", "serve"])
    parser.add_argument("--dir", default="BUILD-dev/devserver", help="folder of the certificate")
    parser.add_argument("--control", action="store_true", help="let pages take orders from /e2e/")
    parser.add_argument("--ready-file", help="written once every listener is bound")
    options = parser.parse_args(argv)
    if options.action == "setup":
        cert, _ = ensure_certificate(options.dir)
        print(cert)
        return 0
    serve(options.dir, options.control, options.ready_file)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
