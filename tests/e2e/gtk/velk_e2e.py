#!/usr/bin/python3
"""End-to-end scenarios of the GTK program, checked from outside as a person
would see it: X window properties (xprop), the accessibility tree (AT-SPI),
keyboard input (xdotool), the settings file and the exit status.

Each run gets a private desktop of its own from the harness (X server,
window manager, session bus with the accessibility bus, HOME and XDG
folders), which stops every process started on it, by process id, however
the run ends.

    velk_e2e.py --program PATH --out DIR SCENARIO
"""

import argparse
import configparser
import itertools
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import DEBIAN_PYTHON, Desktop  # noqa: E402

# The names and version as the build sets them (the test's environment).
KEY = "Software\\%s\\%s" % (os.environ["VELK_PUBLISHER"], os.environ["VELK_NAME"])
APP_ID = os.environ["VELK_APP_ID"]
VERSION_TEXT = "Version " + os.environ["VELK_VERSION"]
COPYRIGHT = "Copyright (C) " + os.environ["VELK_PUBLISHER"]
POLL = 0.02
TIMEOUT = 20.0  # generous: a loaded CI machine may have two cores


# Lines on the program's stderr that are not ours to mend: none so far.
STDERR_ALLOWED = []


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def wait_for(fn, what, timeout=TIMEOUT):
    """Polls fn until it returns something true, and returns that."""
    end = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < end:
        try:
            value = fn()
            if value:
                return value
        except Failure:
            raise
        except Exception as e:  # a window or object that went away mid-read
            last_error = e
        time.sleep(POLL)
    raise Failure("timed out waiting for %s%s" % (what, " (last error: %s)" % last_error if last_error else ""))


class KWin:
    """What KWin itself says of its windows, asked through its scripting
    interface on the session bus: a script loaded and run there prints
    into KWin's log (out/kwin.log, with kwin_scripting.debug on). On
    Wayland this is what Plasma's task manager is told too."""

    # Every script's mark is new: the log keeps what the earlier ones printed.
    scripts = itertools.count(1)

    def __init__(self, desktop):
        self.desktop = desktop

    def ask(self, expression):
        """The text of a JavaScript expression evaluated in KWin."""
        mark = "velk-ask-%d" % next(KWin.scripts)
        script = os.path.join(self.desktop.root, mark + ".js")
        with open(script, "w") as f:
            f.write('print("%s=" + (%s) + "|");\n' % (mark, expression))

        def dbus(*args):
            return self.desktop.run(["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin"] + list(args))
        r = dbus("/Scripting", "org.kde.kwin.Scripting.loadScript", "string:" + script, "string:" + mark)
        number = re.search(r"int32 (\d+)", r.stdout)
        check(number, "KWin did not load the script: %s" % r.stderr)
        # KWin 5.27 puts the script at the number it answers with.
        dbus("/" + number.group(1), "org.kde.kwin.Script.run")

        def printed():
            with open(os.path.join(self.desktop.out, "kwin.log"), errors="replace") as f:
                m = re.search(r"%s=(.*?)\|" % mark, f.read())
            return m and [m.group(1)]
        answer = wait_for(printed, "KWin's script to print")[0]
        dbus("/Scripting", "org.kde.kwin.Scripting.unloadScript", "string:" + mark)
        return answer

    def active_caption(self):
        return self.ask("workspace.activeClient ? workspace.activeClient.caption : ''")

    def active_window(self):
        """The X window id of the active window; 0 for none, or a Wayland one."""
        return int(self.ask("workspace.activeClient ? workspace.activeClient.windowId : 0") or 0)

    def window(self, wid):
        """caption, minimized and skipTaskbar of the X window wid as KWin has them."""
        text = self.ask("workspace.clientList().filter(function (c) { return c.windowId == %d; })"
                        ".map(function (c) { return JSON.stringify({caption: c.caption, minimized: c.minimized, "
                        "skipTaskbar: c.skipTaskbar, resourceClass: String(c.resourceClass)}); })"
                        ".join('')" % int(wid, 0))
        return json.loads(text) if text else None


class Session:
    """What a scenario sees of its private desktop: X windows, keys and the
    settings file."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.out = desktop.out
        self.env = desktop.env
        self.settings = os.path.join(self.env["XDG_CONFIG_HOME"], "VelkTime", "settings.ini")
        # The accessibility tree is read in this process: it looks for the
        # desktop's display and buses in the environment.
        os.environ.update(self.env)
        self.a11y = A11y()
        # Under KWin on Wayland the compositor is asked what it has.
        self.kwin = KWin(desktop) if desktop.name == "kwin-wayland+xwayland" else None

    # X

    def x(self, *argv, timeout=10):
        return self.desktop.run(argv, timeout=timeout).stdout

    def managed(self, title):
        """Ids of the windows the window manager manages with this exact title."""
        ids = self.x("xdotool", "search", "--name", "^%s$" % re.escape(title)).split()
        return [i for i in ids if "window state:" in self.x("xprop", "-id", i, "WM_STATE")]

    def wm_state(self, wid):
        m = re.search(r"window state: (\w+)", self.x("xprop", "-id", wid, "WM_STATE"))
        return m.group(1) if m else None

    def net_state(self, wid):
        return self.x("xprop", "-id", wid, "_NET_WM_STATE")

    def wm_class(self, wid):
        return self.x("xprop", "-id", wid, "WM_CLASS")

    def geometry(self, wid):
        info = self.x("xwininfo", "-id", wid)
        return tuple(int(re.search(r"%s:\s+(-?\d+)" % k, info).group(1)) for k in ("Width", "Height"))

    def activate(self, wid):
        self.x("xdotool", "windowactivate", "--sync", wid)

    def input(self, *argv):
        """A person's keys and clicks (xdotool), on the display whose
        keyboard and pointer the user has: the clients' own, or under a
        Wayland compositor the screen it runs on, so that they go through
        it."""
        return self.desktop.input(argv).stdout

    def keys(self, *keys):
        self.input("xdotool", "key", "--clearmodifiers", *keys)

    def viewable(self, wid):
        return "IsViewable" in self.x("xwininfo", "-id", wid)

    def restore(self, wid):
        self.activate(wid)
        wait_for(lambda: self.wm_state(wid) == "Normal" and self.viewable(wid), "window %s to show" % wid)

    def screenshot(self, wid, name):
        path = os.path.join(self.out, name)
        wait_for(lambda: self.viewable(wid), "window %s to show for %s" % (wid, name))
        # A window shows black until it has drawn itself for the first time.
        def drawn():
            self.desktop.screenshot(name, wid)
            mean = self.x("convert", path, "-format", "%[fx:mean]", "info:") if os.path.exists(path) else ""
            return mean and float(mean) > 0.05
        wait_for(drawn, "a drawn screenshot %s" % name)

    # settings

    def seed(self, text):
        os.makedirs(os.path.dirname(self.settings), exist_ok=True)
        with open(self.settings, "w") as f:
            f.write(text)

    def stored(self):
        if not os.path.exists(self.settings):
            return None
        cp = configparser.ConfigParser(interpolation=None, strict=False)
        cp.optionxform = str
        cp.read(self.settings)
        return dict(cp[KEY]) if cp.has_section(KEY) else {}

    def program(self, path, **env):
        return self.desktop.spawn("program", [path], env=dict(self.env, **env) if env else None)

    def props(self, wid, *names):
        return self.x("xprop", "-id", wid, *names)

    def prop_window(self, wid, name):
        m = re.search(r"window id # (0x[0-9a-f]+)", self.props(wid, name))
        return int(m.group(1), 16) if m else None

    def active_window(self):
        if self.kwin:
            return self.kwin.active_window()
        m = re.search(r"window id # (0x[0-9a-f]+)", self.x("xprop", "-root", "_NET_ACTIVE_WINDOW"))
        return int(m.group(1), 16) if m else None

    def shot_root(self, name):
        """The whole screen, panels and all."""
        self.desktop.screenshot(name)


def program_warnings(out):
    """Lines of the program's output that report a GTK or GLib problem."""
    path = os.path.join(out, "program.log")
    if not os.path.exists(path):
        return []
    with open(path, errors="replace") as f:
        return [line.rstrip() for line in f if re.search(r"CRITICAL|WARNING", line)
                and not any(re.search(allowed, line) for allowed in STDERR_ALLOWED)]


