"""Runs the kit's cases against the test build of the Windows client.

  py -3 driver\\run.py [--casos NOME,...] [--porta N]

Needs Python 3 and the WebView2 Runtime; everything else comes with Windows.
Leaves the user's state as it found it (state files and the Run value)."""

import argparse
import os
import platform
import pathlib
import shutil
import socket
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from tavoru_kit import cdp  # noqa: E402
from tavoru_kit.cases import CASES, reset  # noqa: E402
from tavoru_kit.control import DevServerControl  # noqa: E402
from tavoru_kit.origins import IDENTIFIER  # noqa: E402
from tavoru_kit.runner import Context, run_cases, table, write_report  # noqa: E402
from tavoru_kit.windows import WindowsHost  # noqa: E402

KIT = pathlib.Path(__file__).resolve().parents[1]
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
STATE_FILES = ("widget.txt", "posicao.txt", "autostart.txt")
MISSING_RUNTIME = 2


class Client:
    def __init__(self, host, executable, port, report):
        self.host, self.executable, self.port, self.report = host, executable, port, report
        self.process = None
        self._browser = None
        self.starts = 0

    @property
    def pid(self):
        return self.process.pid

    def environment(self):
        return dict(os.environ, WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS=f"--remote-debugging-port={self.port}")

    def start(self, timeout=40):
        self.starts += 1
        log = open(self.report / f"cliente-{self.starts}.log", "wb")
        self.process = subprocess.Popen(self.host.launcher + [str(self.executable)], env=self.environment(),
                                        cwd=str(self.executable.parent), stdout=log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + timeout
        while not cdp.endpoint(self.port, timeout=1):
            if self.process.poll() is not None or time.monotonic() > deadline:
                return False
            time.sleep(0.3)
        self._browser = cdp.Browser(cdp.endpoint(self.port))
        return True

    def browser(self):
        if self._browser is None or self._browser.closed:
            self._browser = cdp.Browser(cdp.endpoint(self.port))
        return self._browser

    def running(self):
        return self.process is not None and self.process.poll() is None

    def run_again(self, timeout=15):
        return subprocess.run(self.host.launcher + [str(self.executable)], env=self.environment(),
                              capture_output=True, timeout=timeout).returncode

    def stop(self):
        if self._browser:
            self._browser.close()
            self._browser = None
        if self.running() and self.host.launcher:
            self.process.kill()  # a Linux process id: Windows' own tools do not know it
        elif self.running():
            self.host.kill_tree(self.process.pid)
            try:
                self.process.wait(15)
            except subprocess.TimeoutExpired:
                self.process.kill()
        # The engine's processes outlive a killed client a moment.
        deadline = time.monotonic() + 10
        while cdp.endpoint(self.port, timeout=0.5) and time.monotonic() < deadline:
            time.sleep(0.3)

    def log_text(self):
        path = self.report / f"cliente-{self.starts}.log"
        return path.read_text(encoding="utf-8", errors="replace") if path.exists() else ""


class SavedState:
    """The user's own state files and Run value, put back at the end."""

    def __init__(self, host, folder):
        self.host, self.folder = host, folder
        self.backup = folder.parent / (folder.name + ".antes-do-kit")
        self.run_value = host.reg_query(RUN_KEY, "Tavoru")
        if folder.is_dir():
            shutil.rmtree(self.backup, ignore_errors=True)
            shutil.copytree(folder, self.backup)
        for name in STATE_FILES:
            (folder / name).unlink(missing_ok=True)

    def restore(self):
        for name in STATE_FILES:
            (self.folder / name).unlink(missing_ok=True)
            if (self.backup / name).exists():
                shutil.copy2(self.backup / name, self.folder / name)
        shutil.rmtree(self.backup, ignore_errors=True)
        if self.run_value is None:
            self.host.run(["reg.exe", "delete", RUN_KEY, "/v", "Tavoru", "/f"])
        else:
            self.host.run(["reg.exe", "add", RUN_KEY, "/v", "Tavoru", "/t", "REG_SZ", "/d", self.run_value, "/f"])


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start_devserver(report):
    ready = report / "devserver.pronto"
    log = open(report / "devserver.log", "wb")
    process = subprocess.Popen([sys.executable, str(KIT / "driver" / "serve_devserver.py"), "serve", "--dir",
                                str(KIT / "devserver" / "certificado"), "--control", "--ready-file", str(ready)],
                               stdout=log, stderr=subprocess.STDOUT, env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))
    deadline = time.monotonic() + 20
    while not ready.exists():
        if process.poll() is not None or time.monotonic() > deadline:
            raise SystemExit("o devserver não iniciou: veja " + str(report / "devserver.log") +
                             " (as portas 8443, 8080 e 9443 de 127.0.0.x precisam estar livres)")
        time.sleep(0.2)
    return process


