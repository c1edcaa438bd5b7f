#!/usr/bin/python3
"""End-to-end scenarios of the GTK program in Wayland sessions, each in a
compositor of its own (headless, or for real input on a private Xvfb),
with and without Xwayland.

- Wayland only (no DISPLAY, GDK_BACKEND unset): the program must come up on
  Wayland, show its main window (a Wayland client cannot start minimized),
  and show its reminder on the layer-shell overlay where the compositor
  offers it (sway), else as an ordinary window (weston, mutter). On the
  overlay it takes no keys from the window the user types in until the user
  clicks it.
- With Xwayland (DISPLAY set beside WAYLAND_DISPLAY): the program must
  choose X11, where window managers honour start-iconified and keep-above;
  GDK_BACKEND=wayland still wins over that choice.

What a Wayland client asked for is read from its own protocol log
(WAYLAND_DEBUG=1), windows from the compositor (swaymsg) or from X (xprop),
the program's UI through AT-SPI on a private session bus, and pictures from
the compositor (grim, weston-screenshooter).

An Xwayland picks the lowest free X display itself, and other tests on the
machine may be starting X servers at the same time: an Xwayland run happens
in a mount and network namespace of its own, with a private /tmp/.X11-unix,
so its display is the only one there.

    wayland_e2e.py --program PATH --out DIR SCENARIO
"""

import argparse
import json
import os
import pwd
import re
import select
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from velk_e2e import KEY, Failure, KWin, Session, check, gio_modules, launch_from_menu, wait_for  # noqa: E402
from harness import Desktop  # noqa: E402

# GTK on a compositor without a seat (headless weston) complains for every
# program, ours or not: no keyboard or pointer to look at.
NO_SEAT = re.compile(r"gdk_seat_get_(keyboard|pointer): assertion 'GDK_IS_SEAT \(seat\)' failed|"
                     r"gdk_device_get_position_double: assertion 'GDK_IS_DEVICE \(device\)' failed")


# Compositors ----------------------------------------------------------------
# Each start function runs one compositor for the session and returns the
# environment a client needs: WAYLAND_DISPLAY, and DISPLAY (and XAUTHORITY)
# when Xwayland was asked for.


def private_x11_sockets():
    """Gives this process (already in its own mount namespace) an empty
    /tmp/.X11-unix, so the only X display there is the one Xwayland opens."""
    subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "velk-x11", "/tmp/.X11-unix"], check=True)


def xwayland_display():
    """The compositor's X display: the only one in the private socket folder
    (mutter opens a second one above it for its own use)."""
    numbers = wait_for(lambda: sorted(int(n[1:]) for n in os.listdir("/tmp/.X11-unix") if re.fullmatch(r"X\d+", n)),
                       "the Xwayland display socket")
    return ":%d" % numbers[0]


def start_weston(s, xwayland):
    run = s.env["XDG_RUNTIME_DIR"]
    argv = ["weston", "--backend=headless-backend.so", "--use-pixman", "--width=1024", "--height=768",
            "--socket=velk-wayland", "--idle-time=0",
            # Lets any client take screenshots (weston-screenshooter).
            "--debug"]
    if xwayland:
        argv.append("--xwayland")
    s.desktop.spawn("weston", argv)
    wait_for(lambda: os.path.exists(os.path.join(run, "velk-wayland")), "weston's socket")
    env = {"WAYLAND_DISPLAY": "velk-wayland"}
    if xwayland:
        env["DISPLAY"] = xwayland_display()
    return env


def start_sway(s, xwayland, on_x=False):
    # sway refuses to run as root: it runs as nobody, with a runtime folder
    # of its own that the root-run clients can still reach. on_x runs it as
    # a window on the session's Xvfb instead of headless, for its keyboard
    # and pointer: xdotool types and clicks into it.
    user = pwd.getpwnam("nobody")
    os.chmod(s.desktop.root, 0o711)
    run = os.path.join(s.desktop.root, "sway-run")
    os.makedirs(run, mode=0o700)
    config = os.path.join(run, "config")
    with open(config, "w") as f:
        f.write("output %s resolution 1024x768\n" % ("X11-1" if on_x else "HEADLESS-1"))
        f.write("xwayland %s\n" % ("enable" if xwayland else "disable"))
        if xwayland:
            # Its Xwayland, run as nobody too, lets in nobody alone.
            f.write("exec xhost +si:localuser:root\n")
    for path in (run, config):
        os.chown(path, user.pw_uid, user.pw_gid)
    s.swaysock = os.path.join(run, "ipc.sock")
    env = {"PATH": s.env["PATH"], "HOME": run, "XDG_RUNTIME_DIR": run, "SWAYSOCK": s.swaysock,
           "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
    if on_x:
        env.update(WLR_BACKENDS="x11", DISPLAY=s.input_display)
        del env["WLR_LIBINPUT_NO_DEVICES"]
    s.desktop.spawn("sway", ["setpriv", "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid,
                             "--clear-groups", "sway", "-c", config], env=env)
    wait_for(lambda: subprocess.run(["swaymsg", "-s", s.swaysock, "-t", "get_version"],
                                    capture_output=True).returncode == 0, "sway's IPC")
    sockets = wait_for(lambda: [n for n in os.listdir(run) if re.fullmatch(r"wayland-\d+", n)], "sway's socket")
    env = {"WAYLAND_DISPLAY": os.path.join(run, sockets[0])}
    if xwayland:
        env["DISPLAY"] = xwayland_display()
        wait_for(lambda: subprocess.run(["xprop", "-root"], env=dict(s.env, **env), capture_output=True,
                                        timeout=10).returncode == 0, "Xwayland to let the tests in")
    return env


def start_mutter(s, xwayland):
    # GNOME's compositor (it needs the session bus); a client of its
    # Xwayland needs the key it writes into the runtime folder.
    run = s.env["XDG_RUNTIME_DIR"]
    argv = ["mutter", "--wayland", "--headless", "--virtual-monitor", "1024x768", "--wayland-display",
            "velk-wayland", "--sm-disable"]
    if not xwayland:
        argv.append("--no-x11")
    s.desktop.spawn("mutter", argv)
    wait_for(lambda: os.path.exists(os.path.join(run, "velk-wayland")), "mutter's socket")
    env = {"WAYLAND_DISPLAY": "velk-wayland"}
    if xwayland:
        env["DISPLAY"] = xwayland_display()
        keys = wait_for(lambda: [n for n in os.listdir(run) if n.startswith(".mutter-Xwaylandauth.")],
                        "mutter's Xwayland key")
        env["XAUTHORITY"] = os.path.join(run, keys[0])
        wait_for(lambda: "window id" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                       env=dict(s.env, **env), capture_output=True, text=True,
                                                       timeout=10).stdout, "mutter's X window manager")
    return env


