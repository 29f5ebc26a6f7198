"""A virtual pointer on a wlroots compositor, spoken straight over the Wayland
socket (wlr-virtual-pointer-unstable-v1), for compositors started without
input devices. Only the few requests the tests need are encoded."""

import socket
import struct
import time

_DISPLAY = 1
_REGISTRY = 2
_MANAGER_INTERFACE = "zwlr_virtual_pointer_manager_v1"
BUTTON_LEFT = 0x110  # from linux/input-event-codes.h


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class VirtualPointer:
    """Absolute motion in the compositor's layout coordinates, and buttons."""

    def __init__(self, display_path, layout_size):
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.connect(str(display_path))
        self._width, self._height = layout_size
        self._next_id = _REGISTRY + 1
        self._send(_DISPLAY, 1, struct.pack("<I", _REGISTRY))  # wl_display.get_registry
        manager_name, version = self._find_global(_MANAGER_INTERFACE)
        self._manager = self._new_id()
        self._send(_REGISTRY, 0, struct.pack("<I", manager_name) + _string(_MANAGER_INTERFACE)
                   + struct.pack("<II", min(version, 1), self._manager))  # wl_registry.bind
        self._pointer = self._new_id()
        # create_virtual_pointer(seat: none, the default seat; id)
        self._send(self._manager, 0, struct.pack("<II", 0, self._pointer))
        self._roundtrip()

    def _new_id(self):
        self._next_id += 1
        return self._next_id - 1

    def _send(self, target, opcode, payload=b""):
        self._socket.sendall(struct.pack("<II", target, ((8 + len(payload)) << 16) | opcode) + payload)

    def _events(self, until_callback):
        buffered = b""
        while True:
            while len(buffered) >= 8:
                target, header = struct.unpack_from("<II", buffered)
                size, opcode = header >> 16, header & 0xFFFF
                if len(buffered) < size:
                    break
                body, buffered = buffered[8:size], buffered[size:]
                if target == _DISPLAY and opcode == 0:
                    failed, code = struct.unpack_from("<II", body)
                    raise RuntimeError(f"Wayland error {code} on object {failed}: {body[12:].rstrip(bytes(1))!r}")
                yield target, opcode, body
                if target == until_callback:
                    return
            chunk = self._socket.recv(65536)
            if not chunk:
                raise RuntimeError("the compositor closed the connection")
            buffered += chunk

    def _roundtrip(self):
        callback = self._new_id()
        self._send(_DISPLAY, 0, struct.pack("<I", callback))  # wl_display.sync
        return list(self._events(callback))

    def _find_global(self, interface):
        for target, opcode, body in self._roundtrip():
            if target == _REGISTRY and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("<II", body)
                found = body[8:8 + length - 1].decode()
                if found == interface:
                    version, = struct.unpack_from("<I", body, 8 + length + (-length % 4))
                    return name, version
        raise RuntimeError(f"the compositor offers no {interface}")

    @staticmethod
    def _time():
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def _frame(self):
        self._send(self._pointer, 4)  # frame
        self._roundtrip()

    def move_to(self, x, y):
        # motion_absolute(time, x, y, x_extent, y_extent)
        self._send(self._pointer, 1, struct.pack("<IIIII", self._time(), x, y, self._width, self._height))
        self._frame()

    def button(self, pressed, button=BUTTON_LEFT):
        self._send(self._pointer, 2, struct.pack("<III", self._time(), button, 1 if pressed else 0))
        self._frame()

    def drag(self, start, end, steps=20, pause=0.03):
        """Press at `start`, move to `end` in steps, release there."""
        self.move_to(*start)
        time.sleep(pause)
        self.button(True)
        for step in range(1, steps + 1):
            time.sleep(pause)
            self.move_to(round(start[0] + (end[0] - start[0]) * step / steps),
                         round(start[1] + (end[1] - start[1]) * step / steps))
        time.sleep(pause)
        self.button(False)

    def close(self):
        self._send(self._pointer, 8)  # destroy
        self._roundtrip()
        self._socket.close()
