#!/usr/bin/python3
"""End-to-end checks of the Debian package as a Linux user gets it: what it
holds, what lintian and the desktop's validators say of it, and the program
started from its files (unpacked with dpkg-deb -x into a private root) the
ways a desktop starts it: the menu entry (gtk-launch, by desktop id), the
login (dex, a real XDG autostart runner), and a second start beside a running
copy, with and without a session bus, on an X server too slow to keep up,
and after the first was killed.

    package_e2e.py --deb FILE --app-id ID --out DIR [--build-dir DIR] SCENARIO

Also cmake --install of the build tree with several prefixes (install).

The desktops are the harness's (private Xvfb, openbox, a bus where asked
for, HOME and XDG folders), which stops every process started on it by its
id; copies a launcher started are stopped by their id as well.
"""

import argparse
import configparser
import gzip
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

# The desktop harness is imported from beside this file; no bytecode cache
# is left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from velk_e2e import KEY, TIMEOUT, Failure, Session, box_windows, check, wait_for  # noqa: E402
from harness import Desktop  # noqa: E402

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
COMMAND = "velktime"
PACKAGE = "velktime"


def run(argv, env=None, ok=(0,)):
    r = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=300)
    check(r.returncode in ok, "%s ended with %d:\n%s%s" % (" ".join(argv), r.returncode, r.stdout, r.stderr))
    return r


def expected_files(app_id):
    files = {
        "/usr/bin/" + COMMAND,
        "/usr/share/applications/%s.desktop" % app_id,
        "/usr/share/metainfo/%s.metainfo.xml" % app_id,
        "/usr/share/icons/hicolor/scalable/apps/%s.svg" % app_id,
        "/usr/share/man/man1/%s.1.gz" % COMMAND,
        "/usr/share/doc/%s/copyright" % PACKAGE,
        "/usr/share/doc/%s/changelog.gz" % PACKAGE,
        "/etc/xdg/autostart/%s.desktop" % app_id,
    }
    files |= {"/usr/share/icons/hicolor/%dx%d/apps/%s.png" % (n, n, app_id) for n in ICON_SIZES}
    return files


def desktop_entry(path):
    cp = configparser.ConfigParser(interpolation=None, strict=True)
    cp.optionxform = str
    cp.read(path)
    return dict(cp["Desktop Entry"])


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", "%s is not a PNG" % path)
    return struct.unpack(">II", head[16:24])


class Unpacked:
    """The package's files below a private root, as dpkg would put them in /."""

    def __init__(self, deb, app_id, parent):
        self.root = os.path.join(parent, "root")
        run(["dpkg-deb", "-x", deb, self.root])
        self.app_id = app_id
        self.root = os.path.realpath(self.root)
        self.bin = os.path.join(self.root, "usr/bin", COMMAND)
        self.share = os.path.join(self.root, "usr/share")
        self.menu_entry = os.path.join(self.share, "applications", app_id + ".desktop")
        self.autostart_entry = os.path.join(self.root, "etc/xdg/autostart", app_id + ".desktop")
        self.metainfo = os.path.join(self.share, "metainfo", app_id + ".metainfo.xml")

    def env(self):
        """A desktop's environment that sees the package as installed."""
        return {
            "PATH": os.path.join(self.root, "usr/bin") + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
            "XDG_DATA_DIRS": self.share + ":/usr/share",
            "XDG_CONFIG_DIRS": os.path.join(self.root, "etc/xdg"),
        }


# Windows and processes of the program, found from outside ----------------


def windows(s):
    """Managed main windows of the program, with their process ids: titled
    "Velk Timer", or while minimized "VelkTime", the name its taskbar entry
    shows (a box has that title too, but is a dialog)."""
    found = []
    for wid in s.managed("Velk Timer") + s.managed("VelkTime"):
        if "_NET_WM_WINDOW_TYPE_NORMAL" not in s.x("xprop", "-id", wid, "_NET_WM_WINDOW_TYPE"):
            continue
        m = re.search(r"= (\d+)", s.x("xprop", "-id", wid, "_NET_WM_PID"))
        if m:
            found.append((wid, int(m.group(1))))
    return found


