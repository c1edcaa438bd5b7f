#!/usr/bin/env bash
# Makes the Wine prefix that every scenario of this run copies, since a
# wineboot costs far more than a copy.
#   make-template.sh DIR
# It runs on a desktop without a display from the harness, for HOME and XDG
# folders of its own and so that nothing wineboot starts outlives it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
template=$1
# Wine takes only an absolute prefix.
[[ $template == /* ]] || template=$PWD/$template

if [ -z "${VELK_DESKTOP:-}" ]; then
    for tool in wine wineboot wineserver; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
    mkdir -p "$(dirname "$template")"
    exec "${VELK_PYTHON:-/usr/bin/python3}" "$here/../harness" run --out "$(dirname "$template")/out/prefix" \
        --clean --desktop none -- bash "$0" "$template"
fi

exec 9>"$template.lock"
flock 9
rm -rf "$template" "$template.new"
export WINEPREFIX=$template.new WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i
# The SDL joystick poll of winedevice.exe costs a 2-core machine dearly and
# nothing here has a joystick.
wine reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v "Enable SDL" /t REG_DWORD /d 0 /f >/dev/null
wineserver -w
mv "$template.new" "$template"
echo "template prefix ready: $(wine --version)"
