#!/usr/bin/env python3
"""Measures what VelkTime costs while it runs all day, and how punctually it
reminds: start-up, resident memory, threads, idle CPU and wakeups, reminder
timing and tick drift, and what its reminder boxes cost, for the GTK build,
the Windows build under Wine, a bare GTK window (the floor the GTK build is
measured against, in the same runs) and any other program given with --peer.
Prints a Markdown table (median, min, max).

Each run gets a private desktop from the test harness (Xvfb with openbox, a
session bus, a fresh HOME and a fresh settings store), which stops everything
started on it by process id and keeps its logs under --logs.
"""

import argparse
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from harness import DEBIAN_PYTHON, Desktop  # noqa: E402

BUILD = Path(os.environ.get("VELK_BUILD", ROOT / "build" / "native"))
KEY = "Software\\Brackle\\VelkTime"
NEVER = 10_000_000  # an interval (s) that does not come up during a run
PROGRAM_TITLES = ("Velk Timer", "VelkTime")  # the main window's, before and after it is minimized
CLK_TCK = os.sysconf("SC_CLK_TCK")


def log(*args):
    print(*args, file=sys.stderr, flush=True)


def wait_until(pred, timeout, step=0.02):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = pred()
        if value:
            return value
        time.sleep(step)
    return pred()


def desktop(args, name, a11y):
    """A private desktop for one run, with a session bus as every desktop
    has. The idle runs have no screen reader, and GTK is told not to look
    for the accessibility bus; the timing runs of the GTK build read the bars
    through it. The window manager is kept from starting GIO's daemon for
    remote files itself, so that one on the bus was started by the program."""
    out = Path(args.logs) / name
    if a11y:
        return Desktop(out, desktop="openbox", a11y=True, clean_out=True)
    return Desktop(out, desktop="openbox-local-files", env={"NO_AT_BRIDGE": "1", "GTK_A11Y": "none"},
                   clean_out=True)


GIO_DAEMON = "org.gtk.vfs.Daemon"


def bus_has(session, name):
    """Whether the desktop's session bus has a connection owning this name."""
    reply = session.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                         "org.freedesktop.DBus.NameHasOwner", "string:" + name]).stdout
    return "boolean true" in reply


class CreateWatch:
    """When each window was created, from the X server's CreateNotify on the
    root window: with the time it was managed, how long the program took
    from creating a window to showing it (realizing it, its properties, its
    first map)."""

    def __init__(self, session):
        self.session = session
        self.created = {}
        self.lock = threading.Lock()
        self.proc = session.spawn("create-events", ["xev", "-root", "-event", "substructure"],
                                  stdout=subprocess.PIPE, text=True, bufsize=1)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        creating = False
        for line in self.proc.stdout:
            t = time.monotonic()
            if line.startswith("CreateNotify"):
                creating = True
                continue
            m = re.match(r"\s*parent 0x[0-9a-f]+, window (0x[0-9a-f]+)", line)
            if creating and m:
                with self.lock:
                    self.created.setdefault(m.group(1), t)
            creating = False

    def at(self, wid):
        with self.lock:
            return self.created.get(wid)

    def close(self):
        self.session.stop_process(self.proc)


class ClientWatch:
    """Follows the window manager's client list without polling the program:
    each new top-level window is recorded with when it appeared, its name and
    whether it is kept above."""

    def __init__(self, session):
        self.session = session
        self.events = []
        self.known = set()
        self.lock = threading.Lock()
        self.proc = session.spawn("client-list", ["xprop", "-root", "-spy", "_NET_CLIENT_LIST"],
                                  stdout=subprocess.PIPE, text=True, bufsize=1)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        for line in self.proc.stdout:
            t = time.monotonic()
            for wid in re.findall(r"0x[0-9a-f]+", line):
                self._record(t, wid)

    def _record(self, t, wid):
        """Notes a window the first time it is managed: when, its name, and
        whether it is kept above."""
        if wid in self.known:
            return
        self.known.add(wid)
        name = self.session.run(["xprop", "-id", wid, "WM_NAME"]).stdout
        m = re.search(r'"(.*)"', name)
        state = self.session.run(["xprop", "-id", wid, "_NET_WM_STATE"]).stdout
        with self.lock:
            self.events.append((t, wid, m.group(1) if m else "", "_NET_WM_STATE_ABOVE" in state))

    def first(self, pred, after=0.0):
        with self.lock:
            for e in self.events:
                if e[0] >= after and pred(e):
                    return e
        return None

    def close(self):
        self.session.stop_process(self.proc)