def running(exe):
    """Process ids whose program is exe."""
    pids = []
    for d in os.listdir("/proc"):
        if d.isdigit():
            try:
                if os.readlink("/proc/%s/exe" % d) == exe:
                    pids.append(int(d))
            except OSError:
                pass
    return pids


def stop_pid(pid):
    """Stops a copy this test started through a launcher (not its child)."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    def gone():
        try:
            os.kill(pid, 0)
            return os.path.exists("/proc/%d" % pid) and open("/proc/%d/stat" % pid).read().split()[2] == "Z"
        except ProcessLookupError:
            return True
    wait_for(gone, "process %d to end" % pid)


def one_window(s, exe):
    """The one main window, once it is mapped, and its process id, which
    must be a copy of exe."""
    wid, pid = wait_for(lambda: (windows(s) or [None])[0], "the main window 'Velk Timer'")
    check(len(windows(s)) == 1, "more than one main window: %s" % windows(s))
    check(os.readlink("/proc/%d/exe" % pid) == exe, "the window belongs to %s, not %s"
          % (os.readlink("/proc/%d/exe" % pid), exe))
    # Listed under the command's own name, as ps, pgrep and task lists
    # show it, however it started itself.
    name = os.path.basename(exe)[:15]
    with open("/proc/%d/comm" % pid) as f:
        comm = f.read().strip()
    check(comm == name, "the process is called %r, not %r" % (comm, name))
    listed = run(["pgrep", "-x", name], ok=(0, 1)).stdout.split()
    check(str(pid) in listed, "pgrep -x %s does not list %d: %s" % (name, pid, listed))
    return wid, pid


class StartupMessages:
    """Startup-notification messages as the desktop's launchers see them:
    sent to the root window, shown by xev."""

    def __init__(self, s):
        self.s = s
        self.log = os.path.join(s.out, "xev.log")
        s.desktop.spawn("xev", ["xev", "-root", "-event", "property"])
        wait_for(self._listening, "xev to listen")

    def _sees(self, what):
        with open(self.log) as f:
            return f.read().count(what)

    def _listening(self):
        self.s.x("xprop", "-root", "-f", "_VELK_PROBE", "8s", "-set", "_VELK_PROBE", "1")
        return self._sees("(_VELK_PROBE)")

    def count(self):
        """How many have begun so far."""
        return self._sees("(_NET_STARTUP_INFO_BEGIN)")


def is_active(s, wid):
    m = re.search(r"# (0x[0-9a-f]+)", s.x("xprop", "-root", "_NET_ACTIVE_WINDOW"))
    return m and int(m.group(1), 16) == int(wid)


def wm_class(s, wid):
    return re.findall(r'"([^"]*)"', s.wm_class(wid))


# Scenarios that need no desktop -------------------------------------------


def scenario_contents(deb, app_id, tmp):
    """Every file the package should hold, and nothing else; nothing outside
    /usr but the login entry; control fields, copyright and what each file
    must be."""
    listing = run(["dpkg-deb", "-c", deb]).stdout
    files = set()
    for line in listing.splitlines():
        path = line.split(None, 5)[5].split(" -> ")[0]
        check(path.startswith("./"), "odd path %r" % path)
        if not line.startswith("d"):
            files.add(path[1:])
    print("Files:\n  " + "\n  ".join(sorted(files)))
    expected = expected_files(app_id)
    check(files == expected, "missing %s, unexpected %s" % (sorted(expected - files), sorted(files - expected)))
    outside = [f for f in files if not f.startswith("/usr/") and f != "/etc/xdg/autostart/%s.desktop" % app_id]
    check(not outside, "files outside /usr: %s" % outside)
    check(re.search(r"^d.* \./etc/xdg/autostart/$", listing, re.M), "no /etc/xdg/autostart folder")

    fields = {f: run(["dpkg-deb", "-f", deb, f]).stdout.strip() for f in
              ("Package", "Version", "Architecture", "Section", "Priority", "Maintainer", "Depends", "Description")}
    print("Control: %s" % fields)
    check(fields["Package"] == PACKAGE, "package name %r" % fields["Package"])
    # The one version the build sets, as the Windows files and the About box give it.
    check(fields["Version"] == os.environ["VELK_VERSION"], "version %r" % fields["Version"])
    check(os.path.basename(deb) == "%s_%s_%s.deb" % (PACKAGE, os.environ["VELK_VERSION"], fields["Architecture"]),
          "the package file is named %s" % os.path.basename(deb))
    check(fields["Section"] == "utils" and fields["Priority"] == "optional", "section/priority %s" % fields)
    # From dpkg-shlibdeps: the libraries the program links to, with the
    # versions its symbols need; and the layer-shell library, which the
    # program loads by name on Wayland.
    for lib in ("libc6", "libglib2.0-0", "libgtk-3-0", "libgtk-layer-shell0"):
        check(re.search(r"(^|, )%s \(>= [^)]+\)" % re.escape(lib), fields["Depends"]),
              "Depends lacks a versioned %s: %s" % (lib, fields["Depends"]))
    check(len(fields["Description"].splitlines()) >= 3, "no long description: %r" % fields["Description"])
    check(re.match(r".+ <[^@ ]+@[^@ ]+>$", fields["Maintainer"]), "Maintainer %r" % fields["Maintainer"])
    print("Size: %d bytes (.deb), Installed-Size %s KiB" % (os.path.getsize(deb),
                                                           run(["dpkg-deb", "-f", deb, "Installed-Size"]).stdout.strip()))

    control = os.path.join(tmp, "control")
    run(["dpkg-deb", "-e", deb, control])
    with open(os.path.join(control, "conffiles")) as f:
        conffiles = f.read().split()
    check(conffiles == ["/etc/xdg/autostart/%s.desktop" % app_id], "conffiles %s" % conffiles)

    u = Unpacked(deb, app_id, tmp)
    with open(os.path.join(u.root, "usr/share/doc", PACKAGE, "copyright")) as f:
        copyright_text = f.read()
    check(copyright_text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"),
          "the copyright file is not in the machine-readable format")
    kind = run(["file", "-b", u.bin]).stdout
    check("ELF 64-bit" in kind and ", stripped" in kind, "the program is %s" % kind)
    check(os.stat(u.bin).st_mode & 0o777 == 0o755, "the program's mode is %o" % (os.stat(u.bin).st_mode & 0o777))
    for n in ICON_SIZES:
        size = png_size(os.path.join(u.share, "icons/hicolor/%dx%d/apps/%s.png" % (n, n, app_id)))
        check(size == (n, n), "the %dx%d icon is %dx%d" % (n, n, *size))
    svg = ET.parse(os.path.join(u.share, "icons/hicolor/scalable/apps/%s.svg" % app_id)).getroot()
    check(svg.tag == "{http://www.w3.org/2000/svg}svg", "the scalable icon is not an SVG")
    with gzip.open(os.path.join(u.share, "man/man1/%s.1.gz" % COMMAND), "rt") as f:
        check(f.read().startswith(".TH VELKTIME 1"), "the man page is not one")

    # One id ties the entries, the icon, the metadata and the window together.
    with open(u.menu_entry, "rb") as a, open(u.autostart_entry, "rb") as b:
        check(a.read() == b.read(), "the login entry differs from the menu entry")
    entry = desktop_entry(u.menu_entry)
    check(entry.get("Exec") == COMMAND and entry.get("TryExec") == COMMAND, "Exec/TryExec %s" % entry)
    check(entry.get("Icon") == app_id and entry.get("StartupWMClass") == app_id, "Icon/StartupWMClass %s" % entry)
    meta = ET.parse(u.metainfo).getroot()
    check(meta.findtext("id") == app_id, "metainfo id %r" % meta.findtext("id"))
    check(meta.findtext("launchable[@type='desktop-id']") == app_id + ".desktop", "metainfo launchable")
    check(meta.findtext("provides/binary") == COMMAND, "metainfo provides")
    check(meta.find("releases/release").get("version") == fields["Version"], "metainfo release is not the package's")


def scenario_install(args, tmp):
    """cmake --install with the prefixes a user gives: the same files below
    the prefix, and the login entry in the configuration folder that
    GNUInstallDirs names for that prefix."""
    cases = [
        ("/usr/local", "/usr/local/etc/xdg/autostart"),
        ("/usr", "/etc/xdg/autostart"),
        ("/opt/velktime", "/etc/opt/velktime/xdg/autostart"),
    ]
    for prefix, autostart in cases:
        dest = os.path.join(tmp, "dest" + prefix.replace("/", "_"))
        run(["cmake", "--install", args.build_dir, "--prefix", prefix, "--strip"], env=dict(os.environ, DESTDIR=dest))
        files = set()
        for d, _, names in os.walk(dest):
            files |= {os.path.join(d, n)[len(dest):] for n in names}
        expected = set()
        for f in expected_files(args.app_id):
            if f.startswith("/etc/xdg/autostart/"):
                expected.add(autostart + f[len("/etc/xdg/autostart"):])
            else:
                expected.add(prefix + f[len("/usr"):])
        check(files == expected, "prefix %s: missing %s, unexpected %s"
              % (prefix, sorted(expected - files), sorted(files - expected)))
        kind = run(["file", "-b", dest + prefix + "/bin/" + COMMAND]).stdout
        check(", stripped" in kind, "prefix %s: the program is %s" % (prefix, kind))
        print("prefix %s: login entry in %s" % (prefix, autostart))


def scenario_lintian(deb, app_id, tmp):
    """lintian, pedantic: no error and no warning."""
    r = run(["lintian", "--pedantic", "--display-info", "--display-experimental", "--no-tag-display-limit", deb], ok=(0, 1, 2))
    tags = [l for l in r.stdout.splitlines() if re.match(r"^[A-Z]: ", l)]
    print("lintian (exit %d):\n  %s" % (r.returncode, "\n  ".join(tags) or "(nothing)"))
    bad = [l for l in tags if l[0] in "EW"]
    check(r.returncode == 0 and not bad, "lintian reports:\n%s%s" % (r.stdout, r.stderr))
    # Shown at info level, and why it stays: see the README.
    check(all(l.split()[2] == "hardening-no-bindnow" for l in tags),
          "lintian has something new to say:\n%s" % "\n".join(tags))


def scenario_validators(deb, app_id, tmp):
    """desktop-file-validate on both entries, appstreamcli on the metadata:
    nothing to report."""
    u = Unpacked(deb, app_id, tmp)
    for path in (u.menu_entry, u.autostart_entry):
        r = run(["desktop-file-validate", path], ok=(0, 1))
        print("desktop-file-validate %s: exit %d %s" % (path[len(u.root):], r.returncode, (r.stdout + r.stderr).strip()))
        check(r.returncode == 0 and not (r.stdout + r.stderr).strip(), "desktop-file-validate: %s%s" % (r.stdout, r.stderr))
    r = run(["appstreamcli", "validate", "--no-net", "--pedantic", u.metainfo], ok=(0, 1, 2, 3))
    print("appstreamcli validate --no-net --pedantic (exit %d):\n%s" % (r.returncode, r.stdout.strip()))
    issues = [l for l in r.stdout.splitlines() if re.match(r"^[EWIP]: ", l)]
    # The one remark, at pedantic level: the id has capitals, as the
    # id of many desktop programs does.
    check(r.returncode == 0 and all(l.startswith("P: ") and "cid-contains-uppercase-letter" in l for l in issues),
          "appstreamcli: %s%s" % (r.stdout, r.stderr))
    # The metadata names the desktop entry that is in the package.
    r = run(["appstreamcli", "validate", "--no-net", "--explain", u.metainfo])
    check("launchable" not in r.stdout, "appstreamcli on the launchable: %s" % r.stdout)


# Scenarios on a private desktop -------------------------------------------


def scenario_menu_entry(s, u):
    """The desktop entry found by its id in XDG_DATA_DIRS starts the
    package's program; its icon is found in the package's hicolor theme;
    the window carries the entry's id as WM_CLASS."""
    entry = desktop_entry(u.menu_entry)
    lookup = ("import sys, gi; gi.require_version('Gtk', '3.0'); from gi.repository import Gtk; "
              "t = Gtk.IconTheme.get_default(); "
              "print('\\n'.join((lambda i: i.get_filename() if i else '')(t.lookup_icon(sys.argv[1], n, f)) "
              "for n, f in ((16, 0), (48, 0), (256, 0), (100, 0))))")
    found = s.x("/usr/bin/python3", "-c", lookup, entry["Icon"]).split("\n")
    # 100 pixels: no PNG has that size, the scalable icon fits it exactly.
    hicolor = os.path.join(u.share, "icons/hicolor")
    want = ["%s/%s/apps/%s.%s" % (hicolor, d, u.app_id, ext)
            for d, ext in (("16x16", "png"), ("48x48", "png"), ("256x256", "png"), ("scalable", "svg"))]
    check(found[:4] == want, "the icon theme finds %s, not %s" % (found, want))

    # Its output goes to a file (the program it starts inherits it).
    launcher = s.desktop.spawn("gtk-launch", ["gtk-launch", u.app_id])
    launcher.wait(TIMEOUT)
    with open(os.path.join(s.out, "gtk-launch.log")) as log:
        check(launcher.returncode == 0, "gtk-launch %s: %s" % (u.app_id, log.read()))
    wid, pid = one_window(s, u.bin)
    try:
        check(wm_class(s, wid) == [entry["StartupWMClass"]] * 2 == [u.app_id] * 2,
              "WM_CLASS %s does not match StartupWMClass %s" % (wm_class(s, wid), entry["StartupWMClass"]))
        check(s.wm_state(wid) == "Iconic", "the program does not start minimized")
    finally:
        stop_pid(pid)


