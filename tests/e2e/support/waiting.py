"""Polling with a deadline, for things that happen in another process."""

import time


class Timeout(AssertionError):
    pass


def wait_until(probe, timeout=10.0, interval=0.05, message="condition"):
    """Calls `probe` until it returns something truthy, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Timeout(f"timed out after {timeout:g} s waiting for {message}")
        time.sleep(interval)


def stays_false(probe, duration, interval=0.05):
    """True when `probe` stays falsy for `duration` seconds."""
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        if probe():
            return False
        time.sleep(interval)
    return not probe()