def sample(pids):
    """Memory of the first pid; CPU, threads and context switches of all."""
    s = {"rss": 0.0, "pss": 0.0, "threads": 0, "cpu": 0.0, "ctx": 0}
    for i, pid in enumerate(pids):
        try:
            if i == 0:
                for line in open(f"/proc/{pid}/smaps_rollup"):
                    if line.startswith("Rss:"):
                        s["rss"] = int(line.split()[1]) / 1024
                    elif line.startswith("Pss:"):
                        s["pss"] = int(line.split()[1]) / 1024
            stat = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
            s["cpu"] += (int(stat[11]) + int(stat[12])) / CLK_TCK
            for task in os.listdir(f"/proc/{pid}/task"):
                s["threads"] += 1
                for line in open(f"/proc/{pid}/task/{task}/status"):
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        s["ctx"] += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return s


class GtkTarget:
    name = "VelkTime (GTK)"
    short = "gtk"
    reminds = True
    main_titles = PROGRAM_TITLES
    box_title = "VelkTime"
    # A reminder turns its input hint on when it starts taking keys.
    says_when_it_takes_input = True
    needs_a11y = True  # the bars are read through the accessibility bus
    ticks = ROOT / "bench" / "ticks_atspi.py"

    def watch_ticks(self, session, seconds):
        return session.spawn("ticks", [DEBIAN_PYTHON, str(self.ticks), str(self.proc.pid), "Micro-pause",
                                       str(seconds)], stdout=subprocess.PIPE, text=True)

    def __init__(self, binary=None):
        self.binary = Path(binary) if binary else BUILD / "platform" / "gtk" / "VelkTime"
        if not self.binary.exists():
            raise SystemExit(f"missing {self.binary}: build first")

    def start(self, session, mp, rb):
        folder = Path(session.env["XDG_CONFIG_HOME"]) / "VelkTime"
        folder.mkdir(mode=0o700)
        (folder / "settings.ini").write_text(f"[{KEY}]\nMPInterval={mp}\nRBInterval={rb}\n")
        t0 = time.monotonic()
        self.proc = session.spawn("program", [str(self.binary)])
        return t0

    def pids(self):
        return [self.proc.pid], []

    def stop(self, session):
        session.stop_process(self.proc)


