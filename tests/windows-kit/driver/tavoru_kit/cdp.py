"""The DevTools protocol over one browser-wide WebSocket, with flat sessions:
every page and frame target is attached as it appears (paused at its start,
so that nothing of it runs before the driver is ready), and each frame's
main script world is known by the frame's address."""

import base64
import itertools
import json
import threading
import time
import urllib.request

from .websocket import ConnectionClosed, WebSocket

MISSING = object()


class ProtocolError(Exception):
    pass


class ScriptError(Exception):
    pass


def endpoint(port, timeout=2):
    """The browser's own WebSocket address from /json/version, or None."""
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/version", timeout=timeout) as reply:
            return json.loads(reply.read()).get("webSocketDebuggerUrl")
    except (OSError, ValueError):
        return None


class Frame:
    """One document in a target: its frame id, address and main world."""

    def __init__(self, browser, session, frame_id, url, parent_id, context):
        self.browser = browser
        # Context ids count from 1 in each renderer process; `document` tells
        # one document from the next in the same frame.
        context_id, self.document = context
        self.session = session
        self.id = frame_id
        self.url = url
        self.parent_id = parent_id
        self.context_id = context_id

    @property
    def is_top(self):
        return self.parent_id is None and self.browser.session_type(self.session) == "page"

    def __repr__(self):
        return f"<frame {self.url}>"

    def eval(self, script, gesture=False, timeout=10):
        """Runs `script` as the body of an async function in the frame's own
        world and returns its value (JSON-able)."""
        reply = self.browser.call("Runtime.evaluate", {
            "expression": "(async () => {\n" + script + "\n})()",
            "contextId": self.context_id, "awaitPromise": True, "returnByValue": True,
            "userGesture": gesture, "timeout": int(timeout * 1000)}, session=self.session, timeout=timeout + 2)
        if "exceptionDetails" in reply:
            details = reply["exceptionDetails"]
            raise ScriptError((details.get("exception") or {}).get("description") or details.get("text"))
        return reply["result"].get("value")

    def invoke(self, command, args=MISSING, timeout=10):
        """`tavoru.invoke(command[, args])` as the page would call it:
        ("fulfilled" | "rejected" | "threw" | "no-bridge", value)."""
        call = json.dumps(command) + ("" if args is MISSING else ", " + json.dumps(args))
        return tuple(self.eval(f"""
          if (typeof window.tavoru !== 'object' || window.tavoru === null) return ['no-bridge', null];
          let promise;
          try {{ promise = window.tavoru.invoke({call}); }} catch (error) {{ return ['threw', String(error)]; }}
          try {{ const value = await promise; return ['fulfilled', value === undefined ? null : value]; }}
          catch (error) {{ return ['rejected', typeof error === 'string' ? error : String(error)]; }}
        """, timeout=timeout))


