#!/usr/bin/python3
"""Checks the desktop harness itself: private folders and environment, that
everything it started is stopped (also what a process left behind, what
ignores SIGTERM, and when the harness itself is told to stop), and that a
failure keeps its screenshot and log.

    selftest.py --out DIR [unittest arguments]
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from harness import Desktop, DesktopError, desktop as desktop_module  # noqa: E402
from harness.desktop import group_members  # noqa: E402

OUT = None


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def wait_gone(pid, timeout=10):
    end = time.monotonic() + timeout
    while alive(pid) and time.monotonic() < end:
        time.sleep(0.02)
    return not alive(pid)


class DesktopTest(unittest.TestCase):
    def out(self):
        return os.path.join(OUT, self._testMethodName)

    def test_private_desktop_and_folders(self):
        caller = os.environ.get("DISPLAY")
        with Desktop(self.out(), clean_out=True, env={"VELK_EXTRA": "1"}) as d:
            env = d.env
            root = d.root
            self.assertRegex(env["DISPLAY"], r"^:\d+$")
            self.assertNotEqual(env["DISPLAY"], caller)
            self.assertIn("window id", d.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).stdout)
            for name in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"):
                self.assertTrue(env[name].startswith(root + os.sep), name)
                self.assertTrue(os.path.isdir(env[name]), name)
            self.assertEqual(os.stat(env["XDG_RUNTIME_DIR"]).st_mode & 0o777, 0o700)
            # Without a bus of its own nothing may autolaunch one.
            self.assertEqual(env["DBUS_SESSION_BUS_ADDRESS"], "disabled:")
            self.assertEqual(env["LANG"], "C.UTF-8")
            self.assertEqual(env["VELK_EXTRA"], "1")
            d.run(["sh", "-c", "echo hello >&2"])
            p = d.spawn("talker", ["sh", "-c", "echo said it"])
            p.wait()
            shot = d.screenshot("root.png")
            self.assertGreater(os.path.getsize(shot), 0)
            xvfb = d.children[0].proc.pid
        self.assertFalse(os.path.exists(root), "the private folders were left")
        self.assertTrue(wait_gone(xvfb), "Xvfb still runs")
        with open(os.path.join(self.out(), "talker.log")) as f:
            self.assertEqual(f.read(), "said it\n")
        for log in ("desktop.log", "xvfb.log", "openbox.log"):
            self.assertTrue(os.path.exists(os.path.join(self.out(), log)), log)

    def test_stops_all_it_started(self):
        old = desktop_module.GRACE
        desktop_module.GRACE = 0.5
        try:
            with Desktop(self.out(), desktop="bare", clean_out=True) as d:
                stubborn = d.spawn("stubborn", ["sh", "-c", "trap '' TERM; while :; do sleep 0.1; done"])
                # The leader ends at once and leaves a process in its group.
                left = d.spawn("leaver", ["sh", "-c", "sleep 300 & echo $!"], stdout=subprocess.PIPE, text=True)
                orphan = int(left.stdout.readline())
                left.stdout.close()
                left.wait()
                self.assertTrue(alive(orphan))
                # By hand, in the middle of a test.
                one = d.spawn("one", ["sleep", "300"])
                d.stop_process(one)
                self.assertFalse(alive(one.pid))
                self.assertTrue(alive(stubborn.pid))
        finally:
            desktop_module.GRACE = old
        self.assertTrue(wait_gone(stubborn.pid, 1), "a process that ignores SIGTERM was left running")
        self.assertTrue(wait_gone(orphan, 1), "what a process left in its group was left running")
        self.assertEqual(group_members(left.pid), [])

    def test_stop_signal_while_starting_a_process(self):
        # A runner's timeout that comes just after a process has started,
        # before the harness has it on its list: it is stopped all the same.
        started = []
        real_popen = subprocess.Popen

        def popen_then_signal(*args, **kw):
            p = real_popen(*args, **kw)
            started.append(p)
            os.kill(os.getpid(), signal.SIGTERM)
            return p
        try:
            with self.assertRaises(SystemExit) as stopped:
                with Desktop(self.out(), desktop="none", clean_out=True) as d:
                    with mock.patch.object(desktop_module.subprocess, "Popen", popen_then_signal):
                        d.spawn("program", ["sleep", "300"])
                    self.fail("the signal did not stop the test")
            self.assertEqual(stopped.exception.code, 128 + signal.SIGTERM)
            self.assertEqual(len(started), 1)
            self.assertTrue(wait_gone(started[0].pid, 1), "a process started as the signal came was left running")
            with open(os.path.join(self.out(), "failure.log")) as f:
                self.assertIn("stopped by SIGTERM", f.read())
        finally:
            for p in started:
                if p.poll() is None:
                    p.kill()
                    p.wait()

    def test_failure_keeps_screenshot_and_log(self):
        dumped = []
        with self.assertRaises(ZeroDivisionError):
            with Desktop(self.out(), desktop="bare", clean_out=True) as d:
                d.on_failure(lambda: dumped.append(True))
                p = d.spawn("program", ["sleep", "300"])
                1 / 0
        self.assertTrue(wait_gone(p.pid), "a failing test left its program running")
        self.assertEqual(dumped, [True])
        self.assertGreater(os.path.getsize(os.path.join(self.out(), "failure.png")), 0)
        with open(os.path.join(self.out(), "failure.log")) as f:
            log = f.read()
        self.assertIn("ZeroDivisionError", log)
        self.assertIn("program pid %d: running" % p.pid, log)

    def test_removes_what_a_killed_harness_left(self):
        # A harness killed outright (SIGKILL) could not remove its folders;
        # the next one does, and leaves those of harnesses still running.
        dead = subprocess.Popen(["true"])
        mark = desktop_module.process_mark(dead.pid)
        dead.wait()
        folders = []
        for owner in (mark, desktop_module.process_mark(os.getpid())):
            folder = tempfile.mkdtemp(prefix=desktop_module.ROOT_PREFIX)
            with open(os.path.join(folder, "owner"), "w") as f:
                f.write(owner)
            folders.append(folder)
        try:
            with Desktop(self.out(), desktop="none", clean_out=True):
                pass
            self.assertFalse(os.path.exists(folders[0]), "a killed harness's folder was kept")
            self.assertTrue(os.path.exists(folders[1]), "a running harness's folder was removed")
        finally:
            for folder in folders:
                shutil.rmtree(folder, ignore_errors=True)

    def test_bus(self):
        with Desktop(self.out(), desktop="none", bus=True, clean_out=True) as d:
            self.assertNotIn("DISPLAY", d.env)
            address = d.env["DBUS_SESSION_BUS_ADDRESS"]
            self.assertNotEqual(address, os.environ.get("DBUS_SESSION_BUS_ADDRESS"))
            r = d.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                       "/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"])
            self.assertEqual(r.returncode, 0, r.stderr)

    @unittest.skipUnless(shutil.which("orca") and shutil.which("speech-dispatcher"), "no screen reader")
    def test_screen_readers_side_by_side(self):
        # Two at once: each under a name of its own, or the second would
        # refuse to start beside the first; each is heard, and stopped with
        # its desktop (it runs in a session of its own, under script(1)).
        with Desktop(os.path.join(self.out(), "a"), a11y=True, orca=True, clean_out=True) as a, \
                Desktop(os.path.join(self.out(), "b"), a11y=True, orca=True, clean_out=True) as b:
            readers = [c.session[0] for d in (a, b) for c in d.children if c.session]
            self.assertEqual(len(readers), 2)
            for d in (a, b):
                self.assertIn("Screen reader on.", d.speech())
        for pid in readers:
            self.assertTrue(wait_gone(pid), "the screen reader %d outlived its desktop" % pid)

    def test_refuses_what_it_cannot_give(self):
        with self.assertRaises(DesktopError):
            Desktop(self.out(), desktop="no-such-desktop")
        # A locale that is not generated would run the test in C unnoticed.
        with self.assertRaises(DesktopError):
            with Desktop(self.out(), desktop="none", locale="xx_XX.UTF-8", clean_out=True):
                pass


class CommandLineTest(unittest.TestCase):
    def cli(self, out, *command, **kw):
        return subprocess.run([sys.executable, HERE, "run", "--out", out, "--clean", "--desktop", "bare", "--",
                               *command], capture_output=True, text=True, timeout=60, **kw)

    def test_status_environment_and_failure(self):
        out = os.path.join(OUT, "cli-fail")
        r = self.cli(out, "sh", "-c", 'echo "$DISPLAY $HOME $VELK_DESKTOP_OUT"; exit 3')
        self.assertEqual(r.returncode, 3)
        display, home, given_out = r.stdout.split()
        self.assertRegex(display, r"^:\d+$")
        self.assertNotEqual(home, os.environ.get("HOME"))
        self.assertEqual(given_out, out)
        self.assertTrue(os.path.exists(os.path.join(out, "failure.png")))
        self.assertTrue(os.path.exists(os.path.join(out, "failure.log")))

        # A skipped test is no failure.
        out = os.path.join(OUT, "cli-skip")
        self.assertEqual(self.cli(out, "sh", "-c", "exit 77").returncode, 77)
        self.assertFalse(os.path.exists(os.path.join(out, "failure.log")))

    def test_timeout(self):
        out = os.path.join(OUT, "cli-timeout")
        r = subprocess.run([sys.executable, HERE, "run", "--out", out, "--clean", "--desktop", "bare",
                            "--timeout", "0.5", "--", "sleep", "300"], capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 124)
        with open(os.path.join(out, "failure.log")) as f:
            self.assertIn("still ran after 0.5 s", f.read())
        with open(os.path.join(out, "desktop.log")) as f:
            sleeper = int(f.read().split("started sleep (pid ")[1].split(")")[0])
        self.assertTrue(wait_gone(sleeper, 1))

    def test_stopped_by_a_signal(self):
        # A test runner's timeout: the harness is told to stop while the
        # command runs, and stops the command and the desktop.
        out = os.path.join(OUT, "cli-signal")
        p = subprocess.Popen([sys.executable, HERE, "run", "--out", out, "--clean", "--desktop", "bare", "--",
                              "sh", "-c", "echo $$; exec sleep 300"], stdout=subprocess.PIPE, text=True)
        command = int(p.stdout.readline())
        p.stdout.close()
        with open(os.path.join(out, "desktop.log")) as f:
            xvfb = int(f.read().split("started xvfb (pid ")[1].split(")")[0])
        p.send_signal(signal.SIGTERM)
        self.assertEqual(p.wait(30), 128 + signal.SIGTERM)
        self.assertTrue(wait_gone(command, 1), "the command outlived the harness")
        self.assertTrue(wait_gone(xvfb, 1), "Xvfb outlived the harness")
        with open(os.path.join(out, "failure.log")) as f:
            self.assertIn("stopped by SIGTERM", f.read())
        self.assertTrue(os.path.exists(os.path.join(out, "failure.png")))


def main():
    global OUT
    args = sys.argv[1:]
    if len(args) < 2 or args[0] != "--out":
        sys.exit(__doc__)
    OUT = os.path.abspath(args[1])
    os.makedirs(OUT, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + args[2:], verbosity=2)


if __name__ == "__main__":
    main()
