"""A private desktop for one test or one benchmark run: an X server of its
own, a window manager (or another desktop from DESKTOPS), optionally a
session bus with the accessibility bus ready, and private HOME and XDG
folders. Every process it starts is tracked by process id, in a process
group of its own, and stopped when the desktop closes, however the test
ends. Logs and screenshots go to the test's out/ folder and stay there.

    with Desktop(out, desktop="openbox", bus=True, a11y=True) as d:
        p = d.spawn("program", [path])
        d.screenshot("main-window.png")

With orca=True a screen reader listens too (Orca, speaking to a private
speech-dispatcher that makes no sound); d.speech() is what it has said.
"""

import contextlib
import os
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field

POLL = 0.02
TIMEOUT = 20.0  # generous: a loaded machine may give a test two cores
GRACE = 3.0  # between SIGTERM and SIGKILL
ROOT_PREFIX = "velk-desktop-"
# The accessibility bindings are Debian's, for Debian's own python.
DEBIAN_PYTHON = "/usr/bin/python3"
HERE = os.path.dirname(os.path.abspath(__file__))
# What Orca would say, one line of its debug output per utterance.
SPEECH_LINE = re.compile(r"SPEECH OUTPUT: '(.*)'(\{.*\})?\s*$")

# What the caller's environment says about its own desktop, session and
# language never reaches the private one.
SCRUBBED = re.compile(r"^(DISPLAY|WAYLAND_DISPLAY|WAYLAND_SOCKET|XAUTHORITY|DBUS_SESSION_BUS_ADDRESS|"
                      r"AT_SPI_BUS_ADDRESS|SESSION_MANAGER|DESKTOP_SESSION|XDG_.*|HOME|LANG|LANGUAGE|LC_.*|"
                      r"GDK_.*|GTK_.*|NO_AT_BRIDGE|WINEPREFIX)$")


class DesktopError(Exception):
    pass


def poll(fn, timeout=TIMEOUT):
    """Calls fn every POLL seconds until it returns something true, and
    returns that; None at the time limit."""
    end = time.monotonic() + timeout
    while True:
        value = fn()
        if value or time.monotonic() >= end:
            return value
        time.sleep(POLL)


# Readiness checks of desktop parts, polled until true -------------------


def wm_ready(d):
    """An EWMH window manager has announced itself on the root window."""
    return "window id" in d.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).stdout


def openbox_ready(d):
    """openbox has announced itself and handles the events that reach it.
    It announces itself before its event loop runs, and leaves what came
    in between (a window's map request, say) unhandled until a later event
    wakes it: on a slow X server the program's window never showed. Desktop
    names taken off the root window are put back by that loop only; until
    they are back, a property changed on the root is an event to wake it."""
    if not wm_ready(d):
        return False
    names = "=" in d.run(["xprop", "-root", "_NET_DESKTOP_NAMES"]).stdout
    if getattr(d, "_wm_names_taken", False):
        if not names:
            d.run(["xprop", "-root", "-f", "_VELK_HARNESS_WAKE", "32c", "-set", "_VELK_HARNESS_WAKE", "1"])
        return names
    if names:  # set by openbox as it starts; taken off, to be put back
        d.run(["xprop", "-root", "-remove", "_NET_DESKTOP_NAMES"])
        d._wm_names_taken = True
    return False


def shows_window(wm_class):
    """A check that a window of this class is on screen (e.g. a panel)."""
    def ready(d):
        return d.run(["xdotool", "search", "--onlyvisible", "--class", wm_class]).stdout.strip() != ""
    ready.__name__ = "shows_window(%s)" % wm_class
    return ready


def all_ready(*checks):
    """A check that every one of these checks holds (e.g. a session's window
    manager and its panel)."""
    def ready(d):
        return all(check(d) for check in checks)
    ready.__name__ = "all_ready(%s)" % ", ".join(c.__name__ for c in checks)
    return ready


def gnome_shell_started(d):
    """GNOME Shell has started (its window manager announces itself a
    second earlier), in the overview it starts in, as after a login: the
    shell holds a grab then."""
    with open(os.path.join(d.out, "gnome-shell.log"), errors="replace") as f:
        return "GNOME Shell started" in f.read()


