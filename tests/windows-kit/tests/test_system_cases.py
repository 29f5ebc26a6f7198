"""The kit's system-side cases run whole in headless Chromium, with the
Windows side played by a stand-in that answers as Windows' tools would: right
answers pass, wrong ones fail. (Downloads, the offline page and a hung page
need the client's own handling and run on Windows only.)
Run inside a network of its own (check-here.sh): the devserver's ports are fixed."""

import pathlib
import struct
import tempfile
import threading
import time
import unittest
import zlib

import test_page_cases
from chromium import Chromium
from tavoru_kit import cases, cdp, png
from tavoru_kit.control import DevServerControl
from tavoru_kit.origins import IDENTIFIER, SERVICE, WIDGET_CODE
from tavoru_kit.runner import Context, run_cases

setUpModule, tearDownModule = test_page_cases.setUpModule, test_page_cases.tearDownModule
EXECUTABLE = r"C:\Users\Ana Lúcia\kit\cliente\tavoru.exe"
WALLPAPER = (0, 120, 215)
WIDGET_RECT = (100, 80, 100 + 1024, 80 + 768)


def encode_png(width, height, pixel_rows):
    raw = b"".join(b"\0" + bytes(row) for row in pixel_rows)
    chunk = lambda kind, body: (struct.pack("!I", len(body)) + kind + body
                                + struct.pack("!I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    return (png.SIGNATURE + chunk(b"IHDR", struct.pack("!IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


class StandInClient:
    pid = 4312
    executable = EXECUTABLE

    def __init__(self, host):
        self.host = host

    def running(self):
        return True

    def run_again(self, timeout=15):
        if self.host.wrong:
            return 1
        self.host.main_visible = True
        return 0


class StandInHost:
    """Answers as reg.exe, PowerShell and the shell would on a machine where
    the client behaves (or, with `wrong`, misbehaves)."""

    def __init__(self, ctx, folder, wrong):
        self.ctx, self.folder, self.wrong = ctx, pathlib.Path(folder), wrong
        self.main_visible = True

    def reg_query(self, key, value):
        if key.endswith(r"CurrentVersion\Run") and value == "Tavoru":
            return f'"{EXECUTABLE}"' + ("" if self.wrong else " --minimizado")
        return None

    def state_folder(self):
        self.folder.mkdir(exist_ok=True)
        (self.folder / "widget.txt").write_text(("outro01." + "x" * 32) if self.wrong else WIDGET_CODE + "\n")
        (self.folder / "autostart.txt").write_text("1\n")
        return self.folder

    @staticmethod
    def read_text(folder, name):
        path = pathlib.Path(folder) / name
        return path.read_text() if path.is_file() else None

    def windows(self, pid):
        widget_parent = "" if self.wrong == "layer" else "WorkerW"
        return [{"handle": 1, "title": "Tavoru", "class": "app.tavoru.windows-web", "visible": self.main_visible,
                 "rect": (560, 240, 1360, 840), "parent_class": "#32769", "owner_class": ""},
                {"handle": 2, "title": "Tavoru · Widgets", "class": "app.tavoru.windows-web", "visible": True,
                 "rect": WIDGET_RECT, "parent_class": widget_parent, "owner_class": ""}]

    def hide_window(self, handle):
        if handle == 1:
            self.main_visible = False

    def show_desktop(self):
        pass

    def screenshot(self, scale=1.0):
        # The screen at the case's reading scale whatever is asked: the stand-in's
        # full-size image is only saved, never looked at.
        scale = cases.SMALL
        width, height = round(1400 * scale), round(900 * scale)
        rows = [bytearray(bytes(WALLPAPER) * width) for _ in range(height)]
        if not self.wrong:
            widgets = next(f for f in self.ctx.browser.frames() if f.is_top and "/mesa/" in f.url)
            image = png.decode(self.ctx.browser.screenshot(widgets.session, scale))
            left, top = (round(v * scale) for v in WIDGET_RECT[:2])
            for y in range(min(image.height, height - top)):
                line = image.rows[y]
                pixels = bytes(b for x in range(image.width) for b in line[x * image.channels:x * image.channels + 3])
                rows[top + y][left * 3:(left + image.width) * 3] = pixels
        return encode_png(width, height, rows)

    def toast_registration(self, app_id):
        return f"atalho do menu Iniciar ({app_id})"

    def toast_history(self, app_id):
        if self.wrong or app_id != IDENTIFIER:
            return []
        main = cases.main_page(self.ctx, timeout=5)
        return [f"<toast><visual><binding><text>{title}</text></binding></visual></toast>"
                for title in main.eval("return window.tavoruKitNotices || []")]


def reload_crashed_pages(browser, stop):
    """What the client does when a page's process ends: load the page again."""
    done = set()
    while not stop.is_set():
        for session, info in browser.sessions().items():
            if browser.crashed(info["targetId"]) and info["targetId"] not in done:
                done.add(info["targetId"])
                browser.send("Page.reload", session=session)
        time.sleep(0.2)


# In this order: each case's wrong answer leaves the next ones their page.
SYSTEM_CASES = ["segunda execução", "arquivos de estado", "valor Run", "notificação (toast)",
                "widget na área de trabalho", "processo da página encerrado"]


def run_system_cases(wrong="", only=SYSTEM_CASES):
    source = test_page_cases.DOUBLE.replace("__WRONG__", "")

    def on_attach(browser, session, info):
        browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": source, "runImmediately": True},
                     session=session)

    chromium = Chromium()
    stop = threading.Event()
    try:
        browser = cdp.Browser(chromium.url, on_attach=on_attach)
        browser.call("Target.createTarget", {"url": SERVICE + "/"})
        # The widget window the client opens for a stored code.
        browser.call("Target.createTarget", {"url": f"{SERVICE}/mesa/?t={WIDGET_CODE}"})
        if not wrong:
            threading.Thread(target=reload_crashed_pages, args=(browser, stop), daemon=True).start()
        # Wrong answers do not come right by waiting.
        cases.patience = 0.25 if wrong else 1.0
        with tempfile.TemporaryDirectory() as report:
            ctx = Context(lambda: browser, DevServerControl(), report)
            ctx.host = StandInHost(ctx, pathlib.Path(report) / "state", wrong)
            ctx.client = StandInClient(ctx.host)
            chosen = [next(f for f in cases.CASES if f.case_name == name) for name in only]
            results = run_cases(ctx, chosen, after_failure=lambda: cases.reset(ctx), out=lambda line: None)
        browser.close()
        return {result["case"]: result for result in results}
    finally:
        stop.set()
        cases.patience = 1.0
        chromium.stop()


class SystemCasesTest(unittest.TestCase):
    def test_every_system_case_passes_on_the_right_answers(self):
        results = run_system_cases()
        self.assertEqual(sorted(results), sorted(SYSTEM_CASES))
        self.assertEqual({name: r["saw"] for name, r in results.items() if not r["passed"]}, {})

    def test_wrong_answers_fail_every_system_case(self):
        results = run_system_cases("wrong")
        self.assertEqual([name for name, r in results.items() if r["passed"]], [])
        # Each for what it was shown, not for a page gone missing.
        expected = {"segunda execução": "terminou com 1", "arquivos de estado": "widget.txt = 'outro01.",
                    "valor Run": "esperado", "notificação (toast)": "histórico de notificações",
                    "widget na área de trabalho": "não são os da página",
                    "processo da página encerrado": "depois do fim do seu processo"}
        for name, words in expected.items():
            self.assertIn(words, results[name]["saw"], name)

    def test_a_widget_window_off_the_desktop_layer_fails(self):
        results = run_system_cases("layer", only=["widget na área de trabalho"])
        self.assertFalse(results["widget na área de trabalho"]["passed"])
        self.assertIn("camada da área de trabalho", results["widget na área de trabalho"]["saw"])


if __name__ == "__main__":
    unittest.main()
