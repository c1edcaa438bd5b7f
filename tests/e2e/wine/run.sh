#!/usr/bin/env bash
# Runs one end-to-end scenario of the Windows program under Wine, on an X
# display and in a prefix of its own:
#   run.sh SCENARIO
# with VELK_EXE, VELK_INSPECT, VELK_TEMPLATE and VELK_OUT (where the
# screenshots go) in the environment.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scenario=$1
for tool in wine wineserver Xvfb openbox xdotool xprop import flock; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$here/scenarios/$scenario.sh" ] || { echo "no scenario $scenario"; exit 2; }
[ -f "$VELK_TEMPLATE/system.reg" ] || { echo "no template prefix in $VELK_TEMPLATE"; exit 1; }

rm -rf "$VELK_OUT"
mkdir -p "$VELK_OUT/work"
# shellcheck source=lib.sh
source "$here/lib.sh"
setup
# shellcheck disable=SC1090
source "$here/scenarios/$scenario.sh"
log "scenario $scenario passed"