def gnome_shell_ready(d):
    """GNOME Shell has started and left its overview, which would take the
    keys typed next."""
    if not gnome_shell_started(d):
        return False
    d.run(["xdotool", "key", "Escape"])
    return True


def xwayland_display(part):
    """A function answering the X display of the Xwayland that the
    desktop's process PART started as its child (a compositor's), or None
    while there is none. The compositor picks the display number itself,
    through the lock files in /tmp as Xvfb does, and hands it to Xwayland
    on its command line."""
    def display(d):
        with d._lock:
            parents = [c.proc.pid for c in d.children if c.name == part]
        for pid in parents:
            for child in children_of(pid):
                try:
                    with open("/proc/%d/cmdline" % child) as f:
                        argv = f.read().split("\0")
                except OSError:
                    continue
                if os.path.basename(argv[0]) == "Xwayland":
                    return next((a for a in argv[1:] if re.fullmatch(r":\d+", a)), None)
        return None
    display.__name__ = "xwayland_display(%s)" % part
    return display


def xwayland_wm_ready(part):
    """A check that PART's Xwayland is up and its X window manager (the
    compositor) has announced itself there."""
    find = xwayland_display(part)
    def ready(d):
        display = find(d)
        return display and "window id" in d.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                env=dict(d.env, DISPLAY=display)).stdout
    ready.__name__ = "xwayland_wm_ready(%s)" % part
    return ready


def wayland_ready(d):
    """The compositor's socket exists in the private runtime folder."""
    return os.path.exists(os.path.join(d.env["XDG_RUNTIME_DIR"], d.env["WAYLAND_DISPLAY"]))


@dataclass(frozen=True)
class Part:
    """One process of a desktop. argv and env values may name {display},
    {wayland}, {runtime}, {home}, {out}, {width} and {height}."""
    name: str
    argv: tuple
    ready: object = None  # ready(desktop) -> bool, polled after the start
    env: dict = field(default_factory=dict)


@dataclass(frozen=True)
class Kind:
    """A desktop: whether it runs on a private Xvfb, whether it needs a
    session bus, its processes in start order, what its clients get in
    their environment (e.g. WAYLAND_DISPLAY, GDK_BACKEND), and how a
    picture of it is taken ({path}, {window} and the names of Part)."""
    parts: tuple = ()
    x11: bool = True
    bus: bool = False
    # A private bus standing in for the system bus (DBUS_SYSTEM_BUS_ADDRESS):
    # some shells will not start without one.
    system_bus: bool = False
    env: dict = field(default_factory=dict)
    screenshot: tuple = ("import", "-window", "{window}", "{path}")
    # Where the clients' X display is not the Xvfb (a Wayland compositor
    # running as a window on it, with Xwayland): a function answering it,
    # asked once the parts are ready. The Xvfb stays the screen, keyboard
    # and pointer the user has (input_display): keys and clicks go through
    # the compositor as a person's would.
    clients_display: object = None


