"""One private desktop for the end-to-end tests and the benchmark; see
desktop.py and README.md."""

from .desktop import DESKTOPS, DEBIAN_PYTHON, Desktop, DesktopError, Kind, Part, poll, wayland_ready, wm_ready

__all__ = ["DESKTOPS", "DEBIAN_PYTHON", "Desktop", "DesktopError", "Kind", "Part", "poll", "wayland_ready",
           "wm_ready"]