def start_kwin(s, xwayland):
    # KDE Plasma's compositor. Its binary carries a file capability that a
    # container may refuse to execute: a copy without it, bound over it in
    # this run's own mount namespace, runs the same program.
    run = s.env["XDG_RUNTIME_DIR"]
    # Never in the machine's own mount namespace: the binding would outlive
    # the run there.
    check(IN_OWN_NAMESPACE, "kwin runs only in a mount namespace of the run's own")
    plain = os.path.join(s.desktop.root, "kwin_wayland")
    shutil.copyfile(shutil.which("kwin_wayland"), plain)
    os.chmod(plain, 0o755)
    subprocess.run(["mount", "--bind", plain, shutil.which("kwin_wayland")], check=True)
    argv = ["kwin_wayland", "--virtual", "--width", "1024", "--height", "768", "--socket", "velk-wayland"]
    if xwayland:
        argv.append("--xwayland")
    # Scripts' print() goes to its log (what the tests ask KWin through it).
    s.desktop.spawn("kwin", argv, env=dict(s.env, KDE_FULL_SESSION="true", XDG_SESSION_TYPE="wayland",
                                           QT_LOGGING_RULES="kwin_scripting.debug=true"))
    wait_for(lambda: os.path.exists(os.path.join(run, "velk-wayland")), "kwin's socket")
    env = {"WAYLAND_DISPLAY": "velk-wayland"}
    if xwayland:
        env["DISPLAY"] = xwayland_display()
        wait_for(lambda: "window id" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                       env=dict(s.env, **env), capture_output=True, text=True,
                                                       timeout=10).stdout, "kwin's X window manager")
    return env


def start_kwin_on_x(s, xwayland):
    # The harness's KDE desktop already runs KWin as a window on the Xvfb
    # (with Xwayland, which a program without DISPLAY never sees).
    check(not xwayland, "kwin_on_x is for programs native on Wayland")
    return {}


# What each offers: the layer shell, and an X window manager that honours
# start-iconified and keep-above (GNOME's does; the headless xwms of weston
# and wlroots keep windows normal and drop _NET_WM_STATE_ABOVE); on_x: it
# runs on the harness's Xvfb (desktop: the harness's desktop that starts
# it, else a bare Xvfb); own_mounts: it needs a mount namespace of the
# run's own, with Xwayland or without.
COMPOSITORS = {
    "weston": {"start": start_weston, "layer_shell": False, "x_wm_honours": False, "on_x": False},
    "sway": {"start": start_sway, "layer_shell": True, "x_wm_honours": False, "on_x": False},
    "sway_on_x": {"start": lambda s, xwayland: start_sway(s, xwayland, on_x=True), "layer_shell": True,
                  "x_wm_honours": False, "on_x": True},
    "mutter": {"start": start_mutter, "layer_shell": False, "x_wm_honours": True, "on_x": False},
    "kwin": {"start": start_kwin, "layer_shell": True, "x_wm_honours": True, "on_x": False, "own_mounts": True},
    "kwin_on_x": {"start": start_kwin_on_x, "layer_shell": True, "x_wm_honours": True, "on_x": True,
                  "desktop": "kwin-wayland+xwayland"},
}


