"""Starts the Orca screen reader under a process name of its own:

    orca_named.py NAME ORCA-ARGUMENTS...

Orca names itself "orca" and will not start while another process of the
user has that name, and its --replace kills every one of them: screen
readers of tests running side by side must not see each other."""

import runpy
import sys

ORCA = "/usr/bin/orca"


def main():
    name = sys.argv.pop(1)
    launcher = runpy.run_path(ORCA, run_name="orca_launcher")
    set_name = launcher["setProcessName"]
    # main() looks its helpers up in the launcher's own globals.
    launcher["main"].__globals__["setProcessName"] = lambda _: set_name(name)
    sys.argv[0] = ORCA
    return launcher["main"]()


if __name__ == "__main__":
    sys.exit(main())
