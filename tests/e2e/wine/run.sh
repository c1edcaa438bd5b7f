#!/usr/bin/env bash
# Runs one end-to-end scenario of the Windows program under Wine, on a
# private desktop from the harness and in a prefix of its own:
#   run.sh SCENARIO
# with VELK_EXE, VELK_INSPECT, VELK_TEMPLATE and VELK_OUT (where the
# screenshots and logs go) in the environment.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scenario=$1

if [ -z "${VELK_DESKTOP:-}" ]; then
    for tool in wine wineserver Xvfb openbox xdotool xprop import flock; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
    [ -f "$here/scenarios/$scenario.sh" ] || { echo "no scenario $scenario"; exit 2; }
    [ -f "$VELK_TEMPLATE/system.reg" ] || { echo "no template prefix in $VELK_TEMPLATE"; exit 1; }
    # Wine takes only absolute paths, and the scenario may change folder.
    for var in VELK_EXE VELK_INSPECT VELK_TEMPLATE VELK_OUT; do
        [[ ${!var:?} == /* ]] || export "$var=$PWD/${!var}"
    done
    # The installer, for the scenarios that need it.
    [ -z "${VELK_SETUP:-}" ] || [[ $VELK_SETUP == /* ]] || export "VELK_SETUP=$PWD/$VELK_SETUP"
    rm -rf "$VELK_OUT"
    # The harness starts the display and window manager, gives the scenario
    # its HOME and XDG folders, and stops all it started when it ends.
    # VELK_TIMEOUT, a little below the test runner's own limit, keeps the
    # screen and the processes of a scenario that hangs.
    exec "${VELK_PYTHON:-/usr/bin/python3}" "$here/../harness" run --out "$VELK_OUT" --desktop openbox \
        ${VELK_TIMEOUT:+--timeout "$VELK_TIMEOUT"} -- bash "$0" "$scenario"
fi

# On the desktop.
mkdir -p "$VELK_OUT/work"
# shellcheck source=lib.sh
source "$here/lib.sh"
setup
# shellcheck disable=SC1090
source "$here/scenarios/$scenario.sh"
log "scenario $scenario passed"
