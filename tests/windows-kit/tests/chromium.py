"""A headless Chromium with its DevTools port on loopback, in a fresh
profile: a browser that speaks the same protocol as the engine on Windows."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import time

from tavoru_kit import cdp


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    raise RuntimeError("no chromium on PATH (Debian package chromium)")


class Chromium:
    def __init__(self, port=9333, site_isolation=True):
        self.port = port
        self.profile = pathlib.Path(tempfile.mkdtemp(prefix="tavoru-kit-chromium-"))
        args = [find_chromium(), "--headless=new", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                # The devserver's self-signed certificate, as the test build trusts it.
                "--ignore-certificate-errors",
                f"--user-data-dir={self.profile}", f"--remote-debugging-port={port}",
                "--window-size=1024,768", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        if not site_isolation:
            args.insert(1, "--disable-site-isolation-trials")
        self.log = open(self.profile.parent / f"{self.profile.name}.log", "wb")
        self.process = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.monotonic() + 30
        while not cdp.endpoint(port, timeout=1):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise RuntimeError("chromium did not open its DevTools port")
            time.sleep(0.2)
        self.url = cdp.endpoint(port)

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, 15)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, 9)
                self.process.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)
