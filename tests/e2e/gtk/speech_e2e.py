#!/usr/bin/python3
"""The GTK program as a blind user meets it: a real screen reader (Orca)
listens on the private desktop, and the scenarios read what it says (its
"SPEECH OUTPUT" lines), as well as where the keyboard focus is.

    speech_e2e.py --program PATH --out DIR SCENARIO
"""

import argparse
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import Desktop  # noqa: E402
from velk_e2e import (KEY, TIMEOUT, VERSION_TEXT, Failure, Session, activate_for_keys, box, box_windows,  # noqa: E402
                      boxes_open, check, main_window, ok_button, program_warnings, wait_for)


class Ear:
    """What the screen reader says from a mark on."""

    def __init__(self, s):
        self.s = s
        self.start = 0

    def said(self):
        return self.s.desktop.speech()

    def mark(self):
        self.start = len(self.said())

    def since(self):
        return self.said()[self.start:]

    def hears(self, pattern, what=None):
        """Waits until an utterance since the mark matches, and returns it."""
        rx = re.compile(pattern)
        return wait_for(lambda: next((u for u in self.since() if rx.search(u)), None),
                        "the screen reader to say %s (it said %r)" % (what or repr(pattern), self.since()))


def progress_speech(utterances):
    return [u for u in utterances if "percent" in u]


def xterm(s):
    s.desktop.spawn("xterm", ["xterm", "-title", "work"])
    wid = wait_for(lambda: (s.managed("work") or [None])[0], "the xterm")
    s.activate(wid)
    wait_for(lambda: s.active_window() == int(wid), "the xterm to have the focus")
    return wid


def looked_at(ear):
    """The restored main window has been read: its name, then the control
    with the focus, the micro-pause bar (first in tab order)."""
    ear.hears("Velk Timer", "the main window's name")
    ear.hears(r"^Micro-pause \d+ percent", "the focused bar")


def scenario_elsewhere(s, program):
    """The user has looked at the main window and minimized it again, and
    works in another program: each reminder is spoken as it comes, the
    focus stays where it was, and the bars' progress is never spoken."""
    s.seed("[%s]\nMPInterval=6\nRBInterval=12\n" % KEY)
    work = xterm(s)
    ear = Ear(s)
    p = s.program(program)
    wid = main_window(s)
    s.restore(wid)
    looked_at(ear)
    s.x("xdotool", "windowminimize", wid)
    wait_for(lambda: s.wm_state(wid) == "Iconic", "the main window to minimize")
    s.activate(work)
    wait_for(lambda: s.active_window() == int(work), "the xterm to have the focus")
    ear.mark()
    for text in ("Micro-pause", "Rest break"):
        bid, alert = box(s, p.pid, text)
        ear.hears(re.escape(text), "the reminder %s" % text)
        check(s.active_window() == int(work), "the reminder %s took the focus from the xterm" % text)
        check(s.wm_state(wid) == "Iconic", "the reminder restored the main window")
        s.a11y.press(ok_button(s, p.pid, alert))
        wait_for(lambda: boxes_open(s, p.pid) == 0, "OK to dismiss the box %s" % text)
    check(not progress_speech(ear.since()), "the minimized window's bars were spoken: %r" % ear.since())
    check(p.poll() is None, "the program ended")


def focused_name(s, pid, within):
    names = [n.get_name() for n in s.a11y.walk(within) if s.a11y.has(n, "FOCUSED")]
    return names[0] if len(names) == 1 else None