class WaylandSession(Session):
    """A private compositor (and Xwayland, if asked) on a desktop from the
    harness, which gives the folders and the session bus; no X server for
    the program."""

    def __init__(self, desktop, compositor, xwayland):
        super().__init__(desktop)
        self.compositor = compositor
        self.offers = COMPOSITORS[compositor]
        self.xwayland = xwayland
        self.programs = 0

    def start(self):
        if self.offers["on_x"]:
            # The harness's Xvfb is the compositor's, not the program's
            # (nor its Xwayland's, where the desktop runs one).
            self.input_display = self.desktop.input_display
            self.env.pop("DISPLAY")
        if self.xwayland:
            private_x11_sockets()
        self.env.update(self.offers["start"](self, self.xwayland))

    def xinput(self, *argv):
        """xdotool (or another X tool) on the compositor's Xvfb."""
        r = subprocess.run(argv, env=dict(self.env, DISPLAY=self.input_display), capture_output=True, text=True,
                           timeout=10)
        return r.stdout

    def program(self, path, **env):
        """The program with its Wayland protocol log, and GDK_BACKEND unset
        unless given."""
        self.programs += 1
        name = "program-%d" % self.programs
        p = self.desktop.spawn(name, [path], env=dict(self.env, WAYLAND_DEBUG="1", **env))
        p.log = os.path.join(self.out, name + ".log")
        return p

    def work_window(self, fullscreen):
        """Another program's window, with a text field to type into at its
        top; returns once the compositor shows it."""
        code = ("import gi, sys; gi.require_version('Gtk', '3.0'); from gi.repository import Gtk; "
                "w = Gtk.Window(title='work'); w.connect('destroy', Gtk.main_quit); "
                "b = Gtk.Box(orientation=Gtk.Orientation.VERTICAL); b.pack_start(Gtk.Entry(), False, False, 0); "
                "w.add(b); w.set_default_size(400, 200); "
                "sys.argv[1] == 'full' and w.fullscreen(); w.show_all(); Gtk.main()")
        p = self.desktop.spawn("work", ["/usr/bin/python3", "-c", code, "full" if fullscreen else "window"],
                               env=dict(self.env, GDK_BACKEND="wayland", WAYLAND_DEBUG="1"))
        def shown():
            return [n for n in self.sway_windows() if n.get("name") == "work" and n.get("visible") and
                    n.get("fullscreen_mode") == (1 if fullscreen else 0)]

        def drawn_full():
            # Elsewhere, from its own protocol log: told to fill the output,
            # and a frame drawn after that.
            with open(os.path.join(self.out, "work.log"), errors="replace") as f:
                log = f.read()
            return "configure(1024, 768" in log and re.search(r"wl_surface@\d+\.commit\(\)", log[log.find("configure(1024, 768"):])
        shown_by = {"sway": shown, "sway_on_x": shown, "kwin_on_x": lambda: "work" in self.shown_titles()}
        wait_for(shown_by.get(self.compositor, drawn_full), "the window 'work' to show")
        return p

    # What the user sees and does on a compositor with a real keyboard and
    # pointer, asked of the compositor itself: sway over its IPC, KWin
    # through its scripting.

    def shown_titles(self):
        """The titles of the windows on screen (KWin numbers repeated
        captions: "work <2>")."""
        if self.compositor.startswith("sway"):
            return [n.get("name") for n in self.sway_windows() if n.get("visible")]
        found = KWin(self.desktop).ask("JSON.stringify(workspace.clientList().filter(function (c) { "
                                       "return !c.minimized; }).map(function (c) { return c.caption; }))")
        return [re.sub(r" <\d+>$", "", c) for c in json.loads(found)]

    def focus(self, title):
        """Gives the window of this title the keyboard, as a click on its
        taskbar entry would."""
        if self.compositor.startswith("sway"):
            self.swaymsg('[title="^%s$"] focus' % title)
        else:
            KWin(self.desktop).ask("(function () { var c = workspace.clientList().filter(function (c) { "
                                   "return c.caption.replace(/ <\\d+>$/, '') == '%s'; })[0]; "
                                   "if (c) workspace.activeClient = c; return !!c; })()" % title)

    def focused(self):
        """The title of the window with the keyboard."""
        if self.compositor.startswith("sway"):
            return next((n.get("name") for n in self.sway_windows() if n.get("focused")), None)
        return re.sub(r" <\d+>$", "", KWin(self.desktop).active_caption())

    def sway_windows(self):
        """The windows in sway's tree, floating or not."""
        def walk(node):
            if node.get("type") in ("con", "floating_con") and not node.get("nodes") and not node.get(
                    "floating_nodes"):
                yield node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                yield from walk(child)
        return list(walk(json.loads(self.swaymsg("-t", "get_tree"))))

    def swaymsg(self, *args):
        return subprocess.run(["swaymsg", "-s", self.swaysock] + list(args), capture_output=True, text=True,
                              timeout=10).stdout

    def settled_picture(self, name):
        """A picture once the screen has something on it and stays the same
        (a window draws itself after it maps; weston fades in)."""
        last = []
        def settled():
            path = self.picture(name)
            if not path:
                return True
            mean = subprocess.run(["convert", path, "-format", "%[fx:mean] %[fx:standard_deviation]", "info:"],
                                  capture_output=True, text=True).stdout
            last.append(mean)
            return float(mean.split()[1]) > 0.02 and len(last) > 1 and last[-1] == last[-2]
        wait_for(settled, "a settled picture %s" % name)

    def picture(self, name, wid=None):
        """What the compositor's output shows; under mutter, which has no
        tool for it, the X window wid alone, if given."""
        path = os.path.join(self.out, name)
        if self.compositor == "kwin_on_x":
            # Its output is its window on the Xvfb.
            self.xinput("import", "-window", "root", path)
        elif self.compositor == "kwin" and not self.xwayland:
            # KWin hands its output only to its own screenshot tool.
            r = subprocess.run(["spectacle", "-b", "-n", "-f", "-o", path], env=dict(self.env, QT_QPA_PLATFORM="wayland"),
                               timeout=20, capture_output=True, text=True)
            check(r.returncode == 0, "spectacle failed: %s" % r.stderr[-500:])
            check(os.path.exists(path), "spectacle wrote no picture")
        elif self.compositor in ("mutter", "kwin"):
            if not wid:
                return None
            self.x("import", "-window", wid, path)
        elif self.compositor.startswith("sway"):
            subprocess.run(["grim", path], env=self.env, check=True, timeout=20, capture_output=True)
        else:
            # It writes wayland-screenshot-<time>.png into its working folder.
            tmp = os.path.join(self.desktop.root, "shot")
            os.makedirs(tmp, exist_ok=True)
            subprocess.run(["weston-screenshooter"], env=self.env, cwd=tmp, check=True, timeout=20,
                           capture_output=True)
            shots = os.listdir(tmp)
            check(len(shots) == 1, "weston-screenshooter wrote %s" % shots)
            shutil.move(os.path.join(tmp, shots[0]), path)
        return path


