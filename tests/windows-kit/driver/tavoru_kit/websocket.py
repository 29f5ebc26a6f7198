"""A small WebSocket client (RFC 6455), enough for a DevTools endpoint on
loopback: ws:// only, text and binary messages, fragments, ping/pong and the
closing handshake. Client frames are masked; server frames must not be."""

import base64
import hashlib
import os
import socket
import struct
import urllib.parse

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
TEXT, BINARY, CLOSE, PING, PONG, CONTINUATION = 0x1, 0x2, 0x8, 0x9, 0xA, 0x0
# A DevTools reply (a screenshot, a large page) may be tens of MiB; anything
# past this is a broken peer, not a message.
MAX_MESSAGE = 256 * 1024 * 1024


class WebSocketError(Exception):
    pass


class ConnectionClosed(WebSocketError):
    def __init__(self, code=None, reason=""):
        super().__init__(f"connection closed ({code} {reason})".strip())
        self.code = code
        self.reason = reason


def accept_key(key):
    return base64.b64encode(hashlib.sha1((key + GUID).encode()).digest()).decode()


def encode_frame(opcode, payload, mask=None, fin=True):
    """One client frame; `mask` is four bytes (random when None)."""
    mask = os.urandom(4) if mask is None else mask
    head = bytes([(0x80 if fin else 0) | opcode])
    length = len(payload)
    if length < 126:
        head += bytes([0x80 | length])
    elif length < 1 << 16:
        head += bytes([0x80 | 126]) + struct.pack("!H", length)
    else:
        head += bytes([0x80 | 127]) + struct.pack("!Q", length)
    return head + mask + apply_mask(payload, mask)


def apply_mask(payload, mask):
    if not payload:
        return b""
    # Whole-buffer XOR through integers: fast enough for large messages.
    repeated = (mask * (len(payload) // 4 + 1))[:len(payload)]
    return (int.from_bytes(payload, "big") ^ int.from_bytes(repeated, "big")).to_bytes(len(payload), "big")


class WebSocket:
    def __init__(self, sock):
        self._sock = sock
        self._buffer = bytearray()
        self.closed = False

    @classmethod
    def connect(cls, url, timeout=10):
        parts = urllib.parse.urlsplit(url)
        if parts.scheme != "ws" or not parts.hostname:
            raise WebSocketError(f"not a ws:// address: {url}")
        port = parts.port or 80
        sock = socket.create_connection((parts.hostname, port), timeout=timeout)
        try:
            key = base64.b64encode(os.urandom(16)).decode()
            target = parts.path or "/"
            if parts.query:
                target += "?" + parts.query
            host = parts.hostname if port == 80 else f"{parts.hostname}:{port}"
            request = (f"GET {target} HTTP/1.1\r\nHost: {host}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
            sock.sendall(request.encode())
            ws = cls(sock)
            head = ws._read_until(b"\r\n\r\n")
            lines = head.decode("latin-1").split("\r\n")
            status = lines[0].split(" ", 2)
            if len(status) < 2 or status[1] != "101":
                raise WebSocketError(f"handshake refused: {lines[0]}")
            headers = {}
            for line in lines[1:]:
                name, _, value = line.partition(":")
                headers[name.strip().lower()] = value.strip()
            if headers.get("upgrade", "").lower() != "websocket" or \
                    "upgrade" not in headers.get("connection", "").lower():
                raise WebSocketError("handshake: the server did not upgrade the connection")
            if headers.get("sec-websocket-accept") != accept_key(key):
                raise WebSocketError("handshake: wrong Sec-WebSocket-Accept")
            return ws
        except BaseException:
            sock.close()
            raise

    # ------------------------------------------------------------ reading

    def _fill(self):
        chunk = self._sock.recv(1 << 16)
        if not chunk:
            self.closed = True
            raise ConnectionClosed(1006, "the peer went away")
        self._buffer += chunk

    def _read_until(self, marker):
        while marker not in self._buffer:
            if len(self._buffer) > 65536:
                raise WebSocketError("handshake: reply head too long")
            self._fill()
        end = self._buffer.index(marker) + len(marker)
        head = bytes(self._buffer[:end])
        del self._buffer[:end]
        return head

    def _read_exact(self, count):
        while len(self._buffer) < count:
            self._fill()
        data = bytes(self._buffer[:count])
        del self._buffer[:count]
        return data

    def _read_frame(self):
        first, second = self._read_exact(2)
        if first & 0x70:
            raise WebSocketError("frame with reserved bits set")
        if second & 0x80:
            raise WebSocketError("server frames must not be masked")
        length = second & 0x7F
        if length == 126:
            (length,) = struct.unpack("!H", self._read_exact(2))
        elif length == 127:
            (length,) = struct.unpack("!Q", self._read_exact(8))
        if length > MAX_MESSAGE:
            raise WebSocketError(f"frame of {length} bytes")
        return bool(first & 0x80), first & 0x0F, self._read_exact(length)

    def receive(self, timeout=None):
        """The next message: str for text, bytes for binary. Answers pings
        meanwhile; raises ConnectionClosed once the peer closes."""
        if self.closed:
            raise ConnectionClosed()
        self._sock.settimeout(timeout)
        opcode, parts = None, []
        while True:
            fin, frame_opcode, payload = self._read_frame()
            if frame_opcode == PING:
                self._send(PONG, payload)
                continue
            if frame_opcode == PONG:
                continue
            if frame_opcode == CLOSE:
                code = struct.unpack("!H", payload[:2])[0] if len(payload) >= 2 else None
                reason = payload[2:].decode("utf-8", "replace")
                if not self.closed:
                    self.closed = True
                    try:
                        self._sock.sendall(encode_frame(CLOSE, payload[:2]))
                    except OSError:
                        pass
                raise ConnectionClosed(code, reason)
            if frame_opcode == CONTINUATION:
                if opcode is None:
                    raise WebSocketError("continuation without a first fragment")
            elif frame_opcode in (TEXT, BINARY):
                if opcode is not None:
                    raise WebSocketError("new message inside a fragmented one")
                opcode = frame_opcode
            else:
                raise WebSocketError(f"unknown opcode {frame_opcode}")
            parts.append(payload)
            if sum(map(len, parts)) > MAX_MESSAGE:
                raise WebSocketError("message too long")
            if fin:
                data = b"".join(parts)
                return data.decode("utf-8") if opcode == TEXT else data

    # ------------------------------------------------------------ writing

    def _send(self, opcode, payload):
        if self.closed:
            raise ConnectionClosed()
        self._sock.sendall(encode_frame(opcode, payload))

    def send(self, message):
        if isinstance(message, str):
            self._send(TEXT, message.encode("utf-8"))
        else:
            self._send(BINARY, bytes(message))

    def ping(self, payload=b""):
        self._send(PING, payload)

    def close(self, code=1000):
        if not self.closed:
            try:
                self._send(CLOSE, struct.pack("!H", code))
            except OSError:
                pass
            self.closed = True
        self._sock.close()
