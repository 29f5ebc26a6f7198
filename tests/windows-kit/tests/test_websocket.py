"""The kit's WebSocket client against a small server written to the RFC,
frame by frame: the handshake, every length encoding, fragments, control
frames in the middle of a message, the closing handshake and broken peers."""

import base64
import hashlib
import socket
import struct
import threading
import unittest

from tavoru_kit.websocket import ConnectionClosed, WebSocket, WebSocketError, accept_key, apply_mask, encode_frame


def server_frame(opcode, payload, fin=True, masked=False):
    head = bytes([(0x80 if fin else 0) | opcode])
    length = len(payload)
    mask_bit = 0x80 if masked else 0
    if length < 126:
        head += bytes([mask_bit | length])
    elif length < 65536:
        head += bytes([mask_bit | 126]) + struct.pack("!H", length)
    else:
        head += bytes([mask_bit | 127]) + struct.pack("!Q", length)
    return head + (b"\0\0\0\0" + payload if masked else payload)


def read_client_frame(conn):
    def exact(count):
        data = b""
        while len(data) < count:
            chunk = conn.recv(count - len(data))
            if not chunk:
                raise EOFError
            data += chunk
        return data
    first, second = exact(2)
    assert second & 0x80, "client frames are masked"
    length = second & 0x7F
    if length == 126:
        (length,) = struct.unpack("!H", exact(2))
    elif length == 127:
        (length,) = struct.unpack("!Q", exact(8))
    mask = exact(4)
    return first & 0x0F, bool(first & 0x80), apply_mask(exact(length), mask)


class Server:
    """Accepts one connection and runs `script(conn)` after the handshake."""

    def __init__(self, script, accept=None, status="101 Switching Protocols"):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.script, self.accept, self.status = script, accept, status
        self.received = []
        self.error = None
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        conn, _ = self.listener.accept()
        try:
            request = b""
            while b"\r\n\r\n" not in request:
                request += conn.recv(4096)
            lines = request.decode().split("\r\n")
            self.request_line = lines[0]
            headers = {k.strip().lower(): v.strip() for k, _, v in (line.partition(":") for line in lines[1:] if line)}
            key = headers["sec-websocket-key"]
            assert len(base64.b64decode(key)) == 16
            accept = self.accept or accept_key(key)
            conn.sendall(f"HTTP/1.1 {self.status}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         f"Sec-WebSocket-Accept: {accept}\r\n\r\n".encode())
            self.script(conn, self)
        except Exception as error:  # reported by the test that reads it
            self.error = error
        finally:
            conn.close()
            self.listener.close()

    @property
    def url(self):
        return f"ws://127.0.0.1:{self.port}/devtools/browser/abc?x=1"


def echo(count):
    def script(conn, server):
        for _ in range(count):
            opcode, fin, payload = read_client_frame(conn)
            server.received.append((opcode, fin, payload))
            conn.sendall(server_frame(opcode, payload))
    return script


class WebSocketTest(unittest.TestCase):
    def test_accept_key_of_the_rfc_example(self):
        self.assertEqual(accept_key("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=")

    def test_messages_of_every_length_encoding_go_both_ways(self):
        sizes = [0, 1, 125, 126, 65535, 65536, 3 * 1024 * 1024 + 7]
        server = Server(echo(len(sizes) + 1))
        ws = WebSocket.connect(server.url)
        self.assertEqual(server.request_line, "GET /devtools/browser/abc?x=1 HTTP/1.1")
        for size in sizes:
            text = ("é" * size)[:size] if size < 1000 else "x" * size
            ws.send(text)
            self.assertEqual(ws.receive(timeout=10), text)
        ws.send(b"\x00\xff binary")
        self.assertEqual(ws.receive(timeout=5), b"\x00\xff binary")
        ws.close()
        server.thread.join(5)
        self.assertIsNone(server.error)

    def test_fragments_with_a_ping_between_them_make_one_message(self):
        def script(conn, server):
            conn.sendall(server_frame(0x1, "{\"id\":".encode(), fin=False) + server_frame(0x9, b"hi")
                         + server_frame(0x0, b" 1", fin=False) + server_frame(0x0, "}é".encode()))
            server.received.append(read_client_frame(conn))
        server = Server(script)
        ws = WebSocket.connect(server.url)
        self.assertEqual(ws.receive(timeout=5), '{"id": 1}é')
        server.thread.join(5)
        ws.close()
        self.assertEqual(server.received, [(0xA, True, b"hi")])

    def test_the_peer_closing_is_answered_and_reported(self):
        def script(conn, server):
            conn.sendall(server_frame(0x8, struct.pack("!H", 1001) + b"bye"))
            server.received.append(read_client_frame(conn))
        server = Server(script)
        ws = WebSocket.connect(server.url)
        with self.assertRaises(ConnectionClosed) as raised:
            ws.receive(timeout=5)
        self.assertEqual((raised.exception.code, raised.exception.reason), (1001, "bye"))
        server.thread.join(5)
        self.assertEqual(server.received[0][0], 0x8)
        with self.assertRaises(ConnectionClosed):
            ws.send("after")
        ws.close()

    def test_a_dropped_connection_is_a_close(self):
        server = Server(lambda conn, server: None)
        ws = WebSocket.connect(server.url)
        with self.assertRaises(ConnectionClosed):
            ws.receive(timeout=5)
        ws.close()

    def test_broken_peers_are_refused(self):
        for name, script in [
            ("masked server frame", lambda conn, s: conn.sendall(server_frame(0x1, b"x", masked=True))),
            ("reserved bits", lambda conn, s: conn.sendall(bytes([0xC1, 1]) + b"x")),
            ("stray continuation", lambda conn, s: conn.sendall(server_frame(0x0, b"x"))),
            ("message inside a message", lambda conn, s: conn.sendall(server_frame(0x1, b"a", fin=False)
                                                                    + server_frame(0x1, b"b"))),
            ("unknown opcode", lambda conn, s: conn.sendall(server_frame(0x3, b""))),
        ]:
            with self.subTest(name):
                ws = WebSocket.connect(Server(script).url)
                with self.assertRaises(WebSocketError):
                    ws.receive(timeout=5)
                ws.close()

    def test_handshakes_that_do_not_upgrade_are_refused(self):
        for kwargs in [{"accept": base64.b64encode(hashlib.sha1(b"wrong").digest()).decode()},
                       {"status": "403 Forbidden"}]:
            with self.subTest(kwargs):
                with self.assertRaises(WebSocketError):
                    WebSocket.connect(Server(lambda conn, s: None, **kwargs).url)
        with self.assertRaises(WebSocketError):
            WebSocket.connect("wss://127.0.0.1:1/")

    def test_client_frames_use_the_length_encodings_and_mask(self):
        mask = b"\x01\x02\x03\x04"
        self.assertEqual(encode_frame(0x1, b"abc", mask), bytes([0x81, 0x83]) + mask + apply_mask(b"abc", mask))
        self.assertEqual(encode_frame(0x2, b"x" * 126, mask)[1:4], bytes([0xFE, 0, 126]))
        self.assertEqual(encode_frame(0x2, b"x" * 65536, mask)[1:10], bytes([0xFF]) + struct.pack("!Q", 65536))
        self.assertEqual(apply_mask(apply_mask(b"hello world", mask), mask), b"hello world")


if __name__ == "__main__":
    unittest.main()