class A11y:
    """The accessibility tree, read fresh at every look."""

    def __init__(self):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        self.Atspi, self.GLib = Atspi, GLib

    def pump(self):
        ctx = self.GLib.MainContext.default()
        while ctx.pending():
            ctx.iteration(False)

    def apps(self):
        self.pump()
        desk = self.Atspi.get_desktop(0)
        out = []
        for i in range(desk.get_child_count()):
            app = desk.get_child_at_index(i)
            if app:
                app.clear_cache()
                out.append(app)
        return out

    def app(self, pid):
        for a in self.apps():
            try:
                if a.get_process_id() == pid:
                    return a
            except Exception:
                pass
        return None

    def walk(self, node):
        yield node
        for i in range(node.get_child_count()):
            c = node.get_child_at_index(i)
            if c:
                yield from self.walk(c)

    def find(self, pid, role, name=None, within=None):
        root = within or self.app(pid)
        if not root:
            return []
        return [n for n in self.walk(root) if n.get_role_name() == role and (name is None or n.get_name() == name)]

    def one(self, pid, role, name=None, within=None):
        found = self.find(pid, role, name, within)
        return found[0] if len(found) == 1 else None

    def has(self, node, state):
        return node.get_state_set().contains(getattr(self.Atspi.StateType, state))

    def value(self, node):
        return node.get_current_value()

    def press(self, node):
        action = node.get_action_iface()
        check(action is not None and action.get_n_actions() > 0, "%s has no action" % node.get_name())
        action.do_action(0)

    def dump(self):
        lines = []
        for app in self.apps():
            def rec(n, depth):
                lines.append("%s%s %r" % ("  " * depth, n.get_role_name(), n.get_name()))
                for i in range(n.get_child_count()):
                    c = n.get_child_at_index(i)
                    if c:
                        rec(c, depth + 1)
            try:
                rec(app, 0)
            except Exception as e:
                lines.append("(%s)" % e)
        return "\n".join(lines) + "\n"

    def texts(self, node):
        # A reminder's text is a notification, so that it is spoken as it comes.
        return [n.get_name() for n in self.walk(node) if n.get_role_name() in ("label", "notification")]


# Scenarios ---------------------------------------------------------------


def main_window(s):
    """The main window: titled "Velk Timer", or "VelkTime" (the taskbar
    entry's name) while minimized; the one of ours that is not a box."""
    def look():
        for title in ("Velk Timer", "VelkTime"):
            for wid in s.managed(title):
                if "_NET_WM_WINDOW_TYPE_NORMAL" in s.props(wid, "_NET_WM_WINDOW_TYPE"):
                    return wid
        return None
    return wait_for(look, "the main window")


def box_windows(s, title="VelkTime"):
    return [w for w in s.managed(title) if "_NET_WM_WINDOW_TYPE_DIALOG" in s.props(w, "_NET_WM_WINDOW_TYPE")]




def bars(s, pid):
    mp = s.a11y.one(pid, "progress bar", "Micro-pause")
    rb = s.a11y.one(pid, "progress bar", "Rest break")
    return (s.a11y.value(mp), s.a11y.value(rb)) if mp and rb else None


def box(s, pid, text):
    """The open message box with this text, as (X window id, alert)."""
    def look():
        for alert in s.a11y.find(pid, "alert"):
            if text in s.a11y.texts(alert):
                ids = box_windows(s, alert.get_name())
                if ids:
                    return ids[-1], alert
        return None
    return wait_for(look, "the box '%s'" % text)


def program_active(s, wid, node):
    """Waits until the program itself reports window wid active (node, its
    accessible): only then do the keys typed next go to it. The window
    manager's _NET_ACTIVE_WINDOW can say so earlier than the program has the
    focus, on a busy machine (and where the program takes the focus itself,
    on WM_TAKE_FOCUS, the X server's focus moves only once it has)."""
    wait_for(lambda: s.a11y.has(node, "ACTIVE"), "window %s to have the focus as the program sees it" % wid)


def activate_for_keys(s, wid, node):
    """Switches to window wid as the user would, and returns once the
    program has the focus there (program_active)."""
    s.activate(wid)
    program_active(s, wid, node)


def close_with_alt_f4(s, p, wid):
    """The window manager's close (WM_DELETE_WINDOW) on the main window
    ends the program. Alt+F4 is the window manager's key, and openbox on a
    busy machine lets some 2 in 100 pass unanswered right after it made the
    window active, whatever program it is for: pressed again, as a person
    would."""
    def closed():
        if p.poll() is None:
            s.activate(wid)
            s.keys("alt+F4")
            try:
                p.wait(2)
            except subprocess.TimeoutExpired:
                pass
        return p.poll() is not None
    wait_for(closed, "the program to end after closing its main window")
    check(p.returncode == 0, "exit status %s" % p.returncode)


def boxes_open(s, pid):
    return len(s.a11y.find(pid, "alert"))


def ok_button(s, pid, alert):
    return wait_for(lambda: s.a11y.one(pid, "push button", "OK", within=alert), "the box's OK button")


def wait_exit(p, what):
    try:
        return p.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after %s" % what)


def scenario_first_run(s, program):
    """No settings yet: the defaults are stored, the window starts minimized
    with both bars at 0 and named for a screen reader, restores at its
    layout size, and closing it ends the program with status 0."""
    p = s.program(program)
    wid = main_window(s)
    check(s.wm_state(wid) == "Iconic", "the main window does not start minimized")
    # Both parts are the desktop entry's id, so that panels match the window to it.
    check(s.wm_class(wid).split("=", 1)[-1].strip() == '"%s", "%s"' % (APP_ID, APP_ID),
          "WM_CLASS is not the application id: " + s.wm_class(wid))
    check(s.stored() == {"MPInterval": "180", "RBInterval": "1800"},
          "first run stored %s, not 180 and 1800" % s.stored())
    frame = wait_for(lambda: s.a11y.one(p.pid, "frame", "Velk Timer"), "the main window in the accessibility tree")
    check(s.a11y.has(frame, "ICONIFIED"), "the main window is not reported iconified")
    check(bars(s, p.pid) == (0.0, 0.0), "the bars do not start at 0: %s" % (bars(s, p.pid),))
    check(s.a11y.one(p.pid, "push button", "Reset"), "no Reset button")

    s.restore(wid)
    width, height = s.geometry(wid)
    # The client area is 202 x 161 below the menu bar, at 96 dpi.
    check(width == 202 and 161 + 12 <= height <= 161 + 40, "main window is %dx%d" % (width, height))
    s.screenshot(wid, "main-window.png")

    close_with_alt_f4(s, p, wid)


def scenario_reminders(s, program):
    """Short intervals: bars fill while minimized, the micro-pause box comes
    on top of everything while the window stays minimized, ticks go on
    while it is open, Enter dismisses it, the rest break follows and resets
    both counts."""
    s.seed("# intervals for this test\n[%s]\nMPInterval=3\nRBInterval=8\n" % KEY)
    p = s.program(program)
    wid = main_window(s)
    check(s.wm_state(wid) == "Iconic", "the main window does not start minimized")
    wait_for(lambda: (bars(s, p.pid) or (0, 0))[0] > 0 and bars(s, p.pid)[1] > 0, "both bars to advance")

    bid, alert = box(s, p.pid, "Micro-pause")
    check(alert.get_name() == "VelkTime", "the box's caption is %r" % alert.get_name())
    check("_NET_WM_STATE_ABOVE" in s.net_state(bid), "the box is not kept above: " + s.net_state(bid))
    check(s.wm_state(wid) == "Iconic", "the main window was restored by the reminder")
    check(bars(s, p.pid)[0] == 0.0, "the micro-pause bar is not back at 0")
    s.screenshot(bid, "reminder-micro-pause.png")

    # While the box is open the rest-break bar stands still, but its ticks
    # are counted: at the first tick after dismissal it jumps by all of them.
    held = bars(s, p.pid)[1]
    time.sleep(2.5)  # the user takes a while to dismiss; this is the pause measured
    check(bars(s, p.pid)[1] == held, "the rest-break bar moved while the reminder was open")
    activate_for_keys(s, bid, alert)
    s.keys("Return")
    wait_for(lambda: boxes_open(s, p.pid) == 0, "Enter to dismiss the box")
    check(s.wm_state(wid) == "Iconic", "dismissing the reminder brought up the minimized window")
    after = wait_for(lambda: bars(s, p.pid)[1] != held and bars(s, p.pid)[1], "the rest-break bar to move on")
    check(after - held > 2.5 / 8, "the rest-break bar went from %s to %s: ticks were lost while the box was open"
          % (held, after))

    # Then the rest break, and maybe another micro-pause before it if the
    # machine is slow: either shows that the micro-pause count went on.
    went_on = False
    while True:
        def next_box():
            nonlocal went_on
            values = bars(s, p.pid)
            went_on = went_on or bool(values and values[0] > 0)
            for alert in s.a11y.find(p.pid, "alert"):
                texts = s.a11y.texts(alert)
                for text in ("Rest break", "Micro-pause"):
                    if text in texts and box_windows(s, alert.get_name()):
                        return text, alert
            return None
        text, alert = wait_for(next_box, "the rest-break box")
        if text == "Rest break":
            break
        went_on = True
        s.a11y.press(ok_button(s, p.pid, alert))
        wait_for(lambda: boxes_open(s, p.pid) == 0, "OK to dismiss the micro-pause box")
    check(went_on, "the micro-pause count stopped after the first reminder")
    bid = box_windows(s, alert.get_name())[-1]
    check(alert.get_name() == "VelkTime", "the rest-break box's caption is %r" % alert.get_name())
    check("_NET_WM_STATE_ABOVE" in s.net_state(bid), "the rest-break box is not kept above")
    check(bars(s, p.pid)[1] == 1.0, "the rest-break bar is not full while its reminder is open")
    s.screenshot(bid, "reminder-rest-break.png")
    s.a11y.press(ok_button(s, p.pid, alert))
    wait_for(lambda: boxes_open(s, p.pid) == 0, "OK to dismiss the rest-break box")
    wait_for(lambda: bars(s, p.pid)[1] < 0.5, "the rest-break count to restart")
    wait_for(lambda: bars(s, p.pid)[0] > 0 and bars(s, p.pid)[1] > 0, "both counts to go on")

    s.restore(wid)
    s.screenshot(wid, "main-window.png")
    check(p.poll() is None, "the program ended")