class WineTarget:
    name = "VelkTime.exe (Wine)"
    short = "wine"
    reminds = True
    # Wine keeps every window's input hint off and takes the focus when the
    # window manager offers it (WM_TAKE_FOCUS): nothing to wait for.
    says_when_it_takes_input = False
    template = None
    main_titles = PROGRAM_TITLES
    box_title = "VelkTime"

    def __init__(self, workdir):
        self.exe = BUILD / "win32" / "platform" / "win32" / "VelkTime.exe"
        self.inspector = BUILD / "tests" / "e2e" / "wine" / "inspector" / "Inspect.exe"
        for f in (self.exe, self.inspector):
            if not f.exists():
                raise SystemExit(f"missing {f}: build first")
        self.workdir = workdir

    needs_a11y = False

    def watch_ticks(self, session, seconds):
        # The micro-pause bar is the first progress bar of the main window,
        # hidden while the program is minimized but readable all the same.
        return session.spawn("ticks", ["/usr/bin/wine", str(self.inspector), "ticks", "Velk Timer", "0",
                                       str(int(seconds * 1000))], env=self.env, stdout=subprocess.PIPE, text=True)

    def wine_env(self, session, prefix):
        env = dict(session.env)
        env.update(WINEPREFIX=str(prefix), WINEARCH="win32", WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=", DBUS_SESSION_BUS_ADDRESS="disabled:")
        return env

    def make_template(self, session):
        if WineTarget.template:
            return
        prefix = self.workdir / "wine-template"
        env = self.wine_env(session, prefix)
        env.pop("DISPLAY")  # wineboot needs none, and shows nothing then
        log("making the Wine prefix (once)...")
        # Wine's background processes inherit the output: never a pipe here,
        # or reading it would wait for them to end.
        quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        session.run(["wineboot", "-i"], env=env, timeout=300, **quiet)
        session.run(["wine", "reg", "add", r"HKLM\System\CurrentControlSet\Services\winebus",
                     "/v", "Enable SDL", "/t", "REG_DWORD", "/d", "0", "/f"], env=env, timeout=60, **quiet)
        session.run(["wineserver", "-w"], env=env, timeout=300)
        WineTarget.template = prefix

    def start(self, session, mp, rb):
        self.env = self.proc = self.server = None
        self.make_template(session)
        self.prefix = Path(session.root) / "prefix"
        subprocess.run(["cp", "-a", str(WineTarget.template), str(self.prefix)], check=True)
        self.env = self.wine_env(session, self.prefix)
        self.server = session.spawn("wineserver", ["wineserver", "-f", "-p"], env=self.env)
        for name, value in (("MPInterval", mp), ("RBInterval", rb)):
            session.run(["wine", "reg", "add", "HKCU\\" + KEY, "/v", name, "/t", "REG_DWORD",
                         "/d", str(value), "/f"], env=self.env, check=True, timeout=60,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)  # let the services settle before the clock starts
        t0 = time.monotonic()
        self.proc = session.spawn("program", ["/usr/bin/wine", str(self.exe)], env=self.env)
        return t0

    def pids(self):
        """The program itself, then Wine's own processes of this prefix."""
        mark = f"WINEPREFIX={self.prefix}".encode()
        others = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == self.proc.pid:
                continue
            try:
                if mark in open(f"/proc/{entry}/environ", "rb").read().split(b"\0"):
                    others.append(int(entry))
            except OSError:
                pass
        return [self.proc.pid], others

    def stop(self, session):
        # The prefix's own processes (services, devices) are not ours to
        # track one by one: its wineserver stops them.
        if self.env:
            session.run(["wineserver", "-k"], env=self.env, timeout=60)
        for p in (self.proc, self.server):
            if p:
                session.stop_process(p)


class PeerTarget:
    reminds = False

    def __init__(self, given):
        self.name, _, self.command = given.partition("=")
        if not self.command:
            raise SystemExit(f"--peer wants NAME=COMMAND, not {given!r}")
        self.short = "peer-" + re.sub(r"[^A-Za-z0-9_.-]", "_", self.name)

    def start(self, session, mp, rb):
        t0 = time.monotonic()
        self.proc = session.spawn("program", shlex.split(self.command))
        return t0

    def pids(self):
        # The command and everything it started, biggest first for memory.
        tree, frontier = [], [self.proc.pid]
        while frontier:
            pid = frontier.pop()
            tree.append(pid)
            try:
                children = open(f"/proc/{pid}/task/{pid}/children").read().split()
            except OSError:
                children = []
            frontier.extend(int(c) for c in children)
        tree.sort(key=lambda p: -sample([p])["rss"])
        return tree[:1], tree[1:]

    def stop(self, session):
        # With everything it started in its process group.
        session.stop_process(self.proc)


class BareTarget(PeerTarget):
    """The least GTK program, one empty window with GL kept out: the floor."""
    name = "bare GTK window"
    short = "bare"

    def __init__(self):
        binary = BUILD / "bench" / "velk_bare_window"
        if not binary.exists():
            raise SystemExit(f"missing {binary}: build first")
        self.command = shlex.quote(str(binary))

    def pids(self):
        return [self.proc.pid], []


class BareBoxTarget(BareTarget):
    """The floor of a reminder box: the bare program, its window minimized
    with a line of text in it, showing the least box a GTK program can (a
    line of text and OK, kept above) a second after the last one went."""
    name = "bare GTK box"
    short = "barebox"
    main_titles = ("Bare window",)
    box_title = "Bare box"
    says_when_it_takes_input = False

    def __init__(self):
        super().__init__()
        self.command += " --boxes"


def is_window_of(target, event):
    if isinstance(target, PeerTarget):
        return True
    return event[2] in target.main_titles


def idle_run(target, args, run):
    """Start-up, memory after --settle seconds, idle cost over --idle seconds."""
    with desktop(args, f"{target.short}-{run}-idle", a11y=False) as session:
        return measure_idle(target, args, session)


def measure_idle(target, args, session):
    created = CreateWatch(session)
    watch = ClientWatch(session)
    try:
        t0 = target.start(session, NEVER, NEVER)
        if not wait_until(lambda: watch.first(lambda e: is_window_of(target, e)), 30):
            raise RuntimeError(f"{target.name}: no window appeared")
        first = watch.first(lambda e: is_window_of(target, e))
        startup = first[0] - t0
        made = created.at(first[1])
        time.sleep(max(0.0, t0 + args.settle - time.monotonic()))
        own, others = target.pids()
        a, a_others, ta = sample(own), sample(others), time.monotonic()
        time.sleep(args.idle)
        b, b_others, tb = sample(own), sample(others), time.monotonic()
        span = tb - ta
        r = {"startup_ms": startup * 1000, "rss": a["rss"], "pss": a["pss"], "threads": a["threads"],
             "cpu_s": b["cpu"] - a["cpu"], "ctx_per_s": (b["ctx"] - a["ctx"]) / span,
             "gio_daemon": 1.0 if bus_has(session, GIO_DAEMON) else 0.0}
        if made is not None:
            r["window_ms"] = (first[0] - made) * 1000
        if others:
            r["others_cpu_s"] = b_others["cpu"] - a_others["cpu"]
            r["others_ctx_per_s"] = (b_others["ctx"] - a_others["ctx"]) / span
            r["others_rss"] = sum(sample([p])["rss"] for p in others)
        return r
    finally:
        target.stop(session)
        watch.close()
        created.close()


def drift(times):
    """How far the k-th observed tick lands from k seconds after the first:
    the largest deviation, and the one at the last tick."""
    if len(times) < 2:
        return {}
    devs = [t - times[0] - k for k, t in enumerate(times)]
    return {"drift_max_ms": max(abs(d) for d in devs) * 1000, "drift_last_ms": devs[-1] * 1000,
            "ticks_seen": len(times)}


def timing_run(target, args, run):
    """With MPInterval seeded to --mp seconds: when the micro-pause box comes,
    against the nominal --mp + 1 ticks after the window appeared; and, where
    the bars can be read from outside, when each tick landed."""
    with desktop(args, f"{target.short}-{run}-timing", a11y=target.needs_a11y) as session:
        return measure_timing(target, args, session)


def measure_timing(target, args, session):
    watch = ClientWatch(session)
    watcher = None
    try:
        t0 = target.start(session, args.mp, NEVER)
        watcher = target.watch_ticks(session, args.mp + 5)
        window = wait_until(lambda: watch.first(lambda e: e[2] in target.main_titles), 30)
        if not window:
            raise RuntimeError(f"{target.name}: no window appeared")
        box = wait_until(lambda: watch.first(lambda e: e[2] == "VelkTime" and e[3], after=window[0] + 1),
                         args.mp + 30, step=0.05)
        if not box:
            raise RuntimeError(f"{target.name}: no reminder within {args.mp + 30} s")
        nominal = args.mp + 1
        r = {"reminder_s": box[0] - t0, "reminder_error_s": box[0] - window[0] - nominal}
        if watcher:
            out, _ = watcher.communicate(timeout=args.mp + 60)
            changes = [(float(t), float(v)) for t, v in (line.split() for line in out.splitlines())]
            # Every tick up to the one that fills the bar moves it; the box's
            # tick empties it again.
            times = [t for t, v in changes if v > 0]
            r.update(drift(times))
        return r
    finally:
        if watcher:
            session.stop_process(watcher)
        target.stop(session)
        watch.close()


FIGURES = [
    ("startup_ms", "start-up to window (ms)", "{:.0f}"),
    ("startup_ratio", "start-up ÷ the bare window's", "{:.2f}"),
    ("window_ms", "window created → managed (ms)", "{:.0f}"),
    ("rss", "RSS after settle (MiB)", "{:.1f}"),
    ("rss_ratio", "RSS ÷ the bare window's", "{:.3f}"),
    ("pss", "PSS after settle (MiB)", "{:.1f}"),
    ("threads", "threads", "{:.0f}"),
    ("gio_daemon", "GIO's daemon for remote files started (1 yes, 0 no)", "{:.0f}"),
    ("cpu_s", "idle CPU over the idle span (s)", "{:.3f}"),
    ("ctx_per_s", "context switches / s, idle", "{:.2f}"),
    ("others_rss", "other processes (Wine's own): RSS (MiB)", "{:.1f}"),
    ("others_cpu_s", "other processes (Wine's own): idle CPU (s)", "{:.3f}"),
    ("others_ctx_per_s", "other processes (Wine's own): context switches / s", "{:.1f}"),
    ("reminder_s", "exec to micro-pause box (s)", "{:.2f}"),
    ("reminder_error_s", "box time − nominal ticks (s)", "{:+.2f}"),
    ("ticks_seen", "ticks observed", "{:.0f}"),
    ("drift_max_ms", "tick drift, largest (ms)", "{:.0f}"),
    ("drift_last_ms", "tick drift at the last tick (ms)", "{:+.0f}"),
]


def ratios(results):
    """The GTK build's start-up and RSS against the bare window's, run by
    run: the runs take turns, so each pair ran under the same load."""
    gtk, bare = results.get(GtkTarget.name), results.get(BareTarget.name)
    if not gtk or not bare:
        return
    for mine, floor in zip(gtk, bare):
        mine["startup_ratio"] = mine["startup_ms"] / floor["startup_ms"]
        mine["rss_ratio"] = mine["rss"] / floor["rss"]


def table(results, args):
    names = list(results)
    lines = [f"Runs: {args.runs}; settle {args.settle} s; idle span {args.idle} s; "
             f"micro-pause interval {args.mp} s (nominal box at tick {args.mp + 1}).", "",
             "| figure | " + " | ".join(names) + " |", "|---|" + "---|" * len(names)]
    for key, label, fmt in FIGURES:
        cells, any_value = [], False
        for n in names:
            values = [r[key] for r in results[n] if key in r]
            if values:
                any_value = True
                cells.append(f"{fmt.format(statistics.median(values))} "
                             f"({fmt.format(min(values))} … {fmt.format(max(values))})")
            else:
                cells.append("—")
        if any_value:
            lines.append(f"| {label} | " + " | ".join(cells) + " |")
    lines.append("")
    lines.append("Each cell: median (min … max).")
    return "\n".join(lines)


# Reminder boxes (--boxes N) -------------------------------------------------
# Once per build that reminds, after the runs above: with MPInterval 1 a box
# comes two ticks after the last one was dismissed, so N boxes take about 2N
# seconds. What the first box adds to the memory, whether later ones add
# more, and how long each took from its X window's creation to being managed.


def boxes_run(target, args):
    with desktop(args, f"{target.short}-boxes", a11y=False) as session:
        return measure_boxes(target, args, session)


def measure_boxes(target, args, session):
    created = CreateWatch(session)
    watch = ClientListWatch(session)
    after, made = [], []
    try:
        target.start(session, 1, NEVER)
        window = wait_until(lambda: watch.first(lambda e: e[2] in target.main_titles), 30)
        if not window:
            raise RuntimeError(f"{target.name}: no window appeared")
        own, _ = target.pids()
        # The first box comes two ticks after the window: start-up is over
        # (its memory given back at the first idle) a tick before.
        time.sleep(max(0.0, window[0] + 1.0 - time.monotonic()))
        before = sample(own)["rss"]
        handled = set()
        for k in range(args.boxes):
            box = wait_until(lambda: watch.first(lambda e: e[2] == target.box_title and e[3] and e[1] not in handled,
                                                 after=window[0] + 0.5), 30, step=0.01)
            if not box:
                raise RuntimeError(f"{target.name}: box {k + 1} did not come")
            handled.add(box[1])
            if created.at(box[1]) is not None:
                made.append((box[0] - created.at(box[1])) * 1000)
            gone = dismiss(session, watch, box[1], target)
            if gone is None:
                raise RuntimeError(f"{target.name}: box {k + 1} could not be dismissed")
            # Idle again, a tick before the next box.
            time.sleep(max(0.0, gone + 0.5 - time.monotonic()))
            after.append(sample(own)["rss"])
            if (k + 1) % 50 == 0:
                log(f"  {target.name}: {k + 1} boxes, RSS {after[-1]:.2f} MiB")
        if target.proc.poll() is not None:
            raise RuntimeError(f"{target.name}: the program ended during the run")
    finally:
        target.stop(session)
        watch.close()
        created.close()
    return {"before": before, "after": after, "made_ms": made}


def boxes_table(results, args):
    names = list(results)
    floor = (f" The {BareBoxTarget.name}: the bare window minimized with a line of text in it, showing the least"
             " box GTK can (the text and OK, kept above) a second after the last one went."
             if BareBoxTarget.name in results else "")
    rows = [f"Reminder boxes: {args.boxes} in a row (MPInterval 1 s), each pressed away with Enter; RSS read "
            "half a second after each box closed." + floor, "",
            "| figure | " + " | ".join(names) + " |", "|---|" + "---|" * len(names)]

    def row(label, fn):
        cells = []
        for n in names:
            try:
                cells.append(fn(results[n]))
            except (IndexError, ValueError, statistics.StatisticsError):
                cells.append("—")
        rows.append(f"| {label} | " + " | ".join(cells) + " |")

    last = args.boxes - 1
    tenth = min(9, last)
    row("RSS before the first box (MiB)", lambda r: f"{r['before']:.2f}")
    row("RSS after the first box (MiB)", lambda r: f"{r['after'][0]:.2f}")
    row("RSS added by the first box (MiB)", lambda r: f"{r['after'][0] - r['before']:+.2f}")
    row(f"RSS after box {tenth + 1} (MiB)", lambda r: f"{r['after'][tenth]:.2f}")
    row(f"RSS after box {last + 1} (MiB)", lambda r: f"{r['after'][last]:.2f}")
    row(f"RSS from box {tenth + 1} to box {last + 1} (MiB)", lambda r: f"{r['after'][last] - r['after'][tenth]:+.2f}")
    row("RSS, largest after any box (MiB)", lambda r: f"{max(r['after']):.2f}")
    row("box created → managed, median (ms)", lambda r: f"{statistics.median(r['made_ms']):.0f}")
    row("box created → managed, min … max (ms)", lambda r: f"{min(r['made_ms']):.0f} … {max(r['made_ms']):.0f}")
    return "\n".join(rows)

# End of the reminder boxes -----------------------------------------------------


# Long run (--long MINUTES) --------------------------------------------------
# Kept apart from the short runs above: one run per target, for an hour or so,
# with short intervals and every reminder dismissed at once, for memory that
# grows over time and reminders that drift from their nominal ticks.

LONG_MP, LONG_RB = 60, 300  # seconds: a micro-pause every minute, a rest break every five


class ClientListWatch(ClientWatch):
    """ClientWatch that also records when each window left the client list."""

    def __init__(self, session):
        self.gone = {}
        super().__init__(session)

    def _read(self):
        current = set()
        for line in self.proc.stdout:
            t = time.monotonic()
            ids = set(re.findall(r"0x[0-9a-f]+", line))
            with self.lock:
                for wid in current - ids:
                    self.gone[wid] = t
            current = ids
            for wid in ids:
                self._record(t, wid)

    def gone_at(self, wid):
        with self.lock:
            return self.gone.get(wid)


def accepts_input(session, wid):
    return "accepts input or input focus: True" in session.run(["xprop", "-id", wid, "WM_HINTS"]).stdout


def dismiss(session, watch, wid, target, tries=5):
    """Presses Enter on the box as a user would (its OK is the default
    button), once it takes input (the GTK build's reminder takes none for
    its first half second, so that keys meant for another window do not
    dismiss it); again if it is still there a moment later. The time it
    left the client list, or None."""
    for _ in range(tries):
        if target.says_when_it_takes_input:
            wait_until(lambda: accepts_input(session, wid) or watch.gone_at(wid), 5)
        try:
            session.run(["xdotool", "windowactivate", "--sync", wid, "key", "--clearmodifiers", "Return"], timeout=5)
        except subprocess.TimeoutExpired:
            pass  # not activated yet: tried again
        gone = wait_until(lambda: watch.gone_at(wid), 2)
        if gone:
            return gone
    return None


def slope_per_hour(points):
    """Least-squares slope of (seconds, MiB) points, in MiB per hour."""
    if len(points) < 2:
        return None
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    sxx = sum((x - mx) ** 2 for x, _ in points)
    return sum((x - mx) * (y - my) for x, y in points) / sxx * 3600 if sxx else None


def long_run(target, args):
    """MPInterval 60 and RBInterval 300 for --long minutes, each box dismissed
    at once. RSS each minute; each box's time against its nominal tick: a
    micro-pause 61 ticks after the last dismissal (of either box) or the
    start, a rest break 301 ticks after the last rest break or the start.
    A box is taken for the kind whose nominal time is nearer (both show the
    caption "VelkTime"; their text is not read from outside here)."""
    with desktop(args, f"{target.short}-long", a11y=False) as session:
        return measure_long(target, args, session)


def measure_long(target, args, session):
    watch = ClientListWatch(session)
    samples, boxes = [], []
    try:
        t0 = target.start(session, LONG_MP, LONG_RB)
        window = wait_until(lambda: watch.first(lambda e: e[2] in target.main_titles), 30)
        if not window:
            raise RuntimeError(f"{target.name}: no window appeared")
        own, _ = target.pids()
        start = window[0]
        last_mp = last_rb = start
        end = t0 + args.long * 60
        next_sample = t0
        handled = set()
        while time.monotonic() < end:
            now = time.monotonic()
            if now >= next_sample:
                _, others = target.pids()
                row = {"t": now - t0, "rss": sample(own)["rss"]}
                if others:
                    row["others_rss"] = sum(sample([p])["rss"] for p in others)
                samples.append(row)
                log(f"  {target.name}: minute {len(samples) - 1}: RSS {row['rss']:.1f} MiB, {len(boxes)} boxes")
                next_sample += 60
            box = watch.first(lambda e: e[2] == target.box_title and e[3] and e[1] not in handled, after=start + 1)
            if box:
                handled.add(box[1])
                gone = dismiss(session, watch, box[1], target)
                if gone is None:
                    raise RuntimeError(f"{target.name}: a reminder box could not be dismissed")
                mp_error = box[0] - (last_mp + LONG_MP + 1)
                rb_error = box[0] - (last_rb + LONG_RB + 1)
                kind = "rb" if abs(rb_error) < abs(mp_error) else "mp"
                boxes.append({"t": box[0] - t0, "kind": kind, "error": rb_error if kind == "rb" else mp_error,
                              "open": gone - box[0]})
                last_mp = gone
                if kind == "rb":
                    last_rb = gone
                continue
            time.sleep(0.05)
        if target.proc.poll() is not None:
            raise RuntimeError(f"{target.name}: the program ended during the run")
    finally:
        target.stop(session)
        watch.close()
    return {"samples": samples, "boxes": boxes}


def long_table(results, args):
    names = list(results)
    rows = []

    def row(label, fn):
        rows.append(f"| {label} | " + " | ".join(fn(results[n]) for n in names) + " |")

    def rss_at(r, minute, key="rss"):
        s = [x for x in r["samples"] if key in x]
        return s[min(minute, len(s) - 1)][key] if s else None

    def fmt(v, f="{:.1f}"):
        return "—" if v is None else f.format(v)

    def growth(r, key="rss"):
        pts = [(x["t"], x[key]) for x in r["samples"] if key in x and x["t"] >= 5 * 60]
        return slope_per_hour(pts)

    def errors(r, kind):
        return [b["error"] for b in r["boxes"] if b["kind"] == kind]

    row("RSS at minute 1 (MiB)", lambda r: fmt(rss_at(r, 1)))
    row("RSS at minute 5 (MiB)", lambda r: fmt(rss_at(r, 5)))
    row("RSS at the end (MiB)", lambda r: fmt(rss_at(r, len(r["samples"]) - 1)))
    row("RSS, largest sample (MiB)", lambda r: fmt(max(x["rss"] for x in r["samples"])))
    row("RSS growth from minute 5 (MiB per hour)", lambda r: fmt(growth(r), "{:+.2f}"))
    if any("others_rss" in x for r in results.values() for x in r["samples"]):
        row("Wine's own processes: RSS at minute 5 → end (MiB)",
            lambda r: "—" if rss_at(r, 5, "others_rss") is None else
            f"{rss_at(r, 5, 'others_rss'):.1f} → {rss_at(r, len(r['samples']) - 1, 'others_rss'):.1f}")
        row("Wine's own processes: growth from minute 5 (MiB per hour)", lambda r: fmt(growth(r, "others_rss"), "{:+.2f}"))
    for kind, label in (("mp", "micro-pause"), ("rb", "rest-break")):
        row(f"{label} boxes", lambda r, k=kind: str(len(errors(r, k))))
        row(f"{label} box − nominal, median (s)",
            lambda r, k=kind: fmt(statistics.median(errors(r, k)) if errors(r, k) else None, "{:+.3f}"))
        row(f"{label} box − nominal, min … max (s)",
            lambda r, k=kind: "—" if not errors(r, k) else f"{min(errors(r, k)):+.3f} … {max(errors(r, k)):+.3f}")
    row("box open until dismissed, median (s)",
        lambda r: fmt(statistics.median(b["open"] for b in r["boxes"]) if r["boxes"] else None, "{:.2f}"))
    head = [f"Long run: {args.long} min per build, MPInterval {LONG_MP} s, RBInterval {LONG_RB} s, every box "
            f"dismissed at once (Enter); RSS sampled each minute.", "",
            "| figure | " + " | ".join(names) + " |", "|---|" + "---|" * len(names)]
    return "\n".join(head + rows)


def main_long(targets, args):
    import json
    results = {t.name: long_run(t, args) for t in targets}
    out = long_table(results, args)
    print(out)
    if args.out:
        Path(args.out).write_text(out + "\n")
        Path(args.out + ".json").write_text(json.dumps(results, indent=1) + "\n")

# End of the long run ----------------------------------------------------------


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--settle", type=float, default=30, help="seconds before memory is read")
    p.add_argument("--idle", type=float, default=60, help="seconds of idle measured after that")
    p.add_argument("--mp", type=int, default=60, help="micro-pause interval seeded for the timing runs")
    p.add_argument("--targets", default="gtk,bare,wine",
                   help="comma list of: gtk, bare (a bare GTK window, the GTK build's floor), wine")
    p.add_argument("--program", help="the GTK build to measure (default: the one in the build tree)")
    p.add_argument("--boxes", type=int, default=200,
                   help="reminder boxes in a row, once per build that reminds, after the runs (0: none)")
    p.add_argument("--peer", action="append", default=[], metavar="NAME=COMMAND",
                   help="another installed program, measured the same way (no reminder figures)")
    p.add_argument("--out", help="also write the table to this file")
    p.add_argument("--logs", default=str(BUILD / "bench" / "out"),
                   help="folder for each run's desktop logs (default: %(default)s)")
    p.add_argument("--long", type=float, metavar="MINUTES",
                   help="instead: the long run, each target for MINUTES (60 for an hour) with MPInterval "
                        f"{LONG_MP} and RBInterval {LONG_RB}, every box dismissed at once")
    args = p.parse_args()

    work = Path(tempfile.mkdtemp(prefix="velk-bench-work-"))
    targets = []
    for t in filter(None, args.targets.split(",")):
        targets.append({"gtk": lambda: GtkTarget(args.program), "bare": BareTarget, "wine": lambda: WineTarget(work)}[t]())
    targets += [PeerTarget(s) for s in args.peer]
    if args.long:
        try:
            main_long([t for t in targets if t.reminds], args)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        return

    results = {t.name: [] for t in targets}
    try:
        for i in range(args.runs):
            for t in targets:
                log(f"run {i + 1}/{args.runs}: {t.name}: idle")
                r = idle_run(t, args, i + 1)
                if t.reminds:
                    log(f"run {i + 1}/{args.runs}: {t.name}: reminder timing")
                    r.update(timing_run(t, args, i + 1))
                results[t.name].append(r)
                log("  " + ", ".join(f"{k}={v:.3f}" for k, v in r.items()))
        boxes = {}
        # The bare window's boxes are the floor of the GTK build's.
        floor = [BareBoxTarget()] if any(isinstance(t, BareTarget) for t in targets) else []
        for t in targets + floor:
            if (t.reminds or t in floor) and args.boxes > 0:
                log(f"{t.name}: {args.boxes} reminder boxes")
                boxes[t.name] = boxes_run(t, args)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    ratios(results)
    out = table(results, args)
    if boxes:
        out += "\n\n" + boxes_table(boxes, args)
    print(out)
    if args.out:
        Path(args.out).write_text(out + "\n")


if __name__ == "__main__":
    main()