def scenario_main(s, program):
    """The user is in the main window: Tab takes them through both bars,
    heard by name and value, to Reset; a reminder is spoken without taking
    the focus; Space and Return typed into the (disabled) main window leave
    it open; switched to, its text is heard once and Return answers it."""
    s.seed("[%s]\nMPInterval=9\nRBInterval=100000\n" % KEY)
    ear = Ear(s)
    p = s.program(program)
    wid = main_window(s)
    ear.mark()
    s.restore(wid)
    wait_for(lambda: s.active_window() == int(wid), "the main window to have the focus")
    frame = wait_for(lambda: s.a11y.one(p.pid, "frame", "Velk Timer"), "the main window's frame")
    ear.hears("Velk Timer", "the main window's name")
    # Tab round the window: each bar by its name with its value, then Reset.
    heard = {}
    for name, pattern in (("Micro-pause", r"^Micro-pause \d+ percent"),
                          ("Rest break", r"^Rest break \d+ percent"),
                          ("Reset", r"Reset.*push button")):
        if focused_name(s, p.pid, frame) != name:
            ear.mark()
            s.keys("Tab")
        wait_for(lambda: focused_name(s, p.pid, frame) == name, "Tab to reach %s" % name)
        heard[name] = ear.hears(pattern, "%s with its role and value" % name)
    with open(os.path.join(s.out, "heard-main.txt"), "w") as f:
        f.write("\n".join(s.desktop.speech()) + "\n")

    ear.mark()
    bid, alert = box(s, p.pid, "Micro-pause")
    ear.hears("Micro-pause", "the reminder")
    check(s.active_window() == int(wid), "the reminder took the focus from the main window")
    # Keys typed where the user is (Reset has the focus) are not the box's.
    s.keys("space")
    s.keys("Return")
    # Switching to the box: once the screen reader reads it, the keys
    # typed before have been handled.
    ear.mark()
    # As the user switches to it; the box may still refuse the focus for a
    # moment after it came (some window managers would take it then).
    def switched():
        if box_windows(s) and s.active_window() != int(bid):
            s.x("xdotool", "windowactivate", bid)
        return s.active_window() == int(bid) or not box_windows(s)
    wait_for(switched, "the box to take the focus")
    check(box_windows(s), "keys typed into the main window dismissed the reminder")
    ear.hears(r"OK push button", "the box's button")
    check(boxes_open(s, p.pid) == 1, "keys typed into the main window dismissed the reminder")
    read = ear.since()
    with open(os.path.join(s.out, "heard-box.txt"), "w") as f:
        f.write("\n".join(read) + "\n")
    spoken = sum(u.count("Micro-pause") for u in read)
    check(spoken == 1, "the box's text was said %d times: %r" % (spoken, read))
    s.keys("Return")
    wait_for(lambda: not box_windows(s), "Return to dismiss the box it was given to")
    check(p.poll() is None, "the program ended")


def scenario_dialogs(s, program):
    """The main window shown while the user works in another program says
    nothing of its bars; the Intervals dialog reads each choice's place in
    its group, the About box the program's name and version as it opens."""
    s.seed("[%s]\nMPInterval=200\nRBInterval=100000\n" % KEY)
    ear = Ear(s)
    p = s.program(program)
    wid = main_window(s)
    s.restore(wid)
    looked_at(ear)
    work = xterm(s)
    ear.mark()
    # Long enough for the screen reader to speak a progress bar's change
    # again (it speaks one every 10 s at most): twelve of the bar's ticks,
    # a percent every two.
    mp = wait_for(lambda: s.a11y.one(p.pid, "progress bar", "Micro-pause"), "the micro-pause bar")
    start = s.a11y.value(mp)
    wait_for(lambda: s.a11y.value(mp) - start >= 0.055, "twelve ticks", timeout=TIMEOUT + 12)
    check(not progress_speech(ear.since()), "the bars were spoken while the user was in the xterm: %r" % ear.since())
    check(s.active_window() == int(work), "the xterm lost the focus")

    s.activate(wid)
    ear.mark()
    s.a11y.press(wait_for(lambda: s.a11y.one(p.pid, "menu item", "Intervals"), "the Intervals menu item"))
    s.activate(wait_for(lambda: (s.managed("Intervals") or [None])[0], "the Intervals window"))
    ear.hears(r"OK push button", "the Intervals dialog's first button")
    # OK, Cancel, then the micro-pause group at its selected choice; the
    # screen reader's "where am I" (keypad Enter) tells its place in the group.
    s.keys("Tab", "Tab")
    ear.hears(r"selected radio button", "the selected choice")
    s.keys("KP_Enter")
    ear.hears(r"1 of 4", "the choice's place in its group")
    check(s.a11y.find(p.pid, "dialog", "Intervals"), "the screen reader's key closed the dialog")
    intervals = ear.since()
    s.keys("Escape")
    wait_for(lambda: not s.a11y.find(p.pid, "dialog", "Intervals"), "Escape to close the dialog")

    ear.mark()
    s.a11y.press(wait_for(lambda: s.a11y.one(p.pid, "menu item", "About"), "the About menu item"))
    ear.hears(r"OK push button", "the About box's button")
    about = ear.since()
    with open(os.path.join(s.out, "heard-dialogs.txt"), "w") as f:
        f.write("\n".join(intervals + ["--"] + about) + "\n")
    for text in ("About", "VelkTimer", VERSION_TEXT):
        check(any(text in u for u in about), "the About box was read without %r: %r" % (text, about))
    activate_for_keys(s, wait_for(lambda: (s.managed("About") or [None])[0], "the About window"),
                      wait_for(lambda: s.a11y.one(p.pid, "dialog", "About"), "the About box's accessible"))
    s.keys("Return")
    wait_for(lambda: not s.a11y.find(p.pid, "dialog", "About"), "Return to close the About box")
    check(p.poll() is None, "the program ended")