def scenario_bad_settings(s, program):
    """Stored settings that cannot be read stop start-up with an error box
    and no main window; the program ends with status 0 after OK and leaves
    the file as it was."""
    cases = [
        ("[%s]\nMPInterval=junk\nRBInterval=1800\n" % KEY, "Invalid data type for 'MPInterval'"),
        ("[%s]\nRBInterval=1800\n" % KEY, "Failed to get data for 'MPInterval'"),
        ("this is not a settings file\n\x01\x02", "Invalid data type for 'MPInterval'"),
    ]
    for n, (text, message) in enumerate(cases):
        s.seed(text)
        p = s.program(program)
        bid, alert = box(s, p.pid, message)
        check(alert.get_name() == "VelkTime", "the error box's caption is %r" % alert.get_name())
        check(not s.x("xdotool", "search", "--name", "^Velk Timer$").split(), "a main window exists")
        check(not s.a11y.find(p.pid, "frame", "Velk Timer"), "a main window is in the accessibility tree")
        if n == 0:
            s.screenshot(bid, "error-box.png")
        s.a11y.press(ok_button(s, p.pid, alert))
        check(wait_exit(p, "OK on the error box") == 0, "exit status %s" % p.returncode)
        with open(s.settings) as f:
            check(f.read() == text, "the settings file was changed")


def dialog(s, pid, title):
    return wait_for(lambda: s.a11y.one(pid, "dialog", title), "the dialog '%s'" % title)


def checked(s, pid, group_items, within):
    return [n for n in group_items
            if s.a11y.has(s.a11y.one(pid, "radio button", n, within=within), "CHECKED")]


def scenario_intervals(s, program):
    """Settings > Intervals: OK stores the chosen minutes in seconds, Escape
    (Cancel) stores nothing, Enter presses OK; the menu works by mnemonic
    and the main window is disabled while the dialog is open. Help > About
    opens and closes from the keyboard."""
    s.seed("# kept across saves\n[Other]\nx=1\n\n[%s]\nMPInterval=180\nRBInterval=1800\n" % KEY)
    p = s.program(program)
    wid = main_window(s)
    s.restore(wid)
    frame = wait_for(lambda: s.a11y.one(p.pid, "frame", "Velk Timer"), "the main window in the accessibility tree")
    reset = wait_for(lambda: s.a11y.one(p.pid, "push button", "Reset"), "the Reset button")

    s.a11y.press(wait_for(lambda: s.a11y.one(p.pid, "menu item", "Intervals"), "the Intervals menu item"))
    dlg = dialog(s, p.pid, "Intervals")
    check(s.a11y.has(dlg, "MODAL"), "the Intervals dialog is not modal")
    check(not s.a11y.has(reset, "SENSITIVE"), "the main window takes input while the dialog is open")
    items = ["3", "4", "5", "6", "30", "40", "50", "60"]
    check(checked(s, p.pid, items, dlg) == ["3", "30"], "the dialog shows %s" % checked(s, p.pid, items, dlg))
    # Both group captions at one size: the words they share, " (mins)",
    # take the same room in each.
    shared = {}
    for caption in ("Micro-pause (mins)", "Rest break (mins)"):
        label = s.a11y.one(p.pid, "label", caption, within=dlg)
        check(label, "no caption %s" % caption)
        start = caption.index(" (mins)")
        e = label.get_text_iface().get_range_extents(start, len(caption), s.a11y.Atspi.CoordType.WINDOW)
        shared[caption] = (e.width, e.height)
    check(len(set(shared.values())) == 1, "the group captions differ in size: %s" % shared)
    s.a11y.press(s.a11y.one(p.pid, "radio button", "5", within=dlg))
    s.a11y.press(s.a11y.one(p.pid, "radio button", "50", within=dlg))
    s.a11y.press(s.a11y.one(p.pid, "push button", "OK", within=dlg))
    wait_for(lambda: not s.a11y.find(p.pid, "dialog", "Intervals"), "OK to close the dialog")
    check(s.stored() == {"MPInterval": "300", "RBInterval": "3000"}, "OK stored %s" % s.stored())
    with open(s.settings) as f:
        text = f.read()
    check("# kept across saves" in text and "[Other]" in text, "a save lost the file's other content")
    wait_for(lambda: s.a11y.has(reset, "SENSITIVE"), "the main window to take input again")

    # The keyboard way: Alt+S, I opens it; Escape cancels whatever was picked.
    before = os.stat(s.settings).st_mtime_ns
    activate_for_keys(s, wid, frame)
    s.keys("alt+s")
    s.keys("i")
    dlg = dialog(s, p.pid, "Intervals")
    check(checked(s, p.pid, items, dlg) == ["5", "50"], "the dialog shows %s" % checked(s, p.pid, items, dlg))
    s.a11y.press(s.a11y.one(p.pid, "radio button", "6", within=dlg))
    wait_for(lambda: checked(s, p.pid, items, dlg) == ["6", "50"], "the radio button to be selected")
    s.screenshot(s.managed("Intervals")[0], "intervals-dialog.png")
    activate_for_keys(s, s.managed("Intervals")[0], dlg)
    s.keys("Escape")
    wait_for(lambda: not s.a11y.find(p.pid, "dialog", "Intervals"), "Escape to close the dialog")
    check(s.stored() == {"MPInterval": "300", "RBInterval": "3000"}, "Cancel stored %s" % s.stored())
    check(os.stat(s.settings).st_mtime_ns == before, "Cancel rewrote the settings file")

    # The Cancel button, too, leaves the stored intervals alone.
    s.a11y.press(s.a11y.one(p.pid, "menu item", "Intervals"))
    dlg = dialog(s, p.pid, "Intervals")
    s.a11y.press(s.a11y.one(p.pid, "radio button", "3", within=dlg))
    s.a11y.press(s.a11y.one(p.pid, "push button", "Cancel", within=dlg))
    wait_for(lambda: not s.a11y.find(p.pid, "dialog", "Intervals"), "Cancel to close the dialog")
    check(os.stat(s.settings).st_mtime_ns == before, "Cancel rewrote the settings file")

    # Enter presses the default button, OK, which stores again.
    s.a11y.press(s.a11y.one(p.pid, "menu item", "Intervals"))
    dlg = dialog(s, p.pid, "Intervals")
    activate_for_keys(s, s.managed("Intervals")[0], dlg)
    s.keys("Return")
    wait_for(lambda: not s.a11y.find(p.pid, "dialog", "Intervals"), "Enter to close the dialog")
    wait_for(lambda: os.stat(s.settings).st_mtime_ns != before, "OK by Enter to store the intervals")
    check(s.stored() == {"MPInterval": "300", "RBInterval": "3000"}, "Enter stored %s" % s.stored())

    activate_for_keys(s, wid, frame)
    s.keys("alt+h")
    s.keys("a")
    about = dialog(s, p.pid, "About")
    labels = s.a11y.texts(about)
    check("VelkTimer" in labels and VERSION_TEXT in labels, "the About box shows %s" % labels)
    s.screenshot(s.managed("About")[0], "about-box.png")
    activate_for_keys(s, s.managed("About")[0], about)
    s.keys("Return")
    wait_for(lambda: not s.a11y.find(p.pid, "dialog", "About"), "Enter to close the About box")
    check(p.poll() is None, "the program ended")