def scenario_autostart(s, u):
    """Logging in (dex -a, which follows the XDG autostart rules) starts the
    program from the package's entry in /etc/xdg/autostart; the user's copy
    of that entry with Hidden=true, which desktops write when the user turns
    it off, keeps it from starting; with Hidden=false it starts again."""
    user_dir = os.path.join(s.env["XDG_CONFIG_HOME"], "autostart")
    os.makedirs(user_dir)
    user_copy = os.path.join(user_dir, u.app_id + ".desktop")
    with open(u.autostart_entry) as f:
        system_text = f.read()
    cases = [
        ("no copy of the user's", None, True),
        ("the user turned it off", "Hidden=true\n", False),
        ("the user turned it on again", "Hidden=false\n", True),
    ]
    for name, extra, starts in cases:
        if extra is None:
            if os.path.exists(user_copy):
                os.remove(user_copy)
        else:
            with open(user_copy, "w") as f:
                f.write(system_text + extra)
        # Its output goes to a file (the program it starts inherits it).
        log_name = "dex-%d" % cases.index((name, extra, starts))
        login = s.desktop.spawn(log_name, ["dex", "--autostart", "--verbose"])
        login.wait(TIMEOUT)
        with open(os.path.join(s.out, log_name + ".log")) as log:
            out = log.read()
        check(login.returncode == 0, "dex: %s" % out)
        if starts:
            wid, pid = one_window(s, u.bin)
            check(s.wm_state(wid) == "Iconic", "%s: the program does not start minimized" % name)
            stop_pid(pid)
        else:
            # dex has started whatever it was going to: its launch returns
            # once the new program runs.
            check(not running(u.bin), "%s: the program started: %s" % (name, out))
            check(not windows(s), "%s: a window showed" % name)


