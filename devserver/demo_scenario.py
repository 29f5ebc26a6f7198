#!/usr/bin/env python3
"""The demo without a display: runs the client against the devserver on the
current (virtual) X display and session bus, goes through a short scenario
and leaves screenshots.

  demo_scenario.py CLIENT_BINARY CERT_DIR OUTPUT_DIR
"""

import pathlib
import shutil
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from support import x11  # noqa: E402
from support.client import Client, DesktopEnv  # noqa: E402
from support.devserver import DevServer  # noqa: E402
from support.notifications import NotificationServer  # noqa: E402
from support.windows import MAIN_TITLE, WIDGETS_TITLE, wait_window  # noqa: E402

CLICK = "document.getElementById(%r).click(); return null"


def main(binary, cert_dir, output):
    output = pathlib.Path(output)
    shutil.rmtree(output, ignore_errors=True)
    output.mkdir(parents=True)
    profile = output / "perfil"
    devserver = DevServer(cert_dir, output / "devserver.log")
    devserver.start()
    notifications = NotificationServer(sys.executable, output / "avisos.jsonl")
    client = Client(binary, DesktopEnv(profile), devserver, output / "cliente.log")
    shots = []

    def shot(name):
        time.sleep(1.2)  # let the page finish painting
        path = output / name
        x11.screenshot(path)
        shots.append(path)

    try:
        client.start()
        main_page = client.main_page(timeout=60)
        wait_window(client, MAIN_TITLE)
        shot("01-painel.png")

        after = devserver.last_agent_id()
        main_page.eval(CLICK % "ligar-widget")
        client.wait_page(after=after, path="/mesa/")
        wait_window(client, WIDGETS_TITLE)
        shot("02-widgets.png")

        seen = notifications.view()
        main_page.eval("document.getElementById('titulo').value = 'Reunião às 15h';"
                       "document.getElementById('corpo').value = 'A revisão do orçamento começa em 10 minutos.';"
                       + CLICK % "avisar")
        received = seen.wait(1, timeout=15)[0]
        print(f"aviso recebido pelo servidor de notificações: {received['summary']!r} / {received['body']!r}")
        main_page.eval(CLICK % "versao-app")
        main_page.eval(CLICK % "atualizar-widgets")
        shot("03-aviso-e-respostas.png")
    finally:
        client.stop()
        notifications.stop()
        devserver.stop()
    for path in shots:
        print(path)


if __name__ == "__main__":
    main(*sys.argv[1:4])
