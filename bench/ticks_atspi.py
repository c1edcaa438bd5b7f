#!/usr/bin/python3
"""Prints "<monotonic seconds> <value>" each time the named progress bar of
the process PID changes, for SECONDS."""

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        c = node.get_child_at_index(i)
        if c:
            yield from walk(c)


def find_bar(pid, name):
    desk = Atspi.get_desktop(0)
    for i in range(desk.get_child_count()):
        app = desk.get_child_at_index(i)
        try:
            if app and app.get_process_id() == pid:
                for n in walk(app):
                    if n.get_role_name() == "progress bar" and n.get_name() == name:
                        return n
        except Exception:
            pass
    return None


def main():
    pid, name, seconds = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
    end = time.monotonic() + seconds
    bar = None
    while bar is None and time.monotonic() < end:
        bar = find_bar(pid, name)
        time.sleep(0.05)
    last = None
    while bar is not None and time.monotonic() < end:
        value = bar.get_current_value()
        if value != last:
            print(f"{time.monotonic():.4f} {value}", flush=True)
            last = value
        time.sleep(0.005)


if __name__ == "__main__":
    main()