# The desktops a test can ask for; adding one is one entry here.
DESKTOPS = {
    # Folders only, no display (e.g. making a Wine prefix).
    "none": Kind(x11=False),
    # An X server and no window manager.
    "bare": Kind(),
    "openbox": Kind(parts=(Part("openbox", ("openbox", "--sm-disable"), ready=openbox_ready),)),
    # With a session bus, and openbox kept from starting GIO's daemon for
    # remote files itself (it would, where gvfs is installed), so that a
    # daemon on the bus was started by the program under test.
    "openbox-local-files": Kind(bus=True, parts=(Part("openbox", ("openbox", "--sm-disable"), ready=openbox_ready,
                                                      env={"GIO_USE_VFS": "local"}),)),
    # Window managers with a real panel, and GNOME's window manager on X11;
    # panels label an entry by its window's _NET_WM_NAME and draw its
    # _NET_WM_ICON. xfce4-panel and mutter need the session bus.
    "openbox+tint2": Kind(parts=(Part("openbox", ("openbox", "--sm-disable"), ready=openbox_ready),
                                 Part("tint2", ("tint2",), ready=shows_window("tint2")))),
    "xfwm4+xfce4-panel": Kind(bus=True, parts=(
        Part("xfwm4", ("xfwm4", "--compositor=off", "--sm-client-disable"), ready=wm_ready),
        Part("xfce4-panel", ("xfce4-panel", "--sm-client-disable"), ready=shows_window("xfce4-panel")))),
    "mutter-x11": Kind(bus=True, parts=(Part("mutter", ("mutter", "--x11", "--replace", "--sm-disable"),
                                             ready=wm_ready),)),
    # KDE Plasma on X11: KWin and the shell with its task manager.
    "kwin-x11+plasmashell": Kind(bus=True, parts=(
        Part("kwin", ("kwin_x11", "--replace"), ready=wm_ready, env={"KDE_FULL_SESSION": "true"}),
        Part("plasmashell", ("plasmashell", "--no-respawn"), ready=shows_window("plasmashell"),
             env={"KDE_FULL_SESSION": "true"}))),
    # KDE Plasma's default path on Wayland: KWin as the compositor (a window
    # on the Xvfb, which gives it a real keyboard and pointer) with
    # Xwayland, where X11 programs run. Its binary carries a file
    # capability that a container may refuse to execute: a plain copy
    # (named as it is, which KWin's platform plugin checks) runs the same
    # program.
    "kwin-wayland+xwayland": Kind(bus=True, env={"WAYLAND_DISPLAY": "velk-wayland", "XDG_SESSION_TYPE": "wayland",
                                                 "KDE_FULL_SESSION": "true", "XDG_CURRENT_DESKTOP": "KDE"},
                                  parts=(Part("kwin", ("sh", "-c", "cp /usr/bin/kwin_wayland {runtime}/kwin_wayland && "
                                                       "exec {runtime}/kwin_wayland --x11-display {display} --xwayland "
                                                       "--socket {wayland} --width {width} --height {height}"),
                                              ready=all_ready(wayland_ready, xwayland_wm_ready("kwin")),
                                              # Scripts' print() goes to its log (what tests ask KWin).
                                              env={"QT_LOGGING_RULES": "kwin_scripting.debug=true"}),),
                                  clients_display=xwayland_display("kwin")),
    # LXQt's panel on its usual window manager.
    "openbox+lxqt-panel": Kind(bus=True, parts=(Part("openbox", ("openbox", "--sm-disable"), ready=openbox_ready),
                                                Part("lxqt-panel", ("lxqt-panel",),
                                                     ready=shows_window("lxqt-panel")))),
    # MATE: marco and its panel.
    "marco+mate-panel": Kind(bus=True, parts=(Part("marco", ("marco", "--no-composite", "--sm-disable"),
                                                   ready=wm_ready),
                                              Part("mate-panel", ("mate-panel",), ready=shows_window("mate-panel")))),
    # GNOME Shell and Cinnamon on X11, each its own window manager and panel.
    "gnome-shell-x11": Kind(bus=True, system_bus=True, parts=(
        Part("gnome-shell", ("gnome-shell", "--x11", "--replace", "--sm-disable"), ready=gnome_shell_ready,
             env={"XDG_SESSION_TYPE": "x11", "XDG_CURRENT_DESKTOP": "GNOME"}),)),
    # GNOME Shell left in the overview it starts in (a login opens it).
    "gnome-shell-x11-overview": Kind(bus=True, system_bus=True, parts=(
        Part("gnome-shell", ("gnome-shell", "--x11", "--replace", "--sm-disable"), ready=gnome_shell_started,
             env={"XDG_SESSION_TYPE": "x11", "XDG_CURRENT_DESKTOP": "GNOME"}),)),
    # A Cinnamon login: the session starts the window manager and shell and
    # the login entries (XDG autostart).
    "cinnamon-session": Kind(bus=True, system_bus=True, parts=(
        Part("cinnamon-session", ("cinnamon-session", "--session", "cinnamon"), ready=wm_ready,
             env={"XDG_SESSION_TYPE": "x11", "XDG_CURRENT_DESKTOP": "X-Cinnamon"}),)),
    # An LXQt login: its session asks for a window manager once, in its
    # settings, and starts it, the panel and the login entries.
    "lxqt-session": Kind(bus=True, parts=(
        Part("lxqt-session", ("sh", "-c", "mkdir -p {home}/.config/lxqt && "
                              "printf '[General]\\nwindow_manager=openbox\\n' > {home}/.config/lxqt/session.conf && "
                              "exec lxqt-session"), ready=all_ready(wm_ready, shows_window("lxqt-panel")),
             env={"XDG_SESSION_TYPE": "x11", "XDG_CURRENT_DESKTOP": "LXQt"}),)),
    # A MATE login. The session waits for each component it requires to
    # register with it, up to half a minute for one that does not: here
    # the file manager and settings daemon are not installed and the panel
    # never registers, so it requires only marco, and the panel is started
    # beside it, as in the "marco+mate-panel" desktop.
    "mate-session": Kind(bus=True, parts=(
        Part("mate-session", ("sh", "-c", "gsettings set org.mate.session required-components-list "
                              "\"['windowmanager']\" && "
                              "gsettings set org.mate.session default-session '[]' && "
                              "exec mate-session"), ready=wm_ready,
             env={"XDG_SESSION_TYPE": "x11", "XDG_CURRENT_DESKTOP": "MATE"}),
        Part("mate-panel", ("mate-panel",), ready=shows_window("mate-panel"),
             env={"XDG_SESSION_TYPE": "x11", "XDG_CURRENT_DESKTOP": "MATE"}))),
    # A KDE Plasma login: its start script starts the session (kwin_x11,
    # plasmashell) and the login entries; ready once the shell's panel is.
    "plasma-session": Kind(bus=True, parts=(
        Part("startplasma", ("startplasma-x11",), ready=all_ready(wm_ready, shows_window("plasmashell")),
             env={"XDG_SESSION_TYPE": "x11", "XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true"}),)),
    # A GNOME login on X11, the session itself starting GNOME Shell and the
    # login entries (--builtin: no systemd user instance to hand them to).
    "gnome-session": Kind(bus=True, system_bus=True, parts=(
        Part("gnome-session", ("gnome-session", "--session=gnome", "--builtin"), ready=wm_ready,
             env={"XDG_SESSION_TYPE": "x11", "XDG_CURRENT_DESKTOP": "GNOME"}),)),
    "cinnamon": Kind(bus=True, system_bus=True, parts=(
        Part("cinnamon", ("cinnamon", "--replace", "--sm-disable"), ready=wm_ready,
             env={"XDG_SESSION_TYPE": "x11", "XDG_CURRENT_DESKTOP": "X-Cinnamon"}),)),
    # Window managers with a taskbar of their own, which (as installed)
    # focus every window that maps.
    "icewm": Kind(parts=(Part("icewm", ("icewm",), ready=wm_ready),)),
    # fluxbox with its own toolbar; without a wallpaper, which would open a
    # message window at its start (no wallpaper setter is installed).
    "fluxbox": Kind(parts=(Part("fluxbox", ("sh", "-c", "mkdir -p {home}/.fluxbox && "
                                            "echo 'background: none' > {home}/.fluxbox/overlay && "
                                            "echo 'session.styleOverlay: {home}/.fluxbox/overlay' > {home}/.fluxbox/init && "
                                            "exec fluxbox"), ready=wm_ready),)),
}