def scenario_error_box(s, program):
    """An error box, which takes the focus as it opens, is read once: its
    caption, its text, its button."""
    message = "Invalid data type for 'MPInterval'"
    s.seed("[%s]\nMPInterval=junk\nRBInterval=1800\n" % KEY)
    ear = Ear(s)
    # The screen reader sometimes misses a window its process shows within
    # a second or two of starting: such a start, read not at all, is tried
    # again (a box never read fails all the same).
    for attempt in range(3):
        ear.mark()
        p = s.program(program)
        bid, alert = box(s, p.pid, message)
        try:
            ear.hears(r"OK push button", "the error box's button")
        except Failure:
            if attempt == 2:
                raise
            s.desktop.stop_process(p)
            continue
        read = ear.since()
        spoken = sum(u.count(message) for u in read)
        # Missed the same way: its button read alone, from its focus event,
        # and nothing of the window (neither its role nor its text), whose
        # activation came before the reader heard of the new program.
        if not any("alert" in u or message in u for u in read) and attempt < 2:
            s.desktop.stop_process(p)
            continue
        check(spoken == 1, "the error box's text was said %d times: %r" % (spoken, read))
        s.a11y.press(ok_button(s, p.pid, alert))
        check(p.wait(TIMEOUT) == 0, "exit status %s" % p.returncode)
        return


SCENARIOS = {
    "error_box": scenario_error_box,
    "elsewhere": scenario_elsewhere,
    "main": scenario_main,
    "dialogs": scenario_dialogs,
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("scenario", choices=sorted(SCENARIOS))
    args = ap.parse_args()
    started = time.monotonic()
    with Desktop(args.out, orca=True, env={"GTK_THEME": "Adwaita"}, clean_out=True) as d:
        s = Session(d)

        def keep_speech():
            with open(os.path.join(args.out, "failure-speech.txt"), "w") as f:
                f.write("\n".join(d.speech()) + "\n")
            with open(os.path.join(args.out, "failure-a11y.txt"), "w") as f:
                f.write(s.a11y.dump())
        d.on_failure(keep_speech)
        try:
            SCENARIOS[args.scenario](s, os.path.abspath(args.program))
        except Failure as e:
            d.failure(str(e))
            print("FAIL: %s" % e, file=sys.stderr)
            return 1
    warnings = program_warnings(args.out)
    if warnings:
        print("FAIL: the program wrote warnings:\n  " + "\n  ".join(warnings), file=sys.stderr)
        return 1
    print("%s passed in %.1f s" % (args.scenario, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