class Browser:
    def __init__(self, url, on_attach=None):
        """`on_attach(browser, session, target_info)` may add commands (with
        `send`) before a new target is let run."""
        self.ws = WebSocket.connect(url)
        self._ids = itertools.count(1)
        self._lock = threading.Condition()
        self._replies = {}
        self._sessions = {}   # session id -> target info
        self._contexts = {}   # session id -> {frame id -> (main world's context id, document number)}
        self._documents = itertools.count(1)
        self._crashed = set()
        self._on_attach = on_attach
        self.closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.call("Target.setDiscoverTargets", {"discover": True})
        self.call("Target.setAutoAttach", {"autoAttach": True, "waitForDebuggerOnStart": True, "flatten": True})
        self.attach_existing()

    # ------------------------------------------------------------ wire

    def send(self, method, params=None, session=None):
        """Sends a command and returns its id without waiting."""
        message_id = next(self._ids)
        message = {"id": message_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        return message_id

    def call(self, method, params=None, session=None, timeout=15):
        message_id = self.send(method, params, session)
        with self._lock:
            if not self._lock.wait_for(lambda: message_id in self._replies or self.closed, timeout):
                raise ProtocolError(f"{method}: no answer in {timeout} s")
            if message_id not in self._replies:
                raise ProtocolError(f"{method}: the connection closed")
            reply = self._replies.pop(message_id)
        if "error" in reply:
            raise ProtocolError(f"{method}: {reply['error'].get('message')}")
        return reply.get("result", {})

    def _read(self):
        try:
            while True:
                message = json.loads(self.ws.receive())
                if "id" in message:
                    with self._lock:
                        self._replies[message["id"]] = message
                        self._lock.notify_all()
                else:
                    self._event(message)
        except (ConnectionClosed, OSError, ValueError):
            pass
        finally:
            with self._lock:
                self.closed = True
                self._lock.notify_all()

    def _event(self, message):
        method, params, session = message.get("method"), message.get("params", {}), message.get("sessionId")
        with self._lock:
            if method == "Target.attachedToTarget":
                child, info = params["sessionId"], params["targetInfo"]
                self._sessions[child] = info
                self._contexts[child] = {}
                self._lock.notify_all()
            elif method == "Target.detachedFromTarget":
                self._sessions.pop(params.get("sessionId"), None)
                self._contexts.pop(params.get("sessionId"), None)
            elif method == "Target.targetInfoChanged":
                info = params["targetInfo"]
                for key, known in self._sessions.items():
                    if known["targetId"] == info["targetId"]:
                        self._sessions[key] = info
            elif method == "Target.targetCrashed":
                self._crashed.add(params.get("targetId"))
                self._lock.notify_all()
            elif method == "Runtime.executionContextCreated" and session in self._contexts:
                context = params["context"]
                aux = context.get("auxData") or {}
                if aux.get("isDefault") and aux.get("frameId"):
                    self._contexts[session][aux["frameId"]] = (context["id"], next(self._documents))
                    # A document again: the target's renderer is back.
                    self._crashed.discard((self._sessions.get(session) or {}).get("targetId"))
                    self._lock.notify_all()
            elif method == "Runtime.executionContextDestroyed" and session in self._contexts:
                gone = params.get("executionContextId")
                for frame_id, (context_id, _) in list(self._contexts[session].items()):
                    if context_id == gone:
                        del self._contexts[session][frame_id]
            elif method == "Runtime.executionContextsCleared" and session in self._contexts:
                self._contexts[session].clear()
        if method == "Target.attachedToTarget":
            self._prepare(params["sessionId"], params["targetInfo"], params.get("waitingForDebugger", False))

    def _prepare(self, session, info, waiting):
        # Sent from the reader thread without waiting: the target runs them in order.
        if info.get("type") not in ("page", "iframe"):
            if waiting:
                self.send("Runtime.runIfWaitingForDebugger", session=session)
            return
        self.send("Runtime.enable", session=session)
        self.send("Page.enable", session=session)
        if self._on_attach:
            self._on_attach(self, session, info)
        self.send("Target.setAutoAttach", {"autoAttach": True, "waitForDebuggerOnStart": True, "flatten": True},
                  session=session)
        if waiting:
            self.send("Runtime.runIfWaitingForDebugger", session=session)

    def attach_existing(self):
        """Attaches page targets that were there before the driver came."""
        known = {info["targetId"] for info in self.sessions().values()}
        for info in self.call("Target.getTargets").get("targetInfos", []):
            if info["type"] == "page" and info["targetId"] not in known:
                try:
                    self.call("Target.attachToTarget", {"targetId": info["targetId"], "flatten": True})
                except ProtocolError:
                    pass  # it went away meanwhile

    def close(self):
        self.ws.close()

    # ------------------------------------------------------------ views

    def sessions(self):
        with self._lock:
            return dict(self._sessions)

    def session_type(self, session):
        with self._lock:
            return (self._sessions.get(session) or {}).get("type")

    def crashed(self, target_id):
        with self._lock:
            return target_id in self._crashed

    def frames(self):
        """Every frame of every attached target whose main world is known."""
        found = []
        for session, info in self.sessions().items():
            # A target whose renderer is gone answers nothing until it is reloaded.
            if info.get("type") not in ("page", "iframe") or self.crashed(info["targetId"]):
                continue
            try:
                tree = self.call("Page.getFrameTree", session=session, timeout=5)["frameTree"]
            except ProtocolError:
                continue
            with self._lock:
                contexts = dict(self._contexts.get(session, {}))
            pending = [(tree, None)]
            while pending:
                node, parent = pending.pop()
                frame = node["frame"]
                # An out-of-process child frame's tree names its parent in the other target.
                parent_id = parent if parent is not None else (
                    frame.get("parentId") if info.get("type") == "iframe" else None)
                if frame["id"] in contexts:
                    found.append(Frame(self, session, frame["id"], frame["url"], parent_id, contexts[frame["id"]]))
                pending.extend((child, frame["id"]) for child in node.get("childFrames", []))
        return found

    def wait_frame(self, match, timeout=20, message="a frame"):
        """The first frame for which match(frame) is true."""
        deadline = time.monotonic() + timeout
        while True:
            for frame in self.frames():
                try:
                    if match(frame):
                        return frame
                except Exception:  # a frame that went away under the test
                    continue
            if time.monotonic() > deadline:
                seen = ", ".join(frame.url for frame in self.frames()) or "none"
                raise TimeoutError(f"{message}: not found in {timeout} s (frames: {seen})")
            time.sleep(0.2)

    def target_of(self, session):
        return (self.sessions().get(session) or {}).get("targetId")

    def screenshot(self, session, scale=1.0):
        """The page's viewport as PNG, scaled down by `scale`."""
        params = {"format": "png"}
        if scale < 1:
            viewport = self.call("Page.getLayoutMetrics", session=session)["cssVisualViewport"]
            params["clip"] = {"x": 0, "y": 0, "width": viewport["clientWidth"], "height": viewport["clientHeight"],
                              "scale": scale}
        return base64.b64decode(self.call("Page.captureScreenshot", params, session=session)["data"])
