"""Runs the demo service for a test session and drives its pages.

Pages served in control mode register as agents; `Page` wraps one of them so
a test can call the page bridge inside the client and get the settled result.
"""

import json
import os
import pathlib
import subprocess
import sys
import urllib.parse
import urllib.request

from support.processes import stop_process
from support.waiting import wait_until

ROOT = pathlib.Path(__file__).resolve().parents[3]
SERVICE = "https://127.0.0.1:8443"
ALTERNATE = "https://localhost:8443"
TEST_ORIGIN = "https://127.0.0.2:8443"
FOREIGN = "https://127.0.0.1:9443"
# The partner's site behind a certificate that is not made out to it.
UNTRUSTED = "https://127.0.0.5:9443"
PLAIN_HTTP = "http://127.0.0.1:8080"
SIGN_IN = "https://127.0.0.3:8443"
SIGN_IN_PLAIN_HTTP = "http://127.0.0.3:8080"
# A hosting site open to anyone's pages, and a pop-up host of the test client.
PUBLISHED = "https://127.0.0.4:8443"
CONTROL = "http://127.0.0.1:8080"
# Third parties that are neither the service nor pop-up hosts: a company's
# identity provider and a card issuer's bank.
IDENTITY = "https://127.0.0.1:9444"
BANK = "https://127.0.0.1:9445"

UNDEFINED = type("Undefined", (), {"__repr__": lambda self: "undefined"})()


class DevServer:
    def __init__(self, cert_dir, log_path):
        self.cert_dir = pathlib.Path(cert_dir)
        self.log_path = pathlib.Path(log_path)
        self.process = None

    def start(self):
        ready = self.cert_dir / "ready"
        ready.unlink(missing_ok=True)
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(
            [sys.executable, str(ROOT / "devserver" / "devserver.py"), "serve", "--dir", str(self.cert_dir),
             "--control", "--ready-file", str(ready)],
            stdout=self.log, stderr=subprocess.STDOUT, env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))
        wait_until(lambda: ready.exists() or self.process.poll() is not None, 15, message="the devserver")
        if self.process.poll() is not None:
            raise RuntimeError(f"the devserver ended at start: see {self.log_path}")

    def stop(self):
        stop_process(self.process, 5)
        self.log.close()

    # ------------------------------------------------------------ control API

    def _call(self, path, body=None, timeout=30):
        data = None if body is None else json.dumps(body).encode()
        with urllib.request.urlopen(urllib.request.Request(CONTROL + path, data=data), timeout=timeout) as response:
            return json.loads(response.read() or b"null")

    def agents(self):
        return self._call("/e2e/agents")

    def last_agent_id(self):
        return max((agent["id"] for agent in self.agents()), default=0)

    def find_pages(self, after=0, alive=True, **where):
        """Agents newer than `after` whose fields match `where`.

        Keys: any agent field (href, origin, top, opener, name, title, site),
        plus `path` (the href's path) and `path_prefix`.
        """
        found = []
        for agent in self.agents():
            # An agent is listed as soon as it calls in, before it has told
            # where its page is: not yet a page to match.
            if agent["id"] <= after or (alive and not agent["alive"]) or "href" not in agent:
                continue
            url = urllib.parse.urlsplit(agent["href"])
            fields = dict(agent, path=url.path)
            if "path_prefix" in where and not url.path.startswith(where["path_prefix"]):
                continue
            if all(fields.get(key) == value for key, value in where.items() if key != "path_prefix"):
                found.append(Page(self, agent))
        return found

    def wait_page(self, after=0, timeout=20, **where):
        """The newest live page matching `where` (see find_pages)."""
        return wait_until(lambda: (self.find_pages(after, **where) or [None])[-1], timeout,
                          interval=0.1, message=f"a page with {where}")

    def order(self, agent_id, order, timeout=10):
        return self._call("/e2e/order", {"agent": agent_id, "order": order, "timeout": timeout}, timeout + 5)

    def set_unreachable(self, site, unreachable):
        """While set, the site's listeners reset every connection unanswered."""
        self._call("/e2e/unreachable", {"site": site, "unreachable": unreachable})

    def hold_polls(self, seconds):
        """For `seconds`, the pages' agents make no requests unless given an
        order (their polls are held open)."""
        self._call("/e2e/hold-polls", {"seconds": seconds})

    def request_mark(self):
        return len(self._call("/e2e/requests"))

    def requests_since(self, mark):
        return self._call(f"/e2e/requests?since={mark}")

    def wait_request(self, since, timeout=10, **where):
        """The first request logged after mark `since` whose fields match."""
        def probe():
            return next((r for r in self.requests_since(since)
                         if all(r.get(key) == value for key, value in where.items())), None)
        return wait_until(probe, timeout, interval=0.1, message=f"a request with {where}")

    def event_mark(self):
        return len(self._call("/e2e/events"))

    def events_since(self, mark):
        return self._call(f"/e2e/events?since={mark}")

    def wait_event(self, since, timeout=10, **where):
        def probe():
            return next((e for e in self.events_since(since)
                         if all(e.get(key) == value for key, value in where.items())), None)
        return wait_until(probe, timeout, interval=0.1, message=f"an event with {where}")


class Page:
    """One live page inside the client, driven through its agent."""

    def __init__(self, server, agent):
        self.server = server
        self.agent = agent
        self.id = agent["id"]
        self.href = agent["href"]

    def __repr__(self):
        return f"<page {self.id} {self.href}>"

    def _settle(self, order, timeout, may_leave=False):
        result = self.server.order(self.id, order, timeout)
        if may_leave and result["state"] == "gone":
            return "gone", None
        if result["state"] in ("timeout", "gone", "no-agent"):
            raise AssertionError(f"{self!r} gave no result for {order}: {result['state']}")
        value = UNDEFINED if result.get("type") == "undefined" else result.get("value")
        return result["state"], value

    def invoke(self, command, *args, raw_bytes=None, timeout=10, may_leave=False):
        """`tavoru.invoke(command[, args])` in the page: ("fulfilled"|"rejected"|..., value).

        With `may_leave`, a page that unloads before the reply reaches it
        gives ("gone", None).
        """
        order = {"kind": "invoke", "command": command}
        if raw_bytes is not None:
            order["bytes"] = list(raw_bytes)
        elif args:
            (order["args"],) = args
        return self._settle(order, timeout, may_leave)

    def eval(self, script, timeout=10):
        """Runs `script` as the body of an async function in the page."""
        state, value = self._settle({"kind": "eval", "script": script}, timeout)
        if state != "fulfilled":
            raise AssertionError(f"script failed in {self!r}: {value}")
        return value

    def navigate(self, url):
        # The page leaves a moment after it accepts the order; on a busy
        # machine it may be gone before its answer is out, which is fine.
        self._settle({"kind": "navigate", "url": url}, 10, may_leave=True)

    def alive(self):
        return any(agent["id"] == self.id and agent["alive"] for agent in self.server.agents())
