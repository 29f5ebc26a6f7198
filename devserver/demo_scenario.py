#!/usr/bin/env python3
"""The demo without a display: runs the client against the devserver on the
current (virtual) X display and session bus, goes through a short scenario
and leaves screenshots.

  demo_scenario.py CLIENT_BINARY CERT_DIR OUTPUT_DIR
"""

import pathlib
import shutil
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from support import x11  # noqa: E402
from support.client import Client, DesktopEnv  # noqa: E402
from support.devserver import DevServer  # noqa: E402
from support.notifications import NotificationServer  # noqa: E402
from support.windows import MAIN_TITLE, WIDGETS_TITLE, wait_hidden, wait_window  # noqa: E402

CLICK = "document.getElementById(%r).click(); return null"
# Wallpaper kept around the widget window in its own screenshot.
MARGIN = 24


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

    def shot(name, window=None):
        time.sleep(1.2)  # let the page finish painting
        path = output / name
        x11.screenshot(path)
        if window is not None:
            # Only the window, with the wallpaper it is drawn on around it.
            info = x11.window_info(window)
            area = f"{info['width'] + 2 * MARGIN}x{info['height'] + 2 * MARGIN}"
            corner = f"+{max(info['x'] - MARGIN, 0)}+{max(info['y'] - MARGIN, 0)}"
            subprocess.run(["convert", str(path), "-crop", area + corner, "+repage", str(path)], check=True,
                           timeout=30)
        shots.append(path)

    try:
        client.start()
        main_page = client.main_page(timeout=60)
        main_window = wait_window(client, MAIN_TITLE)
        shot("01-painel.png")

        after = devserver.last_agent_id()
        main_page.eval(CLICK % "ligar-widget")
        client.wait_page(after=after, path="/mesa/")
        widgets = wait_window(client, WIDGETS_TITLE)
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

        # Closed, the main window goes out of the way (minimised: the virtual
        # display has no tray to hide it to) and the widgets stay.
        x11.request_close(main_window)
        wait_hidden(main_window)
        shot("04-widgets-no-papel-de-parede.png", widgets)
    finally:
        client.stop()
        notifications.stop()
        devserver.stop()
    for path in shots:
        print(path)


if __name__ == "__main__":
    main(*sys.argv[1:4])
