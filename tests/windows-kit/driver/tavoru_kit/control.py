"""The devserver's control channel: its request log and its outages."""

import json
import urllib.request

from .origins import CONTROL


class DevServerControl:
    def __init__(self, base=CONTROL):
        self.base = base

    def _call(self, path, body=None, timeout=10):
        data = None if body is None else json.dumps(body).encode()
        with urllib.request.urlopen(urllib.request.Request(self.base + path, data=data), timeout=timeout) as reply:
            return json.loads(reply.read() or b"null")

    def request_mark(self):
        return len(self._call("/e2e/requests"))

    def requests_since(self, mark):
        return self._call(f"/e2e/requests?since={mark}")

    def set_unreachable(self, site, unreachable):
        self._call("/e2e/unreachable", {"site": site, "unreachable": unreachable})