# Reading the client's protocol log ------------------------------------------


def protocol(p):
    with open(p.log, errors="replace") as f:
        return f.read()


def requests(p, pattern):
    """The client's requests (lines ' -> ...') that match pattern."""
    return [m for line in protocol(p).splitlines() if " -> " in line for m in [re.search(pattern, line)] if m]


def toplevel_surface(p, title):
    """The wl_surface of the last toplevel given this title."""
    toplevel = requests(p, r'xdg_toplevel@(\d+)\.set_title\("%s"\)' % re.escape(title))[-1].group(1)
    xdg = requests(p, r"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@%s\)" % toplevel)[-1].group(1)
    return requests(p, r"get_xdg_surface\(new id xdg_surface@%s, wl_surface@(\d+)\)" % xdg)[-1].group(1)


def complaints(p, allow=None):
    """GTK's warnings and criticals in the program's output."""
    out = []
    for line in protocol(p).splitlines():
        if re.search(r"-(WARNING|CRITICAL) \*\*", line) and not (allow and allow.search(line)):
            out.append(line)
    return out


# Checks ---------------------------------------------------------------------


def alert(s, pid, text):
    def look():
        for a in s.a11y.find(pid, "alert"):
            if text in s.a11y.texts(a):
                return a
        return None
    return wait_for(look, "the box '%s'" % text)


def dismiss(s, pid, box):
    ok = wait_for(lambda: s.a11y.one(pid, "push button", "OK", within=box), "the box's OK button")
    s.a11y.press(ok)
    wait_for(lambda: not s.a11y.find(pid, "alert"), "OK to dismiss the box")


def spread(path, box):
    """The standard deviation of the pixels within box (x, y, w, h): 0 where
    the picture is flat there."""
    x, y, w, h = box
    out = subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-colorspace", "gray",
                          "-format", "%[fx:standard_deviation]", "info:"], capture_output=True, text=True)
    return float(out.stdout)


