"""Window queries and requests on the test X display, through the command-line tools."""

import re
import struct
import subprocess


def _run(*command):
    return subprocess.run(command, capture_output=True, text=True, timeout=10).stdout


def find_windows(name=None, pid=None, visible_only=False):
    """Ids of the top-level client windows with exactly this title and/or pid."""
    command = ["xdotool", "search", "--all"]
    if visible_only:
        command.append("--onlyvisible")
    if pid is not None:
        command += ["--pid", str(pid)]
    if name is not None:
        command += ["--name", "^" + re.escape(name) + "$"]
    elif pid is None:
        command += ["--name", "."]
    return [int(line) for line in _run(*command).split()]


def window_info(window):
    """Geometry (absolute inner top-left, size) and map state of a window."""
    text = _run("xwininfo", "-id", str(window))
    def number(label):
        found = re.search(rf"{label}:\s+(-?\d+)", text)
        return int(found.group(1)) if found else None
    state = re.search(r"Map State:\s+(\w+)", text)
    return {
        "x": number("Absolute upper-left X"), "y": number("Absolute upper-left Y"),
        "width": number("Width"), "height": number("Height"),
        "viewable": bool(state and state.group(1) == "IsViewable"),
    }


def title(window):
    found = re.search(r'= "(.*)"$', _run("xprop", "-id", str(window), "_NET_WM_NAME").strip())
    return found.group(1) if found else None


def frame_extents(window):
    """(left, right, top, bottom) of the window manager's frame, zeros if none."""
    found = re.findall(r"\d+", _run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS").split("=")[-1])
    return tuple(int(v) for v in found) if len(found) == 4 else (0, 0, 0, 0)


def outer_position(window):
    info = window_info(window)
    left, _, top, _ = frame_extents(window)
    return info["x"] - left, info["y"] - top


def window_type_and_state(window):
    return _run("xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE")


def request_close(window):
    """Asks the window manager to close the window, as its close button does."""
    subprocess.run(["wmctrl", "-i", "-c", hex(window)], check=True, timeout=10)


def active_window():
    found = re.search(r"window id # (0x[0-9a-f]+)", _run("xprop", "-root", "_NET_ACTIVE_WINDOW"))
    return int(found.group(1), 16) if found else None


def screenshot(path):
    subprocess.run(["import", "-window", "root", str(path)], check=True, timeout=30)


def pixel(window, x, y):
    """The colour at (x, y) inside the window, as "#rrggbb"."""
    text = _run("import", "-window", str(window), "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-")
    found = re.search(r"#([0-9A-Fa-f]{6})", text)
    return "#" + found.group(1).lower() if found else None


class WindowPixels:
    """A window's own pixels as the X server holds them, alpha included
    (premultiplied, as a window of a 32-bit visual stores them)."""

    def __init__(self, window):
        data = subprocess.run(["xwd", "-id", str(window), "-silent"], capture_output=True, timeout=30,
                              check=True).stdout
        header = struct.unpack(">25I", data[:100])
        header_size, depth, self.width, self.height = header[0], header[3], header[4], header[5]
        byte_order, bits_per_pixel, self._stride = header[7], header[11], header[12]
        red_mask, green_mask, blue_mask, colours = header[14], header[15], header[16], header[19]
        if depth != 32 or bits_per_pixel != 32 or (red_mask, green_mask, blue_mask) != (0xff0000, 0xff00, 0xff):
            raise AssertionError(f"window {window:#x} has no alpha channel (depth {depth})")
        self._order = "<" if byte_order == 0 else ">"
        self._pixels = data[header_size + colours * 12:]

    def at(self, x, y):
        """(red, green, blue, alpha) at (x, y), premultiplied."""
        (value,) = struct.unpack_from(self._order + "I", self._pixels, y * self._stride + x * 4)
        return (value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff, value >> 24
