"""One private desktop for the end-to-end tests and the benchmark; see
desktop.py and README.md."""

from .desktop import (DEBIAN_PYTHON, DESKTOPS, Desktop, DesktopError, Kind, Part, openbox_ready, poll,
                      shows_window, wayland_ready, wm_ready)

__all__ = ["DEBIAN_PYTHON", "DESKTOPS", "Desktop", "DesktopError", "Kind", "Part", "openbox_ready", "poll",
           "shows_window", "wayland_ready", "wm_ready"]