def wayland_only(s, program):
    """No X: the program comes up on Wayland with its main window shown, and
    the reminder comes on the overlay layer where there is one, else as a
    window of its own."""
    s.seed("[%s]\nMPInterval=2\nRBInterval=100\n" % KEY)
    p = s.program(program)
    frame = wait_for(lambda: s.a11y.one(p.pid, "frame", "Velk Timer"), "the main window in the accessibility tree")
    wait_for(lambda: s.a11y.has(frame, "SHOWING"), "the main window to show")
    check(not s.a11y.has(frame, "ICONIFIED"), "the main window is reported iconified")
    check(requests(p, r'xdg_toplevel@\d+\.set_title\("Velk Timer"\)'), "the main window is no Wayland toplevel")
    if s.compositor.startswith("sway"):
        # sway's tree may have it a moment after the program draws it.
        def main():
            return [n for n in s.sway_windows() if n.get("name") == "Velk Timer"]
        wait_for(lambda: main() and main()[0].get("visible"), "sway to show the main window")
        check(len(main()) == 1 and main()[0].get("app_id") == APP_ID, "sway shows the main window as %s" % main())
    s.settled_picture("main-window.png")
    # GDK on Wayland reads the desktop's settings (font, theme) from GIO's
    # settings store, whose module the program still finds, though it keeps
    # GIO from loading its module for remote files.
    check(gio_modules(p) == ["libdconfsettings.so"], "the program loaded GIO's modules %s" % gio_modules(p))

    box = alert(s, p.pid, "Micro-pause")
    check(box.get_name() == "VelkTime", "the box's caption is %r" % box.get_name())
    layer = requests(p, r'zwlr_layer_shell_v1@\d+\.get_layer_surface\(new id zwlr_layer_surface_v1@(\d+), '
                        r'wl_surface@\d+, nil, (\d+), "VelkTime"\)')
    if s.offers["layer_shell"]:
        check(len(layer) == 1 and layer[0].group(2) == "3", "the box is not on the overlay layer: %s"
              % [m.group(0) for m in layer])
        surface = layer[0].group(1)
        # It comes up taking no keys from the window the user types in.
        check(requests(p, r"zwlr_layer_surface_v1@%s\.set_keyboard_interactivity\(0\)" % surface),
              "the box's layer surface comes up taking the keyboard")
        check(not s.compositor.startswith("sway") or not [n for n in s.sway_windows() if n.get("name") == "VelkTime"],
              "the box is an ordinary window as well")
        # Above a window opened after it, full screen: the
        # middle of the output, flat in that window, shows the box.
        # The box's own size: GTK asks for a default size first, and for the
        # box's once it has laid it out, which a busy machine may not have
        # done yet (the middle of a 200 x 200 default is mostly flat).
        def settled_size():
            sizes = requests(p, r"zwlr_layer_surface_v1@%s\.set_size\((\d+), (\d+)\)" % surface)
            e = box.get_component_iface().get_extents(s.a11y.Atspi.CoordType.WINDOW)
            last = (int(sizes[-1].group(1)), int(sizes[-1].group(2))) if sizes else None
            return last if last == (e.width, e.height) else None
        w, h = wait_for(settled_size, "the box's layer surface to take the box's size")
        middle = ((1024 - w) // 2, (768 - h) // 2, w, h)
        full = s.work_window(fullscreen=True)
        shot = s.picture("reminder-over-fullscreen.png")
        if shot:
            check(spread(shot, middle) > 0.05, "the middle of the screen is flat: no box over the full-screen window")
    else:
        check(not layer, "the box asked for a layer surface where there is no layer shell")
        check(requests(p, r'xdg_toplevel@\d+\.set_title\("VelkTime"\)'), "the box is no Wayland toplevel")
        # It asks to be shown and activated where the compositor has a way
        # for that (mutter; weston 10 has none): the compositor either
        # raises it or tells the user it wants attention.
        if re.search(r'wl_registry@\d+\.global\(\d+, "xdg_activation_v1"', protocol(p)):
            surface = toplevel_surface(p, "VelkTime")
            wait_for(lambda: requests(p, r'xdg_activation_v1@\d+\.activate\("[^"]*", wl_surface@%s\)' % surface),
                     "the box to ask for activation")
        s.picture("reminder.png")
    dismiss(s, p.pid, box)
    if s.offers["layer_shell"]:
        # The same place, with the box gone, is the other window's empty
        # background: what the picture above showed there was the box.
        shot = s.picture("fullscreen-after.png")
        if shot:
            check(spread(shot, middle) < 0.02, "the middle of the full-screen window is not flat without the box")
    check(not requests(p, r"set_minimized"), "the program asked to be minimized")
    check(p.poll() is None, "the program ended")
    second_start(s, program, p)
    bad = complaints(p, NO_SEAT if s.compositor == "weston" else None)
    check(not bad, "GTK complained:\n" + "\n".join(bad[:5]))
    s.desktop.stop_process(p)
    if s.compositor in ("sway", "mutter", "kwin"):
        # The user has left full screen before going to the menu; no
        # reminder comes meanwhile.
        if s.offers["layer_shell"]:
            s.desktop.stop_process(full)
        s.seed("[%s]\nMPInterval=3600\nRBInterval=100000\n" % KEY)
        from_the_menu(s, program)

    # A DISPLAY whose X server is gone (a crashed Xwayland) still gives a
    # program on Wayland rather than none.
    gone = next(":%d" % n for n in range(65000, 65100) if not os.path.exists("/tmp/.X11-unix/X%d" % n))
    p = s.program(program, DISPLAY=gone)
    wait_for(lambda: requests(p, r'xdg_toplevel@\d+\.set_title\("Velk Timer"\)'),
             "the main window on Wayland with DISPLAY=%s" % gone)
    check(p.poll() is None, "the program ended with DISPLAY=%s" % gone)


class Launched:
    """A copy started by gtk-launch: its process and its protocol log, the
    launcher's (WAYLAND_DEBUG is inherited, and so is the log file)."""

    def __init__(self, pid, log):
        self.pid = pid
        self.log = log

    def poll(self):
        try:
            os.kill(self.pid, 0)
            return None
        except ProcessLookupError:
            return 0


def activations(p, surface):
    """The tokens a client activated this wl_surface with."""
    return [m.group(1) for m in requests(p, r'xdg_activation_v1@\d+\.activate\("([^"]*)", wl_surface@%s\)' % surface)]


def from_the_menu(s, program):
    """Started from the menu (gtk-launch and the desktop entry in the
    private XDG_DATA_HOME), the launcher's start reaches the program, which
    comes up as it does from a shell: its main window shown, activated with
    the launcher's token where there is xdg-activation. A second gtk-launch
    ends, and the running copy activates its window with the second
    launcher's token; KWin brings it to the front."""
    running = launch_from_menu(s, program, env={"WAYLAND_DEBUG": "1"})
    try:
        pid = wait_for(lambda: (running() or [None])[0], "the program started by gtk-launch")
        p = Launched(pid, os.path.join(s.out, "gtk-launch.log"))
        with open("/proc/%d/environ" % pid, "rb") as f:
            given = dict(v.split(b"=", 1) for v in f.read().split(b"\0") if b"=" in v)
        start = (given.get(b"XDG_ACTIVATION_TOKEN") or given.get(b"DESKTOP_STARTUP_ID") or b"").decode()
        check(start, "gtk-launch gave the program no startup id or token")
        frame = wait_for(lambda: s.a11y.one(pid, "frame", "Velk Timer"), "the main window started from the menu")
        wait_for(lambda: s.a11y.has(frame, "SHOWING"), "the main window started from the menu to show")
        check(not s.a11y.has(frame, "ICONIFIED"), "the main window started from the menu is reported iconified")
        wait_for(lambda: requests(p, r'xdg_toplevel@\d+\.set_title\("Velk Timer"\)'),
                 "the main window started from the menu as a Wayland toplevel")
        if s.compositor.startswith("sway"):
            wait_for(lambda: [n for n in s.sway_windows() if n.get("name") == "Velk Timer" and n.get("visible")],
                     "sway to show the main window started from the menu")
        offers = re.search(r'wl_registry@\d+\.global\(\d+, "xdg_activation_v1"', protocol(p))
        surface = toplevel_surface(p, "Velk Timer")
        if offers:
            wait_for(lambda: start in activations(p, surface),
                     "the program to activate its window with the launcher's token %s" % start)
        s.settled_picture("from-the-menu.png")
        if s.compositor == "kwin":
            # Something else in front, as the user has it before the start.
            s.work_window(fullscreen=False)
            wait_for(lambda: re.fullmatch(r"work( <\d+>)?", kwin_active(s)), "the window 'work' to be active")
        before = len(activations(p, surface))
        second = launch_from_menu(s, program, name="gtk-launch-2", env={"WAYLAND_DEBUG": "1"})
        wait_for(lambda: second() == [pid], "the second start from the menu to end")
        if offers:
            # The launcher's token, the first the log got (the second copy
            # that shares the log asks for none).
            with open(os.path.join(s.out, "gtk-launch-2.log"), errors="replace") as f:
                given = re.search(r'xdg_activation_token_v1@\d+\.done\("([^"]+)"\)', f.read())
            check(given, "the second gtk-launch got no token")
            # GTK asks for a token of its own at a present: the running copy
            # must use the launcher's, the one that says the user asked.
            wait_for(lambda: given.group(1) in activations(p, surface)[before:],
                     "the running copy to activate its main window with the second launcher's token %s"
                     % given.group(1))
        if s.compositor == "kwin":
            # KWin grants a token only to the program whose window is active
            # (a menu or runner the user just clicked); gtk-launch has no
            # window, and another program's is active, so its token is
            # refused: KWin leaves that window in front and marks ours as
            # wanting attention, as it does for any program started so.
            check(activations(p, surface)[-1].startswith("not-granted"),
                  "KWin granted gtk-launch a token while another program's window was active: %s"
                  % activations(p, surface)[-1])
            wait_for(lambda: KWin(s.desktop).ask(
                "workspace.clientList().filter(function (c) { return c.caption == 'Velk Timer'; })"
                ".map(function (c) { return c.demandsAttention; }).join('')") == "true",
                "KWin to mark the main window as wanting attention for the second start")
            check(re.fullmatch(r"work( <\d+>)?", kwin_active(s)), "KWin made %r active" % kwin_active(s))
        s.settled_picture("from-the-menu-second.png")
    finally:
        for pid in running():
            os.kill(pid, signal.SIGTERM)


def launcher(s):
    """A launcher as the user has it in front when asking for a start: an
    active window of its own whose launch context asks xdg_activation_v1
    for a token (KWin honours a token only while the window that asked for
    it is still active). Returns the process, open until its stdin closes,
    and the token; None where the compositor offers no xdg-activation."""
    code = "\n".join([
        "import sys, gi",
        "gi.require_version('Gtk', '3.0')",
        "from gi.repository import Gtk, Gdk, GLib, Gio",
        "w = Gtk.Window(title='launcher')",
        "w.show_all()",
        "tries = [0]",
        "def ask():",
        "    tries[0] += 1",
        "    if not w.is_active() and tries[0] < 50: return True",
        "    c = Gdk.Display.get_default().get_app_launch_context()",
        "    a = Gio.AppInfo.create_from_commandline('true', 'velk', Gio.AppInfoCreateFlags.SUPPORTS_STARTUP_NOTIFICATION)",
        "    print('token=%s' % (c.get_startup_notify_id(a, []) or ''), flush=True)",
        "GLib.timeout_add(100, ask)",
        "GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, lambda *a: Gtk.main_quit())",
        "Gtk.main()"])
    p = subprocess.Popen(["/usr/bin/python3", "-c", code], env=dict(s.env, GDK_BACKEND="wayland"),
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    # The line comes within five seconds, or the process has ended.
    ready, _, _ = select.select([p.stdout], [], [], 10)
    line = p.stdout.readline() if ready else ""
    m = re.match(r"token=(\S*)$", line.strip())
    if not m:
        p.kill()
        p.wait()
    check(m, "the launcher got no answer")
    return p, m.group(1) or None


def kwin_active(s):
    """The caption of the window KWin has active."""
    return KWin(s.desktop).active_caption()


def second_start(s, program, p):
    """A second start with the launcher's token ends with 0, and the copy
    that runs activates its main window with that token where the
    compositor offers xdg-activation."""
    offers = re.search(r'wl_registry@\d+\.global\(\d+, "xdg_activation_v1"', protocol(p))
    if s.compositor == "kwin":
        before = kwin_active(s)
        check(before != "Velk Timer", "the main window is active before the second start")
    shell, token = launcher(s) if offers else (None, "velk-no-activation")
    try:
        second = s.program(program, XDG_ACTIVATION_TOKEN=token)
        wait_for(lambda: second.poll() is not None, "the second start to end")
        check(second.returncode == 0, "the second start ended with %s" % second.returncode)
        check(not requests(second, r"xdg_toplevel@\d+\.set_title"), "the second start opened a window")
        if not offers:
            return
        check(token, "the compositor gave the launcher no token")
        surface = toplevel_surface(p, "Velk Timer")
        wait_for(lambda: requests(p, r'xdg_activation_v1@\d+\.activate\("%s", wl_surface@%s\)'
                                     % (re.escape(token), surface)),
                 "the running copy to activate its main window with the token %s" % token)
        if s.compositor == "kwin":
            # And KWin honours it: the main window is active, in front of
            # the launcher.
            wait_for(lambda: kwin_active(s) == "Velk Timer", "KWin to make the main window active")
    finally:
        if shell:
            shell.stdin.close()
            shell.wait(timeout=10)


def typed(s, work):
    """What the work window's text field holds."""
    field = s.a11y.one(work.pid, "text")
    return field.get_text(0, -1) if field else None


def layer_keyboard(s, program):
    """A compositor with a keyboard and a pointer (sway, KWin, each as a
    window on the Xvfb): while the user types into another
    window, the reminder comes up on the overlay layer and every key goes on
    arriving in that window, the box left open; once the user clicks the
    box, Enter answers it, and the keys go back to the window."""
    work = s.work_window(fullscreen=False)
    s.seed("[%s]\nMPInterval=3\nRBInterval=100\n" % KEY)
    p = s.program(program)
    wait_for(lambda: "Velk Timer" in s.shown_titles(), "the main window")
    # The user goes back to their work before the reminder comes.
    def work_focused():
        s.focus("work")
        return s.focused() == "work"
    wait_for(work_focused, "the window 'work' to have the focus")
    check(not s.a11y.find(p.pid, "alert"), "the reminder came before the test could type (machine too slow?)")
    sent = ""
    def type_on():
        # Keys go on while the box comes up, and after it is there.
        nonlocal sent
        s.xinput("xdotool", "type", "--delay", "30", "a b ")
        sent += "a b "
        return s.a11y.find(p.pid, "alert")
    wait_for(type_on, "the reminder while typing")
    box = alert(s, p.pid, "Micro-pause")
    # The keys that would answer the box, had it the keyboard.
    for key, text in (("Return", ""), ("space", " "), ("Escape", ""), ("z", "z")):
        s.xinput("xdotool", "key", key)
        sent += text
    wait_for(lambda: typed(s, work) == sent, "every key typed to reach the window 'work' (it has %r of %r)"
             % (typed(s, work), sent))
    check(s.a11y.find(p.pid, "alert"), "a key typed into another window dismissed the reminder")
    check(s.focused() == "work", "the reminder took the focus from the window 'work': %r has it" % s.focused())
    s.picture("reminder-while-typing.png")

    # The user clicks the box (beside its button): now Enter answers it.
    layer = requests(p, r"zwlr_layer_surface_v1@(\d+)\.set_size\((\d+), (\d+)\)")[-1]
    w, h = int(layer.group(2)), int(layer.group(3))
    # The compositor's output is the one window on the Xvfb, at its top
    # left corner (no window manager there moves it).
    s.xinput("xdotool", "mousemove", str((1024 - w) // 2 + 8), str((768 - h) // 2 + 8), "click", "1")
    wait_for(lambda: requests(p, r"zwlr_layer_surface_v1@%s\.set_keyboard_interactivity\(1\)" % layer.group(1)),
             "the box to take the keyboard once clicked")
    check(s.a11y.find(p.pid, "alert"), "a click beside the button dismissed the box")
    def answered():
        s.xinput("xdotool", "key", "Return")
        return not s.a11y.find(p.pid, "alert")
    wait_for(answered, "Enter to dismiss the box the user clicked")
    before = typed(s, work)
    s.xinput("xdotool", "type", "--delay", "30", "q")
    wait_for(lambda: typed(s, work) == before + "q", "the keys to go back to the window 'work'")
    check(s.focused() == "work", "%r has the focus after the box was answered" % s.focused())
    check(p.poll() is None, "the program ended")
    bad = complaints(p)
    check(not bad, "GTK complained:\n" + "\n".join(bad[:5]))


def x_windows(s, pid, title, kind):
    """The managed X windows of process pid with this exact title and
    window type (NORMAL, DIALOG); not GTK's unmapped group leader, which
    carries the program's name too."""
    ids = s.x("xdotool", "search", "--all", "--pid", str(pid), "--name", "^%s$" % re.escape(title)).split()
    return [i for i in ids if '"%s"' % title in s.x("xprop", "-id", i, "_NET_WM_NAME") and
            "window state:" in s.x("xprop", "-id", i, "WM_STATE") and
            "_NET_WM_WINDOW_TYPE_" + kind in s.x("xprop", "-id", i, "_NET_WM_WINDOW_TYPE")]


def x_main_windows(s, pid):
    """The main window: titled "Velk Timer", or while minimized "VelkTime",
    the name its taskbar entry shows."""
    return x_windows(s, pid, "Velk Timer", "NORMAL") + x_windows(s, pid, "VelkTime", "NORMAL")


def with_xwayland(s, program):
    """DISPLAY beside WAYLAND_DISPLAY: the program's windows are X11 windows,
    the main one asks to start iconified, the reminder to be kept above; it
    opens no Wayland connection. GDK_BACKEND=wayland is the user's choice and
    is kept."""
    check(s.env.get("DISPLAY") and s.env.get("WAYLAND_DISPLAY"), "the session offers not both")
    s.seed("[%s]\nMPInterval=2\nRBInterval=100\n" % KEY)
    p = s.program(program)
    wid = wait_for(lambda: (x_main_windows(s, p.pid) or [None])[0], "the main window as an X window")
    check("Initial state is Iconic" in s.x("xprop", "-id", wid, "WM_HINTS"),
          "the main window does not ask to start iconified: " + s.x("xprop", "-id", wid, "WM_HINTS"))
    honours = s.offers["x_wm_honours"]
    if honours:
        # mutter manages it as Normal first, then minimizes it before it
        # shows.
        wait_for(lambda: s.wm_state(wid) == "Iconic", "the window manager to keep the main window iconic")
    box = alert(s, p.pid, "Micro-pause")
    bid = wait_for(lambda: (x_windows(s, p.pid, "VelkTime", "DIALOG") or [None])[0], "the box as an X window")
    if honours:
        check("_NET_WM_STATE_ABOVE" in s.x("xprop", "-id", bid, "_NET_WM_STATE"),
              "the box is not kept above: " + s.x("xprop", "-id", bid, "_NET_WM_STATE"))
        check(s.wm_state(wid) == "Iconic", "the main window was restored by the reminder")
        # Shown, not kept minimized with the main window (KWin does that to
        # a transient of its group).
        wait_for(lambda: s.wm_state(bid) == "Normal" and "_NET_WM_STATE_HIDDEN" not in
                 s.x("xprop", "-id", bid, "_NET_WM_STATE"), "the box to show while the main window is minimized")
    s.picture("reminder.png", bid)
    dismiss(s, p.pid, box)
    check(not requests(p, r"xdg_wm_base|wl_compositor"), "the program talked to the Wayland compositor")
    bad = complaints(p)
    check(not bad, "GTK complained:\n" + "\n".join(bad[:5]))
    s.desktop.stop_process(p)

    # The user's choice of backend is kept.
    p = s.program(program, GDK_BACKEND="wayland")
    wait_for(lambda: s.a11y.one(p.pid, "frame", "Velk Timer"), "the main window under GDK_BACKEND=wayland")
    wait_for(lambda: requests(p, r'xdg_toplevel@\d+\.set_title\("Velk Timer"\)'),
             "the main window as a Wayland toplevel")
    check(not x_main_windows(s, p.pid), "GDK_BACKEND=wayland gave an X window")
    s.desktop.stop_process(p)


SCENARIOS = {
    # name: (compositor, with Xwayland)
    "weston": ("weston", False),
    "sway": ("sway", False),
    "mutter": ("mutter", False),
    "sway_keyboard": ("sway_on_x", False),
    "kwin_keyboard": ("kwin_on_x", False),
    "weston_xwayland": ("weston", True),
    "sway_xwayland": ("sway", True),
    "mutter_xwayland": ("mutter", True),
    "kwin_xwayland": ("kwin", True),
    "kwin": ("kwin", False),
}


# The id the program gives its windows (the desktop entry's name), from the build.
APP_ID = None
# Whether this run has re-started itself in a mount namespace of its own.
IN_OWN_NAMESPACE = False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--app-id", required=True)
    ap.add_argument("--in-namespace", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("scenario", choices=sorted(SCENARIOS))
    args = ap.parse_args()
    global APP_ID, IN_OWN_NAMESPACE
    APP_ID = args.app_id
    IN_OWN_NAMESPACE = args.in_namespace
    compositor, xwayland = SCENARIOS[args.scenario]
    if (xwayland or COMPOSITORS[compositor].get("own_mounts")) and not args.in_namespace:
        # Same process (unshare execs), in a mount and network namespace of
        # its own: see the top of this file.
        os.execvp("unshare", ["unshare", "--mount", "--net", "--propagation", "private", sys.executable,
                              os.path.abspath(__file__), "--in-namespace"] + sys.argv[1:])
    started = time.monotonic()
    desktop = COMPOSITORS[compositor].get("desktop", "bare") if COMPOSITORS[compositor]["on_x"] else "none"
    with Desktop(args.out, desktop=desktop, a11y=True, env={"GTK_THEME": "Adwaita"}, clean_out=True) as d:
        s = WaylandSession(d, compositor, xwayland)

        def a11y_dump():
            with open(os.path.join(args.out, "failure-a11y.txt"), "w") as f:
                f.write(s.a11y.dump())
            if s.compositor.startswith("sway"):
                with open(os.path.join(args.out, "failure-tree.json"), "w") as f:
                    f.write(s.swaymsg("-t", "get_tree"))
        d.on_failure(a11y_dump)
        try:
            s.start()
            run = with_xwayland if xwayland else layer_keyboard if COMPOSITORS[compositor]["on_x"] else wayland_only
            run(s, os.path.abspath(args.program))
        except Failure as e:
            try:
                s.picture("failure.png")  # what the compositor showed
            except Exception:
                pass
            d.failure(str(e))
            print("FAIL: %s" % e, file=sys.stderr)
            return 1
    print("%s passed in %.1f s" % (args.scenario, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
