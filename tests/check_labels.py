#!/usr/bin/python3
"""Every test of this build says by its labels what it needs, so that a
developer's loop can choose (ctest -L unit, ctest -L e2e, ctest -LE long):

- exactly one of `unit` (the code alone) and `e2e` (the built programs, a
  desktop, Wine or a package);
- the labels its name's family needs (a Wine test `wine`, ...);
- `long` exactly when it may take more than five minutes.

    check_labels.py CTEST        (run in the build folder)
"""

import json
import subprocess
import sys

# Name prefix -> labels every test of that family carries.
FAMILIES = [
    ("wine.", {"e2e", "wine"}),
    ("package.", {"e2e", "package"}),
    ("gtk.e2e.wayland.", {"e2e", "gtk", "wayland"}),
    ("gtk.e2e.speech.", {"e2e", "gtk", "speech"}),
    ("gtk.e2e.", {"e2e", "gtk"}),
    ("gtk.", {"unit", "gtk"}),
    ("harness.", {"e2e"}),
]
LONG_AFTER = 300  # seconds of TIMEOUT


def problems(tests):
    found = []
    for t in tests:
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        labels = set(props.get("LABELS", []))
        name = t["name"]
        if len(labels & {"unit", "e2e"}) != 1:
            found.append("%s: labels %s, not one of unit and e2e" % (name, sorted(labels)))
        need = next((want for prefix, want in FAMILIES if name.startswith(prefix)), set())
        if not need <= labels:
            found.append("%s: labels %s, missing %s" % (name, sorted(labels), sorted(need - labels)))
        is_long = float(props.get("TIMEOUT", 0)) > LONG_AFTER
        if is_long != ("long" in labels):
            found.append("%s: TIMEOUT %s but labels %s" % (name, props.get("TIMEOUT"), sorted(labels)))
    return found


def main():
    listing = subprocess.run([sys.argv[1], "--show-only=json-v1"], check=True,
                             stdout=subprocess.PIPE, universal_newlines=True).stdout
    tests = json.loads(listing)["tests"]
    found = problems(tests)
    for line in found:
        print("FAIL: " + line)
    if not tests:
        print("FAIL: no tests listed")
        return 1
    print("%d tests, %d labelled wrong" % (len(tests), len(found)))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