def run_state(pid):
    """The process's state as /proc has it: T while it is stopped."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def both_bars_restarted(s, pid, what, before):
    """Waits for the first ticks after WHAT to restart both counts; answers
    the bars then."""
    return wait_for(lambda: (lambda b: b if b and b[0] < 0.1 and b[1] < 0.1 else None)(bars(s, pid)),
                    "both bars to restart after %s (they stood at %s)" % (what, before))


def scenario_sleep(s, program):
    """The program stopped (SIGSTOP) for longer than the long pause, then
    continued: to the program that is a sleep of the computer, since the
    clock it measures sleep on runs on while it is stopped. Both counts
    restart at the first rest-break tick after, with one tick and not a
    burst of the missed ones, and no reminder comes."""
    stopped_for = 490.0  # seconds: above the 480 s that make a rest break
    s.seed("[%s]\nMPInterval=60\nRBInterval=90\n" % KEY)
    p = s.program(program)
    wid = main_window(s)
    s.restore(wid)
    # Well into both counts, so that counting on where they stood could not
    # pass for a restart.
    wait_for(lambda: (bars(s, p.pid) or (0, 0))[0] >= 0.3, "the micro-pause bar to reach 30%")
    before = bars(s, p.pid)
    check(before[1] >= 0.15 and not s.a11y.find(p.pid, "alert"), "unexpected start: bars %s" % (before,))
    s.screenshot(wid, "before-sleep.png")

    os.kill(p.pid, signal.SIGSTOP)
    try:
        wait_for(lambda: run_state(p.pid) == "T", "the program to stop")
        until = time.monotonic() + stopped_for
        # The length of the sleep is the condition here; meanwhile the
        # program must stay stopped.
        wait_for(lambda: check(run_state(p.pid) == "T", "the program ran on while stopped") or time.monotonic() >= until,
                 "%.0f s with the program stopped" % stopped_for, timeout=stopped_for + TIMEOUT)
    finally:
        os.kill(p.pid, signal.SIGCONT)
    woke = time.monotonic()

    # The first ticks after it restart both counts; a burst of catch-up
    # ticks would have filled the micro-pause bar and brought its reminder.
    after = both_bars_restarted(s, p.pid, "the sleep", before)
    s.screenshot(wid, "restarted-after-sleep.png")
    # No reminder for the sleep itself, and counting goes on from 0.
    end = woke + 10
    while time.monotonic() < end:
        check(not s.a11y.find(p.pid, "alert"), "a reminder came after the sleep")
        values = wait_for(lambda: bars(s, p.pid), "the bars")
        since = time.monotonic() - woke
        check(values[0] <= (since + 2) / 60 and values[1] <= (since + 2) / 90,
              "the counts went on from before the sleep: %s, %.1f s after it" % (values, since))
        time.sleep(0.2)
    last = wait_for(lambda: bars(s, p.pid), "the bars")
    check(last[0] > after[0] or last[0] > 0, "the micro-pause count stopped after the sleep: %s" % (last,))
    s.screenshot(wid, "after-sleep.png")


SHIFT_LAYOUT = struct.Struct("<4q")  # ClockShift.cpp's Shared: shift, reads, last, largest step (ns)


def scenario_sleep_jump(jump, is_sleep):
    """The sleep scenario in seconds rather than minutes: the program is
    stopped (SIGSTOP) for a moment, and while it is stopped every clock it
    reads that runs on through a stop (real, monotonic, boot time) moves on
    by JUMP seconds (tests/e2e/gtk/ClockShift.cpp, preloaded), as they would
    over a stop of that length. That the program's own boot-time clock
    jumped is read back from what it read. Over 480 s both counts restart,
    with one tick and no reminder; below, they go on where they stood."""
    def run(s, program):
        check(s.clock_shift, "no --clock-shift library given")
        shared = os.path.join(s.out, "clock-shift")
        with open(shared, "wb") as f:
            f.write(bytes(4096))

        def clock():
            with open(shared, "rb") as f:
                return SHIFT_LAYOUT.unpack(f.read(SHIFT_LAYOUT.size))

        mp, rb = 40, 60
        s.seed("[%s]\nMPInterval=%d\nRBInterval=%d\n" % (KEY, mp, rb))
        p = s.program(program, LD_PRELOAD=s.clock_shift, VELK_CLOCK_SHIFT=shared)
        wid = main_window(s)
        s.restore(wid)
        # Well into both counts, so that counting on could not pass for a
        # restart, nor a restart for counting on.
        wait_for(lambda: (bars(s, p.pid) or (0, 0))[0] >= 0.2, "the micro-pause bar to reach 20%")
        before = bars(s, p.pid)
        check(before[1] >= 0.1 and not s.a11y.find(p.pid, "alert"), "unexpected start: bars %s" % (before,))
        check(clock()[1] > 0, "the program read no boot-time clock through the preloaded library")
        check(clock()[3] < 480e9, "the program's clock jumped before the stop: %s" % (clock(),))

        os.kill(p.pid, signal.SIGSTOP)
        try:
            wait_for(lambda: run_state(p.pid) == "T", "the program to stop")
            with open(shared, "r+b") as f:
                f.write(struct.pack("<q", int(jump * 1e9)))
        finally:
            os.kill(p.pid, signal.SIGCONT)
        woke = time.monotonic()

        # The program's own boot-time clock, its sleep clock, jumped.
        step = wait_for(lambda: (lambda c: c[3] if c[3] >= jump * 1e9 else None)(clock()),
                        "the program to read a boot-time clock %d s on" % jump) / 1e9
        check(step < jump + 10, "the program's clock stepped %.1f s, not about %d s" % (step, jump))
        check((step > 480) == is_sleep, "the jump the program saw, %.1f s, is on the wrong side of 480 s" % step)

        if is_sleep:
            # A burst of catch-up ticks would have filled the micro-pause bar
            # and brought its reminder.
            after = both_bars_restarted(s, p.pid, "the jump", before)
            s.screenshot(wid, "restarted-after-jump.png")
        end = woke + 5
        while time.monotonic() < end:
            check(not s.a11y.find(p.pid, "alert"), "a reminder came after the jump")
            values = wait_for(lambda: bars(s, p.pid), "the bars")
            since = time.monotonic() - woke
            if is_sleep:
                check(values[0] <= (since + 2) / mp and values[1] <= (since + 2) / rb,
                      "the counts went on from before the jump: %s, %.1f s after it" % (values, since))
            else:
                check(values[0] >= before[0] and values[1] >= before[1],
                      "the counts restarted after a jump of %d s: %s, from %s" % (jump, values, before))
                check(values[0] <= before[0] + (since + 3) / mp,
                      "the micro-pause count went on by more than a tick a second: %s, from %s" % (values, before))
            time.sleep(0.2)
        last = wait_for(lambda: bars(s, p.pid), "the bars")
        check(last[0] > (after[0] if is_sleep else before[0]),
              "the micro-pause count stopped after the jump: %s" % (last,))
        s.screenshot(wid, "after-jump.png")
    return run


def focused(s, pid, within):
    names = [n.get_name() for n in s.a11y.walk(within) if s.a11y.has(n, "FOCUSED")]
    return names[0] if len(names) == 1 else None


def members(s, node):
    """The items a screen reader counts in node's group (MEMBER_OF)."""
    for relation in node.get_relation_set():
        if relation.get_relation_type() == s.a11y.Atspi.RelationType.MEMBER_OF:
            return [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    return []


def scenario_accessible(s, program):
    """The dialogs as a screen reader and the keyboard meet them, driven
    through the accessibility bus: each radio of the Intervals dialog is one
    of the 4 items of its group; bevels and panels, which say nothing, are
    not in the tree; Tab goes through the controls in the layout's tab
    order; the dialogs are transient for the main window."""
    p = s.program(program)
    wid = main_window(s)
    s.restore(wid)
    s.a11y.press(wait_for(lambda: s.a11y.one(p.pid, "menu item", "Intervals"), "the Intervals menu item"))
    dlg = dialog(s, p.pid, "Intervals")
    did = wait_for(lambda: (s.managed("Intervals") or [None])[0], "the Intervals window")
    check(s.prop_window(did, "WM_TRANSIENT_FOR") == int(wid), "the Intervals dialog is not transient for the main window")
    for group in (["3", "4", "5", "6"], ["30", "40", "50", "60"]):
        for name in group:
            radio = s.a11y.one(p.pid, "radio button", name, within=dlg)
            check(sorted(members(s, radio), key=lambda n: (len(n), n)) == group,
                  "radio %s is one of %s" % (name, members(s, radio)))
    silent = [(n.get_role_name(), n.get_name()) for n in s.a11y.walk(dlg)
              if n.get_role_name() in ("drawing area", "redundant object")]
    check(not silent, "the dialog's tree holds items that say nothing: %s" % silent)

    # Tab from the first control in tab order: OK, Cancel, then each group
    # at its selected item, and round again.
    s.activate(did)
    wait_for(lambda: focused(s, p.pid, dlg) == "OK", "OK to have the focus first")
    order = ["OK"]
    for _ in range(4):
        before = order[-1]
        s.keys("Tab")
        order.append(wait_for(lambda: (focused(s, p.pid, dlg) or before) != before and focused(s, p.pid, dlg),
                              "Tab to move on from %s" % before))
    check(order == ["OK", "Cancel", "3", "30", "OK"], "Tab goes %s" % order)
    s.keys("Escape")
    wait_for(lambda: not s.a11y.find(p.pid, "dialog", "Intervals"), "Escape to close the dialog")

    s.a11y.press(wait_for(lambda: s.a11y.one(p.pid, "menu item", "About"), "the About menu item"))
    about = dialog(s, p.pid, "About")
    aid = wait_for(lambda: (s.managed("About") or [None])[0], "the About window")
    check(s.prop_window(aid, "WM_TRANSIENT_FOR") == int(wid), "the About box is not transient for the main window")
    silent = [(n.get_role_name(), n.get_name()) for n in s.a11y.walk(about)
              if n.get_role_name() in ("drawing area", "redundant object")]
    check(not silent, "the About box's tree holds items that say nothing: %s" % silent)
    # The box's Panel1 is no item of its own: its picture and labels sit in
    # the window's client area, the one panel there is.
    panels = [n for n in s.a11y.walk(about) if n.get_role_name() == "panel"]
    check(len(panels) == 1, "the About box's tree holds %d panels" % len(panels))
    check(set(s.a11y.texts(panels[0])) >= {"VelkTimer", VERSION_TEXT, COPYRIGHT},
          "the About box's labels are not in its client area")
    s.activate(aid)
    wait_for(lambda: focused(s, p.pid, about) == "OK", "OK to have the focus in the About box")
    s.keys("Tab")
    check(focused(s, p.pid, about) == "OK", "Tab left the About box's only control")
    with open(os.path.join(s.out, "a11y-tree.txt"), "w") as f:
        f.write(s.a11y.dump())
    s.keys("Return")
    wait_for(lambda: not s.a11y.find(p.pid, "dialog", "About"), "Enter to close the About box")
    check(p.poll() is None, "the program ended")


def layout_of(s, window):
    """Role, name and place (relative to its window) of every item shown."""
    Atspi = s.a11y.Atspi
    out = []
    for n in s.a11y.walk(window):
        comp = n.get_component_iface() if s.a11y.has(n, "SHOWING") else None
        if comp:
            e = comp.get_extents(Atspi.CoordType.WINDOW)
            out.append((n.get_role_name(), n.get_name(), e.x, e.y, e.width, e.height))
    return out


def settled_layout(s, window):
    """layout_of, once two looks in a row agree: a window that has just
    shown may still be placing its controls."""
    last = [None]
    def look():
        now = layout_of(s, window)
        same, last[0] = now == last[0], now
        return now if same else None
    return wait_for(look, "the window's controls to settle")


def differing_pixels(s, a, b):
    r = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True, env=s.env)
    try:
        return int(float(r.stderr.split()[0]))
    except (ValueError, IndexError):
        raise Failure("cannot compare %s with %s: %s" % (a, b, r.stderr))


