#!/usr/bin/env bash
# Makes the Wine prefix that every scenario of this run copies, since a
# wineboot costs far more than a copy.
#   make-template.sh DIR
set -euo pipefail
template=$1
for tool in wine wineboot wineserver; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$(dirname "$template")"
exec 9>"$template.lock"
flock 9

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rm -rf "$template" "$template.new"
export WINEPREFIX=$template.new WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DBUS_SESSION_BUS_ADDRESS=disabled: HOME=$scratch XDG_CACHE_HOME=$scratch/.cache
unset DISPLAY
wineboot -i
# The SDL joystick poll of winedevice.exe costs a 2-core machine dearly and
# nothing here has a joystick.
wine reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v "Enable SDL" /t REG_DWORD /d 0 /f >/dev/null
wineserver -w
mv "$template.new" "$template"
echo "template prefix ready: $(wine --version)"
