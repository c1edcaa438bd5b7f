#!/usr/bin/env bash
# The icon PNGs committed in forms/icons/ are what scripts/render-icons.sh
# renders from forms/icons/VelkTime.svg now: the same sizes, and every pixel
# the same. A changed SVG, or a change to the renderer's hinting, whose PNGs
# were not rendered again fails here.
#   check_icons.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
icons=$root/forms/icons
for tool in rsvg-convert compare; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool missing (scripts/setup.sh installs it)"; exit 1; }
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$root/scripts/render-icons.sh" "$out" >/dev/null

committed=$(cd "$icons" && ls VelkTime-*.png | sort)
rendered=$(cd "$out" && ls VelkTime-*.png | sort)
if [ "$committed" != "$rendered" ]; then
    echo "FAIL: committed $(echo $committed), rendered $(echo $rendered)"
    exit 1
fi

bad=0
for png in $rendered; do
    # The number of pixels that differ in any channel, alpha too.
    differ=$(compare -metric AE "$icons/$png" "$out/$png" null: 2>&1 || true)
    if [ "$differ" != 0 ]; then
        echo "FAIL: forms/icons/$png differs from the rendering in $differ pixels: run scripts/render-icons.sh"
        bad=1
    fi
done
[ "$bad" = 0 ] || exit 1
echo "$(echo $rendered | wc -w) icons as rendered"