def locale_run(s, program, lang, tag):
    """The main window and the Intervals dialog in one locale: their items'
    places, and pictures of both."""
    p = s.program(program, LANG=lang, LC_ALL=lang)
    wid = main_window(s)
    s.restore(wid)
    frame = wait_for(lambda: s.a11y.one(p.pid, "frame", "Velk Timer"), "the main window")
    s.activate(wid)
    main = settled_layout(s, frame)
    s.screenshot(wid, "main-%s.png" % tag)
    s.a11y.press(wait_for(lambda: s.a11y.one(p.pid, "menu item", "Intervals"), "the Intervals menu item"))
    dlg = dialog(s, p.pid, "Intervals")
    did = wait_for(lambda: (s.managed("Intervals") or [None])[0], "the Intervals window")
    s.activate(did)
    wait_for(lambda: focused(s, p.pid, dlg) == "OK", "the dialog to have the focus")
    intervals = settled_layout(s, dlg)
    s.screenshot(did, "intervals-%s.png" % tag)
    s.keys("Escape")
    wait_for(lambda: not s.a11y.find(p.pid, "dialog", "Intervals"), "Escape to close the dialog")
    s.desktop.stop_process(p)
    wait_for(lambda: not s.x("xdotool", "search", "--pid", str(p.pid)).split(), "the program's windows to go")
    return main, intervals


def scenario_locale(lang):
    def run(s, program):
        """In a locale with a decimal comma (de_DE) or written right to left
        (ar_EG) the program starts without a warning (the layout's font size
        is read), and lays out and draws its main window and its Intervals
        dialog exactly as in the C locale: same places, same pixels."""
        check(re.search(r"^%s$" % re.escape(lang.replace("UTF-8", "utf8")), s.x("locale", "-a"), re.M),
              "the locale %s is not generated (scripts/setup.sh does it)" % lang)
        s.seed("[%s]\nMPInterval=100000\nRBInterval=100000\n" % KEY)  # bars stay at 0
        c_main, c_dialog = locale_run(s, program, "C.UTF-8", "C")
        main, dialog_ = locale_run(s, program, lang, lang)
        check(main == c_main, "the main window is laid out differently in %s: %s, in C %s" % (lang, main, c_main))
        check(dialog_ == c_dialog, "the dialog is laid out differently in %s: %s, in C %s" % (lang, dialog_, c_dialog))
        for what in ("main", "intervals"):
            n = differing_pixels(s, os.path.join(s.out, "%s-C.png" % what), os.path.join(s.out, "%s-%s.png" % (what, lang)))
            check(n == 0, "%d pixels of the %s window differ from the C locale in %s" % (n, what, lang))
    return run


ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
ICONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "forms", "icons")


def scenario_about_scaled(s, program):
    """At GDK_SCALE=2 the About box draws the program's icon from the picture
    drawn at 64 pixels, not from the 32-pixel one blown up."""
    p = s.program(program, GDK_SCALE="2")
    main_window(s)
    s.a11y.press(wait_for(lambda: s.a11y.one(p.pid, "menu item", "About"), "the About menu item"))
    about = dialog(s, p.pid, "About")
    aid = wait_for(lambda: (s.managed("About") or [None])[0], "the About window")
    shot = os.path.join(s.out, "about-box-2x.png")
    s.screenshot(aid, "about-box-2x.png")
    # The picture: 33 x 33 layout pixels at (8, 8) in the panel at (8, 8),
    # so 66 x 66 screen pixels at (32, 32).
    icon = os.path.join(s.out, "icon-2x.png")
    s.x("convert", shot, "-crop", "66x66+32+32", "+repage", icon)
    background = s.x("convert", shot, "-format", "%[pixel:p{20,20}]", "info:").strip()
    def error(size):
        ref = os.path.join(s.out, "icon-from-%d.png" % size)
        s.x("convert", os.path.join(ICONS, "VelkTime-%d.png" % size), "-resize", "66x66!",
            "-background", background, "-flatten", ref)
        r = subprocess.run(["compare", "-metric", "RMSE", icon, ref, "null:"], capture_output=True, text=True)
        return float(re.search(r"\(([\d.]+)\)", r.stderr).group(1))
    from64, from32 = error(64), error(32)
    check(from64 < from32 and from64 < 0.05,
          "the icon is %.3f off the 64-pixel picture and %.3f off the 32-pixel one" % (from64, from32))
    activate_for_keys(s, aid, about)
    s.keys("Return")
    wait_for(lambda: not s.a11y.find(p.pid, "dialog", "About"), "Enter to close the About box")


def icon_sizes(s, wid):
    """The sizes of the pictures in a window's _NET_WM_ICON, as a panel reads them."""
    text = s.x("xprop", "-id", wid, "-notype", "32c", "_NET_WM_ICON", timeout=30)
    values = [int(v) for v in re.findall(r"\d+", text.partition("=")[2])]
    sizes = []
    while len(values) >= 2:
        w, h = values[0], values[1]
        sizes.append((w, h))
        values = values[2 + w * h:]
    return sizes


# The box's face in the Adwaita theme the tests run with.
BOX_BACKGROUND = "#f6f5f4"


