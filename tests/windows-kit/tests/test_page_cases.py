"""The kit's page cases and its DevTools layer, run in a headless Chromium on
the devserver's pages, with a stand-in for the client's bridge: with the
right answers every case passes; with a wrong one the cases that see it fail.
Run inside a network of its own (check-here.sh): the devserver's ports are fixed."""

import pathlib
import subprocess
import sys
import tempfile
import time
import unittest

from chromium import Chromium
from tavoru_kit import cases, cdp, png
from tavoru_kit.control import DevServerControl
from tavoru_kit.origins import SERVICE
from tavoru_kit.runner import Context, run_cases

ROOT = pathlib.Path(__file__).resolve().parents[3]
DOUBLE = (pathlib.Path(__file__).resolve().parent / "bridge_double.js").read_text()
PAGE_CASES = [function for function in cases.CASES if not function.needs_host]


def setUpModule():
    global devserver, scratch
    scratch = tempfile.TemporaryDirectory(prefix="tavoru-kit-")
    folder = pathlib.Path(scratch.name)
    subprocess.run([sys.executable, str(ROOT / "devserver" / "devserver.py"), "setup", "--dir", str(folder)],
                   check=True, capture_output=True)
    devserver = subprocess.Popen([sys.executable, str(ROOT / "devserver" / "devserver.py"), "serve", "--dir",
                                  str(folder), "--control", "--ready-file", str(folder / "ready")],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
    deadline = time.monotonic() + 15
    while not (folder / "ready").exists():
        if devserver.poll() is not None or time.monotonic() > deadline:
            raise RuntimeError("the devserver did not start")
        time.sleep(0.1)


def tearDownModule():
    devserver.terminate()
    devserver.wait(10)
    scratch.cleanup()


def run_with_double(wrong=""):
    """The page cases on the stand-in; with "takeover" among the wrong answers,
    a foreign frame is let move the window (a plain browser's answer to a click)."""
    source = DOUBLE.replace("__WRONG__", wrong)

    def on_attach(browser, session, info):
        browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": source, "runImmediately": True},
                     session=session)

    chromium = Chromium()
    try:
        browser = cdp.Browser(chromium.url, on_attach=on_attach)
        browser.call("Target.createTarget", {"url": SERVICE + "/"})
        with tempfile.TemporaryDirectory() as report:
            ctx = Context(lambda: browser, DevServerControl(), report)
            ctx.clicks_in_foreign_frames = "takeover" in wrong
            results = run_cases(ctx, PAGE_CASES, after_failure=lambda: cases.reset(ctx), out=lambda line: None)
        browser.close()
        return {result["case"]: result for result in results}
    finally:
        chromium.stop()


class PageCasesTest(unittest.TestCase):
    def test_every_page_case_passes_on_the_right_answers(self):
        results = run_with_double()
        self.assertEqual(sorted(results), sorted(function.case_name for function in PAGE_CASES))
        failed = {name: result["saw"] for name, result in results.items() if not result["passed"]}
        self.assertEqual(failed, {})

    def test_wrong_answers_fail_the_cases_that_see_them(self):
        # A wrong version, a bridge that answers every frame and pop-up, and a
        # window a foreign frame moves.
        results = run_with_double("version frames takeover")
        self.assertFalse(results["comandos"]["passed"])
        self.assertIn("2.0.10", results["comandos"]["saw"])
        self.assertFalse(results["entrada por redirecionamento"]["passed"])
        for name in ("origens e frames", "entrada por pop-up"):
            self.assertFalse(results[name]["passed"], name)
            self.assertIn("fulfilled", results[name]["saw"], name)
        self.assertFalse(results["frame estrangeiro não toma a janela"]["passed"])
        self.assertIn("a janela foi para https://127.0.0.1:9443/ajuda", results["frame estrangeiro não toma a janela"]["saw"])


class ScreenshotTest(unittest.TestCase):
    def test_a_page_screenshot_decodes_to_its_colours(self):
        chromium = Chromium()
        try:
            browser = cdp.Browser(chromium.url)
            browser.call("Target.createTarget", {"url": "data:text/html,<body style='margin:0;background:%230b0c0e'>"
                                                        "<div style='width:50px;height:40px;background:%2314b8a6'>"})
            frame = browser.wait_frame(lambda f: f.url.startswith("data:") and f.is_top)
            image = png.decode(browser.screenshot(frame.session))
            self.assertEqual(png.pixel(image, 10, 10), (0x14, 0xb8, 0xa6))
            self.assertEqual(png.pixel(image, 300, 300), (0x0b, 0x0c, 0x0e))
            self.assertEqual(png.mean(image, 100, 100, 400, 400), (0x0b, 0x0c, 0x0e))
            browser.close()
        finally:
            chromium.stop()


if __name__ == "__main__":
    unittest.main()
