"""Runs a command on a private desktop and stops everything afterwards:

    python3 tests/e2e/harness run --out DIR [--desktop openbox] [--bus] [--a11y] [--orca]
                                  [--locale de_DE.UTF-8] [--env NAME=VALUE]
                                  [--timeout SECONDS] -- COMMAND...

The command gets DISPLAY, HOME, XDG_*, LANG and DBUS_SESSION_BUS_ADDRESS of
the desktop, and VELK_DESKTOP (its name) and VELK_DESKTOP_OUT (the out/
folder). Its exit status is the harness's (124 when it was stopped at
--timeout); when it fails, failure.png and failure.log are kept in DIR with
the other logs.
"""

import argparse
import os
import subprocess
import sys

if __package__ in (None, ""):
    # Run as a folder (python3 tests/e2e/harness ...): make the package
    # importable by its name.
    sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    __package__ = "harness"

from harness.desktop import DESKTOPS, Desktop, DesktopError  # noqa: E402

# The command says "skipped" (a tool it needs is missing): no failure.
SKIPPED = 77
TIMED_OUT = 124  # as timeout(1)


def run(args):
    env = {}
    for item in args.env:
        name, eq, value = item.partition("=")
        if not eq:
            raise SystemExit("--env wants NAME=VALUE, not %r" % item)
        env[name] = value
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        raise SystemExit("no command given after --")
    env.update(VELK_DESKTOP=args.desktop, VELK_DESKTOP_OUT=os.path.abspath(args.out))
    try:
        with Desktop(args.out, desktop=args.desktop, bus=args.bus, a11y=args.a11y, orca=args.orca,
                     locale=args.locale, screen=args.screen, env=env, clean_out=args.clean) as d:
            # Output stays where the caller reads it (a test runner's log).
            p = d.spawn(os.path.basename(command[0]), command, stdout=None, stderr=None)
            try:
                rc = p.wait(args.timeout)
            except subprocess.TimeoutExpired:
                # Before a test runner's own limit, which kills without a
                # word: the screen and the processes as they were then.
                d.failure("%s still ran after %s s" % (" ".join(command), args.timeout))
                print("harness: timed out after %s s" % args.timeout, file=sys.stderr)
                return TIMED_OUT
            d.log("%s ended with status %d" % (command[0], rc))
            if rc not in (0, SKIPPED):
                d.failure("%s ended with status %d" % (" ".join(command), rc))
            return rc if rc >= 0 else 128 - rc
    except DesktopError as e:
        print("harness: %s" % e, file=sys.stderr)
        return 1


def main():
    ap = argparse.ArgumentParser(prog="harness", description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="verb", required=True)
    r = sub.add_parser("run", help="run a command on a private desktop")
    r.add_argument("--out", required=True, help="folder for logs and screenshots (kept)")
    r.add_argument("--desktop", "--wm", default="openbox", choices=sorted(DESKTOPS))
    r.add_argument("--bus", action="store_true", help="a private session bus")
    r.add_argument("--a11y", action="store_true", help="a session bus with the accessibility bus ready")
    r.add_argument("--orca", action="store_true",
                   help="the Orca screen reader too (implies --a11y); what it says goes to orca.log")
    r.add_argument("--locale", help="LANG for the desktop, e.g. de_DE.UTF-8 (must be generated)")
    r.add_argument("--screen", default="1024x768x24")
    r.add_argument("--env", action="append", default=[], metavar="NAME=VALUE")
    r.add_argument("--clean", action="store_true", help="empty the out folder first")
    r.add_argument("--timeout", type=float, help="stop the command after this many seconds, as a failure")
    r.add_argument("command", nargs=argparse.REMAINDER)
    args = ap.parse_args()
    return run(args)


if __name__ == "__main__":
    sys.exit(main())