@dataclass
class Child:
    name: str
    proc: subprocess.Popen
    argv: list
    log: object = None
    # A process it started in a session of its own (a terminal's child),
    # as (pid, process_mark): its group is stopped with it.
    session: tuple = None


class Desktop:
    def __init__(self, out, desktop="openbox", bus=False, a11y=False, locale=None, screen="1024x768x24",
                 env=None, clean_out=False, x_wrapper=(), orca=False):
        if desktop not in DESKTOPS:
            raise DesktopError("no desktop %r; known: %s" % (desktop, ", ".join(sorted(DESKTOPS))))
        self.kind = DESKTOPS[desktop]
        self.name = desktop
        self.out = os.path.abspath(out)
        self.orca = orca
        self.a11y = a11y or orca
        self.bus = bus or self.a11y or self.kind.bus
        self.locale = locale
        self.screen = screen
        # A command the X server runs under, as its child (e.g. strace,
        # to make it slow to get to its clients).
        self.x_wrapper = tuple(x_wrapper)
        self.extra_env = dict(env or {})
        self.clean_out = clean_out
        self.children = []  # stopped in reverse order
        self.failure_hooks = []
        self.failed = False
        self.root = None
        self.input_display = None
        self._old_signals = {}
        self._signalled = None
        self._holding = False  # a stop signal now waits for the end of a spawn
        self._held = None
        self._lock = threading.Lock()

    # life cycle

    def __enter__(self):
        try:
            self.start()
        except BaseException as e:
            self.failure("the desktop did not start: %s" % e)
            self.stop()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        if self.failed or exc_type is None:
            pass
        elif self._signalled:
            # A test runner's timeout, most likely: what did the screen show?
            self.failure("stopped by %s" % signal.Signals(self._signalled).name)
        elif not issubclass(exc_type, SystemExit):
            self.failure("%s: %s" % (exc_type.__name__, exc))
        self.stop()
        return False

    def start(self):
        if self.clean_out:
            shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out, exist_ok=True)
        self._log_file = open(os.path.join(self.out, "desktop.log"), "a")
        self._catch_signals()
        self._make_folders()
        self.log("desktop %s in %s" % (self.name, self.root))
        if self.kind.x11:
            self._start_x()
        if self.kind.system_bus:
            self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self._new_bus("system-bus")
        if self.bus:
            self._start_bus()
        else:
            # Nothing may autolaunch a bus that would outlive the test.
            self.env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
        # What the clients get, e.g. the Wayland socket the compositor is
        # told to make.
        self.env.update({k: self._fill(v) for k, v in self.kind.env.items()})
        for part in self.kind.parts:
            self._start_part(part)
        self.input_display = self.env.get("DISPLAY")
        if self.kind.clients_display:
            self.env["DISPLAY"] = self.kind.clients_display(self)
            self.log("clients on display %s, input and screen on %s" % (self.env["DISPLAY"], self.input_display))
        if self.a11y:
            self._wake_a11y()
        if self.orca:
            self._start_orca()
        self.log("ready")

    def stop(self):
        """Stops every process started here, newest first, and removes the
        private folders; the out/ folder stays."""
        # A second ^C or SIGTERM must not cut the stopping short.
        for sig in self._old_signals:
            signal.signal(sig, signal.SIG_IGN)
        with self._lock:
            children, self.children = self.children, []
        for child in reversed(children):
            self._stop_child(child)
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)
            self.root = None
        self._restore_signals()
        if getattr(self, "_log_file", None):
            self.log("stopped")
            self._log_file.close()
            self._log_file = None

    # environment

    def _make_folders(self):
        remove_abandoned()
        self.root = tempfile.mkdtemp(prefix=ROOT_PREFIX)
        with open(os.path.join(self.root, "owner"), "w") as f:
            f.write(process_mark(os.getpid()))
        home = os.path.join(self.root, "home")
        run = os.path.join(self.root, "run")
        for d in (home, run):
            os.makedirs(d, mode=0o700)
            os.chmod(d, 0o700)  # whatever the umask
        env = {k: v for k, v in os.environ.items() if not SCRUBBED.match(k)}
        env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
            "XDG_RUNTIME_DIR": run,
            "LANG": self._checked_locale(),
        })
        for k in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"):
            os.makedirs(env[k], mode=0o700)
        env.update(self.extra_env)
        self.env = env

    def _checked_locale(self):
        if not self.locale:
            return "C.UTF-8"
        # A locale that is not generated would silently run the test in C.
        have = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
        norm = lambda s: s.lower().replace("utf-8", "utf8")
        if norm(self.locale) not in map(norm, have):
            raise DesktopError("locale %s is not generated (locale -a: %s)" % (self.locale, " ".join(have)))
        return self.locale

    def _fill(self, text, **more):
        width, height = self.screen.split("x")[:2]
        return text.format(display=self.env.get("DISPLAY", ""), wayland=self.env.get("WAYLAND_DISPLAY", ""),
                           runtime=self.env["XDG_RUNTIME_DIR"], home=self.env["HOME"], out=self.out,
                           width=width, height=height, **more)

    # desktop parts

    def _start_x(self):
        r, w = os.pipe()
        try:
            self.spawn("xvfb", [*self.x_wrapper, "Xvfb", "-displayfd", str(w), "-screen", "0", self.screen,
                                "-nolisten", "tcp", "-noreset"], pass_fds=(w,))
        finally:
            os.close(w)
        # Xvfb picks a free display and writes its number once it accepts
        # connections: reading it is the readiness wait.
        self.env["DISPLAY"] = ":" + self._read_line(r, "Xvfb to report its display")
        self.log("display %s" % self.env["DISPLAY"])

    def _start_bus(self):
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._new_bus("dbus")

    def _new_bus(self, name):
        r, w = os.pipe()
        try:
            self.spawn(name, ["dbus-daemon", "--session", "--nofork", "--print-address=%d" % w], pass_fds=(w,))
        finally:
            os.close(w)
        return self._read_line(r, "the %s to report its address" % name.replace("-", " "))

    def _start_part(self, part):
        self.spawn(part.name, [self._fill(a) for a in part.argv],
                   env=dict(self.env, **{k: self._fill(v) for k, v in part.env.items()}))
        if part.ready and not poll(lambda: part.ready(self)):
            raise DesktopError("%s did not become ready within %.0f s" % (part.name, TIMEOUT))
        self.log("%s ready" % part.name)

    def _wake_a11y(self):
        # The accessibility bus starts on demand from the session bus; ask
        # for it now, so that a program started next finds it at once.
        touch = "import gi; gi.require_version('Atspi', '2.0'); from gi.repository import Atspi; " \
                "Atspi.get_desktop(0).get_child_count()"
        r = self.run([DEBIAN_PYTHON, "-c", touch], timeout=TIMEOUT)
        if r.returncode != 0:
            raise DesktopError("the accessibility bus did not start: %s" % r.stderr.strip())
        self.log("accessibility bus ready")

    def _start_orca(self):
        home, config = self.env["HOME"], self.env["XDG_CONFIG_HOME"]
        # Speech that goes nowhere: the dummy module plays through libao,
        # whose null driver needs no sound card. Without it the module fails
        # and Orca starts a speech-dispatcher of its own.
        with open(os.path.join(home, ".libao"), "w") as f:
            f.write("default_driver=null\n")
        speechd = os.path.join(config, "speech-dispatcher")
        os.makedirs(speechd, mode=0o700, exist_ok=True)
        with open(os.path.join(speechd, "speechd.conf"), "w") as f:
            f.write('DisableAutoSpawn\nAddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n'
                    'AudioOutputMethod "libao"\nLogDir "%s"\n' % self.out)
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        self.spawn("speechd", ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", speechd])
        if not poll(lambda: os.path.exists(socket)):
            raise DesktopError("speech-dispatcher did not make its socket within %.0f s" % TIMEOUT)
        self.log("speech-dispatcher ready")
        # Orca writes its debug output block by block to a file, line by
        # line to a terminal: script(1) gives it one and keeps what it wrote.
        # Its name is its own (orca_named.py says why), per desktop.
        self._orca_log = os.path.join(self.out, "orca.log")
        name = "orca-" + os.path.basename(self.root)[len(ROOT_PREFIX):][:9]
        orca = [DEBIAN_PYTHON, os.path.join(HERE, "orca_named.py"), name, "--debug-file=/dev/stdout"]
        env = dict(self.env, GSETTINGS_BACKEND="memory")
        p = self.spawn("orca", ["script", "-qfe", "-c", shlex.join(orca), self._orca_log],
                       env=env, log=False)
        child = poll(lambda: children_of(p.pid))
        if not child:
            raise DesktopError("script(1) did not start Orca")
        with self._lock:
            for c in self.children:
                if c.proc is p:
                    c.session = (child[0], process_mark(child[0]))
        # Ready once it has said it is on.
        if not poll(lambda: self.speech()):
            raise DesktopError("Orca said nothing within %.0f s" % TIMEOUT)
        self.log("orca ready")

    def speech(self):
        """Everything Orca has said so far, one utterance a line."""
        try:
            with open(self._orca_log, errors="replace") as f:
                lines = f.read().splitlines()
        except OSError:
            return []
        return [m.group(1) for m in map(SPEECH_LINE.search, (l.replace("\r", "") for l in lines)) if m]

    def _read_line(self, fd, what):
        data = b""
        end = time.monotonic() + TIMEOUT
        try:
            while not data.endswith(b"\n"):
                left = end - time.monotonic()
                if left <= 0 or not select.select([fd], [], [], left)[0]:
                    raise DesktopError("timed out waiting for %s" % what)
                chunk = os.read(fd, 256)
                if not chunk:
                    raise DesktopError("%s: it ended first" % what)
                data += chunk
        finally:
            os.close(fd)
        return data.decode().strip()

    # processes

    def spawn(self, name, argv, env=None, log=True, **kw):
        """Starts a process in a process group of its own and tracks it: it
        is stopped when the desktop closes. Its output goes to out/NAME.log
        unless stdout/stderr are given (log=False: discarded)."""
        if log and "stdout" not in kw:
            f = open(os.path.join(self.out, name + ".log"), "a")
            kw["stdout"] = f
            kw.setdefault("stderr", subprocess.STDOUT)
        elif not log:
            f = None
            kw.setdefault("stdout", subprocess.DEVNULL)
            kw.setdefault("stderr", subprocess.DEVNULL)
        else:
            f = None
        kw.setdefault("stdin", subprocess.DEVNULL)
        with self._signals_held():
            p = subprocess.Popen(argv, env=self.env if env is None else env, start_new_session=True, **kw)
            with self._lock:
                self.children.append(Child(name, p, list(argv), f))
            self.log("started %s (pid %d): %s" % (name, p.pid, " ".join(map(str, argv))))
        return p

    def stop_process(self, p):
        """Stops one tracked process (and its process group) now."""
        with self._lock:
            found = [c for c in self.children if c.proc is p]
            self.children = [c for c in self.children if c.proc is not p]
        for c in found:
            self._stop_child(c)

    def _stop_child(self, child):
        if child.session:
            self._stop_session(child)
        p = child.proc
        pgid = p.pid  # start_new_session made it the leader of its group
        if p.poll() is None:
            # The leader is not reaped, so its id still names our group.
            self._signal_group(pgid, signal.SIGTERM)
            try:
                p.wait(GRACE)
            except subprocess.TimeoutExpired:
                self._signal_group(pgid, signal.SIGKILL)
                p.wait()
            how = "stopped"
        else:
            how = "had ended"
        # What the leader started and left behind in its group: while they
        # live, the group's id cannot be given to another process.
        left = group_members(pgid)
        if left:
            self.log("%s left %s behind in its group: stopping them" % (child.name, left))
            for sig in (signal.SIGTERM, signal.SIGKILL):
                if not group_members(pgid):
                    break
                self._signal_group(pgid, sig)
                poll(lambda: not group_members(pgid), GRACE)
        if child.log:
            child.log.close()
        self.log("%s %s (pid %d), status %s" % (how, child.name, p.pid, p.returncode))

    def _stop_session(self, child):
        # Its own session and group: SIGTERM, and SIGKILL for the whole group
        # after the grace period (Orca has been seen to ignore SIGTERM).
        pid, mark = child.session
        try:
            if process_mark(pid) != mark:
                return  # ended, and the id may be another's now
        except OSError:
            return
        self._signal_group(pid, signal.SIGTERM)
        poll(lambda: not group_members(pid), GRACE)
        if group_members(pid):
            self._signal_group(pid, signal.SIGKILL)
            poll(lambda: not group_members(pid), GRACE)
        self.log("stopped the session of %s (pid %d)" % (child.name, pid))

    @staticmethod
    def _signal_group(pgid, sig):
        try:
            os.killpg(pgid, sig)
        except ProcessLookupError:
            pass

    def input(self, argv, timeout=10):
        """Runs an input command (xdotool key, type, click) on the display
        whose keyboard and pointer the user has."""
        display = self.input_display or self.env.get("DISPLAY")
        return self.run(argv, timeout=timeout, env=dict(self.env, **({"DISPLAY": display} if display else {})))

    def run(self, argv, timeout=10, **kw):
        """Runs a short command on the desktop and returns its completed
        process (output as text); it is not tracked, since it has ended."""
        if "stdout" not in kw and "stderr" not in kw:
            kw.setdefault("capture_output", True)
        kw.setdefault("text", True)
        return subprocess.run(argv, env=kw.pop("env", self.env), timeout=timeout, stdin=subprocess.DEVNULL, **kw)

    # screenshots, logs, failure

    def screenshot(self, name, window="root"):
        """A picture of the screen, or of one X window, as out/NAME."""
        path = os.path.join(self.out, name)
        if not self.kind.screenshot:
            raise DesktopError("the desktop %s takes no screenshots" % self.name)
        argv = [self._fill(a, path=path, window=window) for a in self.kind.screenshot]
        # The screen is what the user sees; a window is the client's own.
        display = (self.input_display if window == "root" else None) or self.env.get("DISPLAY")
        r = self.run(argv, timeout=TIMEOUT, env=dict(self.env, **({"DISPLAY": display} if display else {})))
        if r.returncode != 0:
            raise DesktopError("no screenshot %s: %s" % (name, r.stderr.strip()))
        return path

    def log(self, text):
        if getattr(self, "_log_file", None):
            now = time.time()
            self._log_file.write("[%s.%03d] %s\n" % (time.strftime("%H:%M:%S", time.localtime(now)),
                                                      now % 1 * 1000, text))
            self._log_file.flush()

    def on_failure(self, hook):
        """hook() runs at a failure, before anything is stopped, e.g. to dump
        what a screen reader sees."""
        self.failure_hooks.append(hook)

    def failure(self, message):
        """Keeps what the screen showed (failure.png) and what ran
        (failure.log) when a test failed."""
        self.failed = True
        lines = ["FAIL: %s" % message, "", "processes:"]
        with self._lock:
            children = list(self.children)
        for c in children:
            status = c.proc.poll()
            lines.append("  %s pid %d: %s  (%s)" % (c.name, c.proc.pid,
                                                    "running" if status is None else "status %s" % status,
                                                    " ".join(map(str, c.argv))))
        if os.path.exists(os.path.join(self.out, "failure.png")):
            # The test's own, taken at the moment it failed.
            lines.append("screenshot: failure.png (the test's)")
        elif getattr(self, "env", {}).get("DISPLAY") or not self.kind.x11:
            try:
                self.screenshot("failure.png")
                lines.append("screenshot: failure.png")
            except Exception as e:
                lines.append("no screenshot: %s" % e)
        for hook in self.failure_hooks:
            try:
                hook()
            except Exception as e:
                lines.append("failure hook %s: %s" % (getattr(hook, "__name__", hook), e))
        try:
            with open(os.path.join(self.out, "failure.log"), "w") as f:
                f.write("\n".join(lines) + "\n")
        except OSError:
            pass
        self.log("FAIL: %s" % message)

    # signals: a runner's timeout or ^C still stops what was started

    def _catch_signals(self):
        if threading.current_thread() is not threading.main_thread():
            return

        def stop(signum, frame):
            self._signalled = signum
            if self._holding:
                self._held = signum
                return
            raise SystemExit(128 + signum)
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            self._old_signals[sig] = signal.signal(sig, stop)

    @contextlib.contextmanager
    def _signals_held(self):
        """A stop signal that comes while a process is being started takes
        effect once it is tracked: a process that has started (it may
        already have said so to the test) but is not on the list yet would
        never be stopped."""
        if threading.current_thread() is not threading.main_thread():
            yield  # signals go to the main thread only
            return
        self._holding = True
        try:
            yield
        finally:
            self._holding = False
            held, self._held = self._held, None
            if held:
                raise SystemExit(128 + held)

    def _restore_signals(self):
        for sig, old in self._old_signals.items():
            signal.signal(sig, old)
        self._old_signals = {}


def process_mark(pid):
    """A process's id and start time: an id alone may be given again."""
    with open("/proc/%d/stat" % pid) as f:
        return "%d %s" % (pid, f.read().rsplit(")", 1)[1].split()[19])


def remove_abandoned():
    """Removes the private folders of desktops whose harness was killed
    (SIGKILL, e.g. a test runner's timeout), which could not clean up."""
    tmp = tempfile.gettempdir()
    for name in os.listdir(tmp):
        if not name.startswith(ROOT_PREFIX):
            continue
        folder = os.path.join(tmp, name)
        try:
            with open(os.path.join(folder, "owner")) as f:
                mark = f.read()
            pid = int(mark.split()[0])
        except (OSError, ValueError, IndexError):
            continue  # not ours, or being made right now
        try:
            alive = process_mark(pid) == mark
        except OSError:
            alive = False
        if not alive:
            shutil.rmtree(folder, ignore_errors=True)


def children_of(pid):
    """Ids of a process's children."""
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(c) for c in f.read().split()]
    except OSError:
        return []


def group_members(pgid):
    """Ids of the live processes in a process group."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        # state, ppid, pgrp; a zombie is already stopped
        if int(fields[2]) == pgid and fields[0] != "Z":
            found.append(int(entry))
    return found


if __name__ == "__main__":
    sys.exit("use: python3 tests/e2e/harness run --help")