def missing_runtime(client, host, report, out):
    """The client started without the engine: say so plainly."""
    started = client.start(timeout=20)
    time.sleep(1)
    text = client.log_text().strip()
    client.stop()
    message = ("O WebView2 Runtime da Microsoft não está instalado nesta máquina: o cliente não abriu o motor "
               "(porta de depuração " + ("aberta" if started else "fechada") + ").\n"
               "Instale-o em https://developer.microsoft.com/microsoft-edge/webview2/ e rode o kit de novo.\n"
               "O cliente disse: " + (text or "(nada)"))
    (report / "relatorio.txt").write_text(message + "\n", encoding="utf-8")
    out(message)
    return MISSING_RUNTIME


def main(argv, out=print):
    options = argparse.ArgumentParser(description=__doc__)
    options.add_argument("--casos", help="only these cases (names separated by commas)")
    options.add_argument("--porta", type=int, default=0, help="the engine's DevTools port (a free one by default)")
    options.add_argument("--relatorio", help="report folder (default: relatorio-DATE beside the kit)")
    options.add_argument("--lancador", default="", help=argparse.SUPPRESS)  # "wine" in the kit's own checks
    options = options.parse_args(argv)
    report = pathlib.Path(options.relatorio or KIT / time.strftime("relatorio-%Y%m%d-%H%M%S"))
    report.mkdir(parents=True, exist_ok=True)
    host = WindowsHost(options.lancador.split() if options.lancador else (), scratch=report)
    client = Client(host, KIT / "cliente" / "tavoru.exe", options.porta or free_port(), report)
    out(f"Kit de teste do Tavoru para Windows — relatório em {report}")

    runtime = host.webview2_runtime()
    if runtime is None:
        return missing_runtime(client, host, report, out)
    if host.processes("tavoru.exe"):
        out("Um Tavoru já está aberto: feche-o (menu da bandeja, Sair) e rode o kit de novo.")
        return 3
    chosen = [c for c in CASES if not options.casos or c.case_name in options.casos.split(",")]
    saved = SavedState(host, host.state_folder())
    devserver = start_devserver(report)
    results = []
    try:
        host.toast_registration(IDENTIFIER)
        if not client.start():
            out("O cliente não abriu a porta de depuração do motor. Log:\n" + client.log_text())
            return 1
        ctx = Context(client.browser, DevServerControl(), report, host=host, client=client)

        def recover():
            if not client.running():
                client.stop()
                client.start()
            reset(ctx)

        results = run_cases(ctx, chosen, after_failure=recover, out=out)
    finally:
        client.stop()
        devserver.terminate()
        saved.restore()
        host.clean_up()
    header = (f"Tavoru para Windows, kit de teste — {time.strftime('%Y-%m-%d %H:%M')}\n"
              f"WebView2 Runtime {runtime}; {platform.platform()}; Python {platform.python_version()}")
    out("\n" + write_report(report, results, header))
    return 0 if results and all(r["passed"] for r in results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