def place(s, wid):
    """A window's place on the screen: x, y, width, height."""
    info = s.x("xwininfo", "-id", wid)
    return tuple(int(re.search(r"%s:\s+(-?\d+)" % k, info).group(1))
                 for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def click(s, x, y):
    s.input("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")


def seen_on_screen(s, bid, name):
    """The program's window (a box, or the main window) is on screen (mapped,
    not minimized) and nothing covers it: in a picture of the whole screen
    most of its place shows its own background. A window the state says is
    up can still be drawn nowhere, or be on its way there: GNOME Shell
    shows it some frames later."""
    def seen():
        if not s.viewable(bid) or s.wm_state(bid) != "Normal" or "_NET_WM_STATE_HIDDEN" in s.net_state(bid):
            return None
        x, y, w, h = place(s, bid)
        s.shot_root(name)
        path = os.path.join(s.out, name)
        share = s.x("convert", path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-fill", "black",
                    "+opaque", BOX_BACKGROUND, "-fill", "white", "-opaque", BOX_BACKGROUND,
                    "-format", "%[fx:mean]", "info:")
        return share and float(share) > 0.5
    wait_for(seen, "the box to be seen on the screen (%s)" % name, timeout=10)


def group_leader(s, wid):
    m = re.search(r"group leader: (0x[0-9a-f]+)", s.props(wid, "WM_HINTS"))
    return m and int(m.group(1), 16)


def typist(s, path):
    """Types into the focused window, in rounds of letters, Return, Space and
    Escape (what dismisses a box), and says what the window should have got."""
    sent = []
    def round_():
        s.input("xdotool", "type", "--delay", "20", "ab cd")
        s.keys("Return", "space", "Escape")
        sent.append("ab cd\n \x1b")
    def received():
        with open(path, "rb") as f:
            return f.read().decode(errors="replace")
    return round_, lambda: "".join(sent), received


def bus_has(s, name):
    """Whether the session bus has a connection owning this name."""
    reply = s.x("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                "org.freedesktop.DBus.NameHasOwner", "string:" + name)
    check("boolean" in reply, "the session bus did not answer: " + reply)
    return "boolean true" in reply


GIO_DAEMON = "org.gtk.vfs.Daemon"


def gio_modules(p):
    """The names of the GIO modules the program has loaded."""
    with open("/proc/%d/maps" % p.pid) as f:
        return sorted({os.path.basename(line.split()[-1]) for line in f if "/gio/modules/" in line})


def scenario_floor(s, program):
    """On a desktop with a session bus and GIO's module for remote files
    installed, without a screen reader: the program runs as one thread and
    starts no GIO daemon; its windows, a reminder box too, carry the icon at
    every size as a panel reads it."""
    s.seed("[%s]\nMPInterval=2\nRBInterval=100000\n" % KEY)
    p = s.program(program)
    wid = main_window(s)
    check(icon_sizes(s, wid) == [(n, n) for n in ICON_SIZES], "the main window's icons are %s" % icon_sizes(s, wid))
    bid = wait_for(lambda: box_windows(s), "the reminder box")[-1]
    check(icon_sizes(s, bid) == [(n, n) for n in ICON_SIZES], "the box's icons are %s" % icon_sizes(s, bid))
    # Start-up and a box are behind it: whatever it would have started, it has.
    threads = os.listdir("/proc/%d/task" % p.pid)
    check(len(threads) == 1, "the program runs %d threads" % len(threads))
    check(not bus_has(s, GIO_DAEMON), "the program started GIO's daemon for remote files")
    # Nor has it loaded that module: GIO loads every module that offers a
    # file system before it takes the local one asked for by name.
    check(gio_modules(p) == [], "the program loaded GIO's modules %s" % gio_modules(p))
    # Where gvfs is missing the check above cannot fail: a GIO client that
    # asks for its file system must start the daemon here.
    s.desktop.run([DEBIAN_PYTHON, "-c", "from gi.repository import Gio; Gio.Vfs.get_default()"], timeout=TIMEOUT)
    wait_for(lambda: bus_has(s, GIO_DAEMON), "a GIO client to start its daemon (is gvfs installed?)")
    check(p.poll() is None, "the program ended")


def main_windows(s):
    return [w for w in s.managed("Velk Timer") + s.managed("VelkTime")
            if "_NET_WM_WINDOW_TYPE_NORMAL" in s.props(w, "_NET_WM_WINDOW_TYPE")]


def stays_for(fn, seconds):
    """Whether fn turns true within a while: for what must not happen."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if fn():
            return True
        time.sleep(POLL)
    return False


def copies(s, program):
    """Ids of the copies of program running on this desktop, started by a
    launcher or a session (no children of the test's). Other tests run the
    same program at the same time: ours have this desktop's private HOME."""
    home = ("HOME=%s" % s.env["HOME"]).encode()
    pids = []
    for d in os.listdir("/proc"):
        try:
            if d.isdigit() and os.readlink("/proc/%s/exe" % d) == program:
                with open("/proc/%s/environ" % d, "rb") as f:
                    if home in f.read().split(b"\0"):
                        pids.append(int(d))
        except OSError:
            pass
    return pids


def autostart_folder(program):
    """A folder for XDG_CONFIG_DIRS with the program's login entry in it."""
    folder = tempfile.mkdtemp(prefix="velk-autostart-")
    os.makedirs(os.path.join(folder, "autostart"))
    with open(os.path.join(folder, "autostart", APP_ID + ".desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=VelkTime\nExec=%s\nIcon=%s\n"
                "StartupNotify=true\nStartupWMClass=%s\n" % (program, APP_ID, APP_ID))
    return folder


def entry_as_wm_has_it(s, wid):
    """Where the window manager can be asked itself (KWin on Wayland, which
    tells Plasma's task manager what it shows), the main window is on the
    taskbar, minimized, its entry named VelkTime."""
    if not s.kwin:
        return
    w = wait_for(lambda: s.kwin.window(wid), "KWin to know the main window")
    check(w["caption"] == "VelkTime" and w["minimized"] and not w["skipTaskbar"]
          and w["resourceClass"].lower() == APP_ID.lower(), "KWin has the main window as %s" % w)


def entry_named(s, wid):
    """The minimized main window's entry is named VelkTime: the title it
    settles on. The program names the entry after what the window manager
    and GDK say of the window, which can come a moment after WM_STATE says
    Iconic (seen once in 78 loaded runs on KWin, the next read right)."""
    wait_for(lambda: '"VelkTime"' in s.props(wid, "_NET_WM_NAME"),
             "the minimized entry to be named VelkTime (it is %s)" % s.props(wid, "_NET_WM_NAME"), timeout=5)


def started_minimized(s, how):
    """The main window, started HOW: minimized, its entry named VelkTime
    with the icon at every size, and it stays so. Answers its id."""
    wid = main_window(s)
    wait_for(lambda: s.wm_state(wid) == "Iconic", "the main window to start minimized " + how)
    entry_named(s, wid)
    sizes = icon_sizes(s, wid)
    check(sizes == [(n, n) for n in ICON_SIZES], "the minimized entry's icons are %s" % sizes)
    entry_as_wm_has_it(s, wid)
    check(not stays_for(lambda: s.wm_state(wid) != "Iconic", 2.0),
          "the desktop showed the window started %s: %s" % (how, s.net_state(wid)))
    return wid


def scenario_login(s, program):
    """Started by the desktop's session at login (its autostart entry, with
    the session's startup id): minimized, the entry named VelkTime with its
    icon, and it stays so."""
    try:
        started_minimized(s, "at login")
        s.shot_root("login.png")
    finally:
        for pid in copies(s, program):
            os.kill(pid, signal.SIGTERM)


def overview_open(s):
    """Whether GNOME Shell shows its overview, as the shell says on the bus."""
    reply = s.x("gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path", "/org/gnome/Shell",
                "--method", "org.freedesktop.DBus.Properties.Get", "org.gnome.Shell", "OverviewActive")
    check("<" in reply, "GNOME Shell did not answer: " + reply)
    return "<true>" in reply


def scenario_overview(s, program):
    """Started while GNOME Shell shows the overview it opens at login (the
    shell holds a grab meanwhile, and mutter gives a new window no focus):
    minimized, the entry named VelkTime with its icon, and it stays so once
    the user leaves the overview."""
    check(overview_open(s), "GNOME Shell started without its overview")
    s.program(program)
    wid = started_minimized(s, "while the overview is open")
    check(overview_open(s), "the overview closed while the program started")
    s.keys("Escape")
    wait_for(lambda: not overview_open(s), "the overview to close")
    check(not stays_for(lambda: s.wm_state(wid) != "Iconic", 2.0),
          "leaving the overview showed the window: %s" % s.net_state(wid))
    check('"VelkTime"' in s.props(wid, "_NET_WM_NAME"), "the minimized entry is not named VelkTime")


def launch_from_menu(s, program, name="gtk-launch", env=None):
    """Starts program as a desktop's menu does: its desktop entry by id,
    through gtk-launch, which gives it a startup id (its output, and the
    program's, in out/NAME.log; env added to the desktop's). Returns a
    function that lists the ids of the copies running (no children of the
    test's)."""
    apps = os.path.join(s.env["XDG_DATA_HOME"], "applications")
    os.makedirs(apps, exist_ok=True)
    with open(os.path.join(apps, APP_ID + ".desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=VelkTime\nExec=%s\nIcon=%s\n"
                "StartupNotify=true\nStartupWMClass=%s\n" % (program, APP_ID, APP_ID))
    launcher = s.desktop.spawn(name, ["gtk-launch", APP_ID], env=dict(s.env, **(env or {})))
    check(launcher.wait(TIMEOUT) == 0, "gtk-launch ended with %s" % launcher.returncode)

    return lambda: copies(s, program)


def typed_through_reminder(s, xterm, round_, sent, received, where):
    """The user types into the xterm while the next reminder comes, and some
    more once it is there: every key arrives in the xterm, which keeps the
    focus. Answers the box's window id."""
    end = time.monotonic() + TIMEOUT
    while not box_windows(s) and time.monotonic() < end:
        round_()
    bids = box_windows(s)
    check(bids, "no reminder box came")
    for _ in range(3):
        round_()
    try:
        wait_for(lambda: len(received()) >= len(sent()), "the typed keys to arrive in the xterm", timeout=10)
    except Failure:
        pass  # some went elsewhere: said below
    check(received() == sent(), "keys went astray%s: sent %r, the xterm got %r" % (where, sent(), received()))
    check(s.active_window() == int(xterm), "the reminder took the focus from the window the user types in" + where)
    return bids[-1]


def scenario_desktop(s, program):
    """On this desktop: the minimized program's taskbar entry is named
    VelkTime and has the program's icon at every size (read as a panel reads
    them); a reminder that comes while the user types in another window
    leaves every key with that window and the focus there, stays open, above
    and asking for attention, owned by the program's windows; made active,
    Enter dismisses it. Restored, the title bar reads Velk Timer; a box over
    it stays when it is minimized, and one over the Intervals dialog takes a
    click."""
    s.seed("[%s]\nMPInterval=3\nRBInterval=100000\n" % KEY)
    typed = os.path.join(s.env["HOME"], "typed.txt")
    s.desktop.spawn("xterm", ["xterm", "-title", "work", "-e", "sh", "-c", "stty -icanon; exec cat > " + typed])
    xterm = wait_for(lambda: (s.managed("work") or [None])[0], "the xterm")
    wait_for(lambda: os.path.exists(typed), "the xterm's shell")
    s.activate(xterm)
    wait_for(lambda: s.active_window() == int(xterm), "the xterm to have the focus")

    p = s.program(program)
    wid = main_window(s)
    wait_for(lambda: s.wm_state(wid) == "Iconic", "the main window to start minimized")
    # The panel's view of the entry: its name and its pictures.
    entry_named(s, wid)
    check('"VelkTime"' in s.props(wid, "_NET_WM_ICON_NAME"), "the icon name is not VelkTime")
    sizes = icon_sizes(s, wid)
    check(sizes == [(n, n) for n in ICON_SIZES], "the window's icons are %s" % sizes)
    entry_as_wm_has_it(s, wid)
    check(s.a11y.one(p.pid, "frame", "Velk Timer"), "a screen reader does not read the window as Velk Timer")

    # Type while the reminder comes, and some more once it is there.
    round_, sent, received = typist(s, typed)
    bid = typed_through_reminder(s, xterm, round_, sent, received, "")
    alert = box(s, p.pid, "Micro-pause")[1]
    state = s.net_state(bid)
    check("_NET_WM_STATE_ABOVE" in state, "the box is not kept above: " + state)
    check("urgency hint bit is set" in s.props(bid, "WM_HINTS"), "the box does not ask for attention")
    # Shown while the main window stays minimized: not brought up with it.
    check(s.wm_state(wid) == "Iconic", "the reminder restored the main window")
    seen_on_screen(s, bid, "desktop-reminder.png")
    # Unfocused, as it stays until the user turns to it, its text is still
    # drawn dark enough to read at a glance: 4.5:1 or more on its background.
    x, y, w, h = place(s, bid)
    darkest = s.x("convert", os.path.join(s.out, "desktop-reminder.png"), "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                  "+repage", "-colorspace", "Gray", "-format", "%[fx:minima*255]", "info:")
    check(float(darkest) <= 112, "the unfocused box's text is faint: its darkest pixel is %s of 255" % darkest)

    # A click into the window the user works in leaves the box above it.
    x, y, w, h = place(s, xterm)
    click(s, x + 10, y + 10)
    seen_on_screen(s, bid, "desktop-reminder-after-click.png")
    check(s.active_window() == int(xterm), "the click did not leave the focus with the xterm")

    # The user switches to it: now Enter is for the box.
    activate_for_keys(s, bid, alert)
    wait_for(lambda: s.active_window() == int(bid), "the box to take the focus when activated")
    wait_for(lambda: "urgency hint bit is set" not in s.props(bid, "WM_HINTS"), "the seen box to stop asking for attention")
    s.keys("Return")
    wait_for(lambda: not box_windows(s), "Enter to dismiss the activated box")
    check(received() == sent(), "the xterm got keys meant for the box")

    # The next one the user clicks: now the keys are for it.
    bid, alert = box(s, p.pid, "Micro-pause")
    seen_on_screen(s, bid, "desktop-reminder-to-click.png")
    x, y, w, h = place(s, bid)
    click(s, x + w // 2, y + h // 4)
    wait_for(lambda: s.active_window() == int(bid), "the box to take the focus when clicked")
    program_active(s, bid, alert)
    s.keys("Return")
    wait_for(lambda: not box_windows(s), "Enter to dismiss the clicked box")
    check(received() == sent(), "the xterm got keys meant for the box")

    # The user watches a full-screen window, focused, when the next one
    # comes: it leaves the keys there and shows above it.
    s.x("wmctrl", "-i", "-r", xterm, "-b", "add,fullscreen")
    s.activate(xterm)
    wait_for(lambda: "_NET_WM_STATE_FULLSCREEN" in s.net_state(xterm) and s.active_window() == int(xterm),
             "the xterm to be full-screen and focused")
    typed_through_reminder(s, xterm, round_, sent, received, " over full screen")
    bid, alert = box(s, p.pid, "Micro-pause")
    seen_on_screen(s, bid, "desktop-reminder-over-fullscreen.png")
    x, y, w, h = place(s, xterm)
    click(s, x + 10, y + 10)
    seen_on_screen(s, bid, "desktop-reminder-over-fullscreen-after-click.png")
    # The user minimizes the full-screen window and brings it back: the box
    # is there. (Where it is transient for that window it is minimized with
    # it meanwhile.)
    s.x("xdotool", "windowminimize", xterm)
    wait_for(lambda: s.wm_state(xterm) == "Iconic", "the full-screen window to minimize")
    s.restore(xterm)
    seen_on_screen(s, bid, "desktop-reminder-fullscreen-back.png")
    activate_for_keys(s, bid, alert)
    wait_for(lambda: s.active_window() == int(bid), "the box over full screen to take the focus when activated")
    s.keys("Return")
    wait_for(lambda: not box_windows(s), "Enter to dismiss the box over full screen")
    s.x("wmctrl", "-i", "-r", xterm, "-b", "remove,fullscreen")
    wait_for(lambda: "_NET_WM_STATE_FULLSCREEN" not in s.net_state(xterm), "the xterm to leave full screen")

    s.restore(wid)
    wait_for(lambda: '"Velk Timer"' in s.props(wid, "_NET_WM_NAME"), "the restored window's title to read Velk Timer")
    s.screenshot(wid, "main-window.png")
    s.shot_root("desktop-restored.png")

    # Over the shown main window the next box is owned the same way, and
    # stays when the user minimizes the main window under it.
    bid, alert = box(s, p.pid, "Micro-pause")
    seen_on_screen(s, bid, "desktop-reminder-over-main.png")
    s.x("xdotool", "windowminimize", wid)
    wait_for(lambda: s.wm_state(wid) == "Iconic", "the main window to minimize")
    check(s.viewable(bid) and s.wm_state(bid) == "Normal" and "_NET_WM_STATE_HIDDEN" not in s.net_state(bid),
          "minimizing the main window took the box with it")
    s.shot_root("desktop-reminder-main-minimized.png")
    s.a11y.press(ok_button(s, p.pid, alert))
    wait_for(lambda: not box_windows(s), "OK to dismiss the box")
    s.restore(wid)

    # A reminder over the open Intervals dialog disables it, and takes a
    # click of the mouse on its OK; the dialog works on afterwards.
    s.a11y.press(wait_for(lambda: s.a11y.one(p.pid, "menu item", "Intervals"), "the Intervals menu item"))
    dlg = dialog(s, p.pid, "Intervals")
    bid, alert = box(s, p.pid, "Micro-pause")
    cancel = s.a11y.one(p.pid, "push button", "Cancel", within=dlg)
    wait_for(lambda: not s.a11y.has(cancel, "SENSITIVE"), "the dialog to be disabled under the box")
    s.shot_root("desktop-reminder-over-dialog.png")
    e = ok_button(s, p.pid, alert).get_component_iface().get_extents(s.a11y.Atspi.CoordType.SCREEN)
    click(s, e.x + e.width // 2, e.y + e.height // 2)
    wait_for(lambda: not box_windows(s), "a click on OK to dismiss the box over the dialog")
    wait_for(lambda: s.a11y.has(cancel, "SENSITIVE"), "the dialog to take input again")
    activate_for_keys(s, s.managed("Intervals")[0], dlg)
    s.keys("Escape")
    wait_for(lambda: not s.a11y.find(p.pid, "dialog", "Intervals"), "Escape to close the dialog")
    check(p.poll() is None, "the program ended")
    s.desktop.stop_process(p)
    wait_for(lambda: not main_windows(s), "the main window to go with the program")

    # Started from the menu (a desktop entry, with a launcher's startup id),
    # it starts minimized just the same, and stays so; a second start
    # brings its window up.
    launched = launch_from_menu(s, program)
    try:
        wid = started_minimized(s, "from the menu")
        second = s.program(program)
        check(wait_exit(second, "a second start") == 0, "the second start ended with %s" % second.returncode)
        wait_for(lambda: s.wm_state(wid) == "Normal" and s.viewable(wid), "a second start to bring the window up")
        wait_for(lambda: '"Velk Timer"' in s.props(wid, "_NET_WM_NAME"), "the shown window's title to read Velk Timer")
        seen_on_screen(s, wid, "desktop-second-start.png")
    finally:
        for pid in launched():
            os.kill(pid, signal.SIGTERM)


def scenario_own_name(s, program):
    """The program is listed under its own name (ps, pgrep, a task list),
    however it started itself; a start on the same display spelt another
    way finds the copy that runs; and an error before the program has set
    its title is still captioned with its name."""
    p = s.program(program)
    wid = main_window(s)
    name = os.path.basename(program)[:15]  # the kernel keeps 15 characters
    with open("/proc/%d/comm" % p.pid) as f:
        comm = f.read().strip()
    check(comm == name, "the process is called %r, not %r" % (comm, name))
    listed = s.desktop.run(["pgrep", "-x", name]).stdout.split()
    check(str(p.pid) in listed, "pgrep -x %s does not list %d: %s" % (name, p.pid, listed))

    display = s.env["DISPLAY"]
    number = display[display.index(":") + 1:].split(".")[0]
    for spelling in ("unix:" + number, ":0" + number):
        second = s.desktop.spawn("second", [program], env=dict(s.env, DISPLAY=spelling),
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            out = second.communicate(timeout=TIMEOUT)[0].decode()
        except subprocess.TimeoutExpired:
            raise Failure("the start on %s did not end" % spelling)
        check(second.returncode == 0, "the start on %s ended with %d: %s" % (spelling, second.returncode, out))
        wait_for(lambda: s.wm_state(wid) == "Normal", "the first copy's window to be restored by the start on %s"
                 % spelling)
        check(p.poll() is None, "the first copy ended")
        check(len([w for w in s.managed("Velk Timer") + s.managed("VelkTime")
                   if "_NET_WM_WINDOW_TYPE_NORMAL" in s.props(w, "_NET_WM_WINDOW_TYPE")]) == 1,
              "a second main window on %s" % spelling)
        s.x("xdotool", "windowminimize", "--sync", wid)
        wait_for(lambda: s.wm_state(wid) == "Iconic", "the window to minimize again")
    close_with_alt_f4(s, p, wid)

    # A lock that cannot be taken (its name is a folder) fails the one-copy
    # check, in Initialize, before the title is set.
    runtime = os.path.join(s.env["XDG_RUNTIME_DIR"], "refused")
    os.mkdir(runtime, 0o700)
    lock = "%s/%s-:%s.lock" % (runtime, APP_ID, number)
    os.mkdir(lock)
    message = "Cannot open %s: Is a directory." % lock
    q = s.program(program, XDG_RUNTIME_DIR=runtime)
    bid, alert = box(s, q.pid, message)
    check(alert.get_name() == "VelkTime", "the error box's caption is %r" % alert.get_name())
    s.screenshot(bid, "error-box.png")
    s.a11y.press(ok_button(s, q.pid, alert))
    check(wait_exit(q, "OK on the error box") == 0, "exit status %s" % q.returncode)


SCENARIOS = {
    "first_run": scenario_first_run,
    "reminders": scenario_reminders,
    "bad_settings": scenario_bad_settings,
    "own_name": scenario_own_name,
    "intervals": scenario_intervals,
    "sleep": scenario_sleep,
    # The same rule in seconds, with the program's clocks moved on while it
    # is stopped; and a jump short of it, that must change nothing.
    "sleep_jump": scenario_sleep_jump(490, True),
    "sleep_jump_short": scenario_sleep_jump(460, False),
    "accessible": scenario_accessible,
    "about_scaled": scenario_about_scaled,
    "locale_de": scenario_locale("de_DE.UTF-8"),
    "locale_ar": scenario_locale("ar_EG.UTF-8"),
    "desktop_openbox": (scenario_desktop, "openbox"),
    "desktop_tint2": (scenario_desktop, "openbox+tint2"),
    "desktop_xfce": (scenario_desktop, "xfwm4+xfce4-panel"),
    "desktop_mutter": (scenario_desktop, "mutter-x11"),
    "desktop_kde": (scenario_desktop, "kwin-x11+plasmashell"),
    "desktop_lxqt": (scenario_desktop, "openbox+lxqt-panel"),
    "desktop_mate": (scenario_desktop, "marco+mate-panel"),
    "desktop_gnome": (scenario_desktop, "gnome-shell-x11"),
    "desktop_cinnamon": (scenario_desktop, "cinnamon"),
    "desktop_icewm": (scenario_desktop, "icewm"),
    "desktop_fluxbox": (scenario_desktop, "fluxbox"),
    "desktop_kde_wayland": (scenario_desktop, "kwin-wayland+xwayland"),
    "login_cinnamon": (scenario_login, "cinnamon-session", {"login": True}),
    "login_lxqt": (scenario_login, "lxqt-session", {"login": True}),
    "login_mate": (scenario_login, "mate-session", {"login": True}),
    "login_kde": (scenario_login, "plasma-session", {"login": True}),
    "login_gnome": (scenario_login, "gnome-session", {"login": True}),
    "overview_gnome": (scenario_overview, "gnome-shell-x11-overview"),
    "floor": (scenario_floor, "openbox-local-files", {"a11y": False}),
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--clock-shift", help="ClockShift.cpp built, for the sleep_jump scenarios")
    ap.add_argument("scenario", choices=sorted(SCENARIOS))
    args = ap.parse_args()

    entry = SCENARIOS[args.scenario]
    scenario, desktop, options = (entry + ({},))[:3] if isinstance(entry, tuple) else (entry, "openbox", {})
    a11y = options.get("a11y", True)
    env = {"GTK_THEME": "Adwaita"}
    if not a11y:
        env.update(NO_AT_BRIDGE="1", GTK_A11Y="none")
    # The session starts the program itself, from its login entry.
    autostart = options.get("login") and autostart_folder(os.path.abspath(args.program))
    if autostart:
        env["XDG_CONFIG_DIRS"] = autostart + ":/etc/xdg"
    started = time.monotonic()
    with Desktop(args.out, desktop=desktop, a11y=a11y, env=env, clean_out=True) as d:
        s = Session(d)
        s.clock_shift = args.clock_shift and os.path.abspath(args.clock_shift)

        def a11y_dump():
            # What a screen reader showed when it failed.
            with open(os.path.join(args.out, "failure-a11y.txt"), "w") as f:
                f.write(s.a11y.dump())
        d.on_failure(a11y_dump)
        try:
            scenario(s, os.path.abspath(args.program))
        except Failure as e:
            d.failure(str(e))
            print("FAIL: %s" % e, file=sys.stderr)
            return 1
        finally:
            if autostart:
                shutil.rmtree(autostart, ignore_errors=True)
    # Whatever GTK or GLib complained about is a fault of ours to mend.
    warnings = program_warnings(args.out)
    if warnings:
        print("FAIL: the program wrote warnings:\n  " + "\n  ".join(warnings), file=sys.stderr)
        return 1
    print("%s passed in %.1f s" % (args.scenario, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