def scenario_second_start(s, u):
    """A second start while the first runs, as from a launcher, while the
    user works in another window: the first's window is restored and gets
    the focus, the second ends with status 0 and ends the launcher's
    startup notification, reads no setting (a broken one would show an
    error) and writes none; no second window, no box."""
    first = s.desktop.spawn("first", [u.bin])
    wid, pid = one_window(s, u.bin)
    check(pid == first.pid, "the window is not the first copy's")
    wait_for(lambda: s.wm_state(wid) == "Iconic", "the first copy to start minimized")
    # A value the second would fail on, were it to read the settings.
    broken = "[%s]\nMPInterval=junk\nRBInterval=1800\n" % KEY
    s.seed(broken)
    # The user works in another window.
    s.desktop.spawn("xterm", ["xterm", "-title", "work"])
    work = wait_for(lambda: (s.managed("work") or [None])[0], "the xterm")
    startup = StartupMessages(s)

    for attempt in ("first", "again"):
        s.activate(work)
        wait_for(lambda: is_active(s, work), "the xterm to have the focus")
        messages = startup.count()
        # As a launcher starts it, with a startup-notification id.
        env = dict(s.env, DESKTOP_STARTUP_ID="velk-second-%s_TIME0" % attempt)
        second = s.desktop.spawn("second", [u.bin], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            out = second.communicate(timeout=TIMEOUT)[0].decode()
        except subprocess.TimeoutExpired:
            raise Failure("the second start (%s) did not end" % attempt)
        check(second.returncode == 0, "the second start (%s) ended with %d: %s" % (attempt, second.returncode, out))
        wait_for(lambda: s.wm_state(wid) == "Normal" and s.viewable(wid), "the first copy's window to be restored")
        wait_for(lambda: is_active(s, wid), "the first copy's window to have the focus")
        # The launcher's busy cursor ends: the second start said it is over.
        wait_for(lambda: startup.count() > messages, "the startup-complete message")
        check(first.poll() is None, "the first copy ended")
        check(windows(s) == [(wid, pid)], "another main window: %s" % windows(s))
        check(not box_windows(s), "a box showed")
        with open(s.settings) as f:
            check(f.read() == broken, "the settings were written")
        s.screenshot(wid, "restored-%s.png" % attempt)
        s.desktop.screenshot("desktop-restored-%s.png" % attempt)
        # Minimized again, as the user leaves it.
        s.x("xdotool", "windowminimize", "--sync", wid)
        wait_for(lambda: s.wm_state(wid) == "Iconic", "the window to minimize again")


def scenario_second_start_busy(s, u):
    """Second starts on a machine too busy for the X server to keep up (see
    BUSY_X): each still ends with status 0 and ends the launcher's startup
    notification. An X server that finds a connection closed before it has
    read the last requests sent on it drops them, so a copy that only
    flushed its message before ending left the busy cursor spinning."""
    first = s.desktop.spawn("first", [u.bin])
    one_window(s, u.bin)
    startup = StartupMessages(s)
    for attempt in range(3):
        messages = startup.count()
        env = dict(s.env, DESKTOP_STARTUP_ID="velk-busy-%d_TIME0" % attempt)
        second = s.desktop.spawn("second", [*SLOW_WRITES, u.bin], env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT)
        try:
            out = second.communicate(timeout=TIMEOUT)[0].decode()
        except subprocess.TimeoutExpired:
            raise Failure("the second start (%d) did not end" % attempt)
        check(second.returncode == 0, "the second start (%d) ended with %d: %s" % (attempt, second.returncode, out))
        wait_for(lambda: startup.count() > messages, "the startup-complete message of start %d" % attempt)
        check(first.poll() is None, "the first copy ended")


def scenario_killed(s, u):
    """After kill -9 of the first copy, the next start is a first copy (it
    runs and shows its window), and a start after that finds it."""
    first = s.desktop.spawn("first", [u.bin])
    one_window(s, u.bin)
    first.send_signal(signal.SIGKILL)
    first.wait(TIMEOUT)
    wait_for(lambda: not windows(s), "the killed copy's window to go")
    leftovers = sorted(os.listdir(s.env["XDG_RUNTIME_DIR"]))
    check(any(f.endswith(".lock") for f in leftovers), "no lock file: %s" % leftovers)

    next_one = s.desktop.spawn("next", [u.bin])
    wid, pid = one_window(s, u.bin)
    check(pid == next_one.pid, "the window is not the new copy's")
    check(not box_windows(s), "a box showed")
    third = s.desktop.spawn("third", [u.bin])
    check(third.wait(TIMEOUT) == 0, "the start after it did not end with 0")
    wait_for(lambda: s.wm_state(wid) == "Normal", "the new copy's window to be restored")
    check(next_one.poll() is None, "the new copy ended")


PLAIN = {
    "contents": scenario_contents,
    "lintian": scenario_lintian,
    "validators": scenario_validators,
}
# What a busy machine does now and then, made to happen nearly every time:
# Xvfb runs under strace, which holds back each of its waits for its
# clients by 10 ms, and the second copy under strace, which holds back each
# of its writes by 2 ms. So the server has looked for more from the second
# copy and found nothing before its last requests come, and looks again
# only once it has ended.
BUSY_X = ("strace", "-qq", "-o", "/dev/null", "-e", "trace=epoll_wait,epoll_pwait",
          "-e", "inject=epoll_wait,epoll_pwait:delay_enter=10000")
SLOW_WRITES = ("strace", "-qq", "-o", "/dev/null", "-e", "trace=writev,write", "-e",
               "inject=writev,write:delay_enter=2000")
DESKTOP = {
    # name: (scenario, with a session bus[, the X server's wrapper])
    "menu_entry": (scenario_menu_entry, True),
    "autostart": (scenario_autostart, False),
    "second_start_bus": (scenario_second_start, True),
    "second_start_nobus": (scenario_second_start, False),
    "second_start_busy": (scenario_second_start_busy, False, BUSY_X),
    "killed": (scenario_killed, False),
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--deb", required=True)
    ap.add_argument("--app-id", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--build-dir", help="the build tree, for the install scenario")
    ap.add_argument("scenario", choices=sorted(list(PLAIN) + list(DESKTOP) + ["install"]))
    args = ap.parse_args()
    deb = os.path.abspath(args.deb)
    started = time.monotonic()
    tmp = os.path.realpath(tempfile.mkdtemp(prefix="velk-package-"))
    try:
        if args.scenario in DESKTOP:
            fn, bus, *x_wrapper = DESKTOP[args.scenario]
            u = Unpacked(deb, args.app_id, tmp)
            with Desktop(args.out, desktop="openbox", bus=bus, env=dict(u.env(), GTK_THEME="Adwaita"),
                         clean_out=True, x_wrapper=x_wrapper[0] if x_wrapper else ()) as d:
                try:
                    fn(Session(d), u)
                except Failure as e:
                    d.failure(str(e))
                    print("FAIL: %s" % e, file=sys.stderr)
                    return 1
                finally:
                    # Copies a launcher started are no children of the
                    # desktop's; the program's path is this run's own.
                    for pid in running(u.bin):
                        stop_pid(pid)
        else:
            shutil.rmtree(args.out, ignore_errors=True)
            os.makedirs(args.out)
            try:
                if args.scenario == "install":
                    scenario_install(args, tmp)
                else:
                    PLAIN[args.scenario](deb, args.app_id, tmp)
            except Failure as e:
                print("FAIL: %s" % e, file=sys.stderr)
                return 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("%s passed in %.1f s" % (args.scenario, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
