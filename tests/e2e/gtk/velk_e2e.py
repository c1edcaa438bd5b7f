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
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import Desktop  # noqa: E402

KEY = "Software\\Brackle\\VelkTime"
POLL = 0.02
TIMEOUT = 20.0  # generous: a loaded CI machine may have two cores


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

    def keys(self, *keys):
        self.x("xdotool", "key", "--clearmodifiers", *keys)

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

    def program(self, path):
        return self.desktop.spawn("program", [path])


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
        return [n.get_name() for n in self.walk(node) if n.get_role_name() == "label"]


# Scenarios ---------------------------------------------------------------


def main_window(s):
    return wait_for(lambda: (s.managed("Velk Timer") or [None])[0], "the main window 'Velk Timer'")


def bars(s, pid):
    mp = s.a11y.one(pid, "progress bar", "Micro-pause")
    rb = s.a11y.one(pid, "progress bar", "Rest break")
    return (s.a11y.value(mp), s.a11y.value(rb)) if mp and rb else None


def box(s, pid, text):
    """The open message box with this text, as (X window id, alert)."""
    def look():
        for alert in s.a11y.find(pid, "alert"):
            if text in s.a11y.texts(alert):
                ids = s.managed(alert.get_name())
                if ids:
                    return ids[-1], alert
        return None
    return wait_for(look, "the box '%s'" % text)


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
    check('"VelkTime"' in s.wm_class(wid), "WM_CLASS does not name VelkTime: " + s.wm_class(wid))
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

    # The window manager's close (WM_DELETE_WINDOW), pressed again should a
    # busy machine have delivered the key before the window had the focus.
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
    s.activate(bid)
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
                    if text in texts and s.managed(alert.get_name()):
                        return text, alert
            return None
        text, alert = wait_for(next_box, "the rest-break box")
        if text == "Rest break":
            break
        went_on = True
        s.a11y.press(ok_button(s, p.pid, alert))
        wait_for(lambda: boxes_open(s, p.pid) == 0, "OK to dismiss the micro-pause box")
    check(went_on, "the micro-pause count stopped after the first reminder")
    bid = s.managed(alert.get_name())[-1]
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
    reset = wait_for(lambda: s.a11y.one(p.pid, "push button", "Reset"), "the Reset button")

    s.a11y.press(wait_for(lambda: s.a11y.one(p.pid, "menu item", "Intervals"), "the Intervals menu item"))
    dlg = dialog(s, p.pid, "Intervals")
    check(s.a11y.has(dlg, "MODAL"), "the Intervals dialog is not modal")
    check(not s.a11y.has(reset, "SENSITIVE"), "the main window takes input while the dialog is open")
    items = ["3", "4", "5", "6", "30", "40", "50", "60"]
    check(checked(s, p.pid, items, dlg) == ["3", "30"], "the dialog shows %s" % checked(s, p.pid, items, dlg))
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
    s.activate(wid)
    s.keys("alt+s")
    s.keys("i")
    dlg = dialog(s, p.pid, "Intervals")
    check(checked(s, p.pid, items, dlg) == ["5", "50"], "the dialog shows %s" % checked(s, p.pid, items, dlg))
    s.a11y.press(s.a11y.one(p.pid, "radio button", "6", within=dlg))
    wait_for(lambda: checked(s, p.pid, items, dlg) == ["6", "50"], "the radio button to be selected")
    s.screenshot(s.managed("Intervals")[0], "intervals-dialog.png")
    s.activate(s.managed("Intervals")[0])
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
    s.activate(s.managed("Intervals")[0])
    s.keys("Return")
    wait_for(lambda: not s.a11y.find(p.pid, "dialog", "Intervals"), "Enter to close the dialog")
    wait_for(lambda: os.stat(s.settings).st_mtime_ns != before, "OK by Enter to store the intervals")
    check(s.stored() == {"MPInterval": "300", "RBInterval": "3000"}, "Enter stored %s" % s.stored())

    s.activate(wid)
    s.keys("alt+h")
    s.keys("a")
    about = dialog(s, p.pid, "About")
    labels = s.a11y.texts(about)
    check("VelkTimer" in labels and "Version 1.00" in labels, "the About box shows %s" % labels)
    s.screenshot(s.managed("About")[0], "about-box.png")
    s.activate(s.managed("About")[0])
    s.keys("Return")
    wait_for(lambda: not s.a11y.find(p.pid, "dialog", "About"), "Enter to close the About box")
    check(p.poll() is None, "the program ended")


SCENARIOS = {
    "first_run": scenario_first_run,
    "reminders": scenario_reminders,
    "bad_settings": scenario_bad_settings,
    "intervals": scenario_intervals,
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("scenario", choices=sorted(SCENARIOS))
    args = ap.parse_args()

    started = time.monotonic()
    with Desktop(args.out, desktop="openbox", a11y=True, env={"GTK_THEME": "Adwaita"}, clean_out=True) as d:
        s = Session(d)

        def a11y_dump():
            # What a screen reader showed when it failed.
            with open(os.path.join(args.out, "failure-a11y.txt"), "w") as f:
                f.write(s.a11y.dump())
        d.on_failure(a11y_dump)
        try:
            SCENARIOS[args.scenario](s, os.path.abspath(args.program))
        except Failure as e:
            d.failure(str(e))
            print("FAIL: %s" % e, file=sys.stderr)
            return 1
    print("%s passed in %.1f s" % (args.scenario, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
