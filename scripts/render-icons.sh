#!/usr/bin/env bash
# Renders forms/icons/VelkTime-<N>.png from forms/icons/VelkTime.svg, and the
# Windows icon forms/VelkTime.ico from those PNGs. Both are committed, so the
# build needs no renderer: run this after changing the SVG (needs
# rsvg-convert from librsvg2-bin, icotool from icoutils, and python3). The
# test icons.rendered checks that the PNGs are what this renders now.
#   render-icons.sh [FOLDER]      (the PNGs and the .ico go there instead)
#
# Small sizes are hinted first: a line one unit wide on the 32-unit grid would
# fall across two pixel rows at most sizes and come out grey. Each straight
# (horizontal or vertical) line gets a whole number of pixels as its width and
# is moved onto pixel boundaries, and so is the ring where it crosses the axes;
# no line gets thinner than one pixel. From 64
# up the grid lands on whole pixels already and nothing moves.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
icons="$here/forms/icons"
out=${1:-$icons}
ico=${1:+$1/VelkTime.ico}
ico=${ico:-$here/forms/VelkTime.ico}
# The Linux icon theme's sizes and those Windows asks an .ico for (taskbar,
# title bar, Start menu, Explorer at 100 to 200 % scale).
sizes=(16 20 22 24 32 40 48 64 128 256)
ico_sizes=(16 20 24 32 40 48 64)  # and 256, stored as PNG

command -v rsvg-convert >/dev/null || { echo "render-icons: rsvg-convert missing (apt install librsvg2-bin)" >&2; exit 1; }
command -v icotool >/dev/null || { echo "render-icons: icotool missing (apt install icoutils)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for n in "${sizes[@]}"; do
  python3 - "$icons/VelkTime.svg" "$n" "$work/$n.svg" <<'EOF'
import math, sys
import xml.etree.ElementTree as ET

src, size, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
NS = "http://www.w3.org/2000/svg"
ET.register_namespace("", NS)
tree = ET.parse(src)
root = tree.getroot()
s = size / float(root.get("viewBox").split()[2])   # pixels per unit

def width_of(el, parents):
    for e in [el] + parents:
        if e.get("stroke-width"):
            return float(e.get("stroke-width"))
    return 1.0

def snap_centre(v, px):
    # an odd pixel width is centred on a pixel's middle, an even one on an edge
    return (math.floor(v * s) + 0.5 if px % 2 else math.floor(v * s + 0.5)) / s

def walk(el, parents):
    for child in el:
        walk(child, [el] + parents)
    if el.tag == "{%s}circle" % NS and el.get("stroke", "none") != "none":
        # whole pixels for the ring's outer edge and width: crisp where it
        # meets the axes, the only places a circle can be
        w, r = width_of(el, parents), float(el.get("r"))
        px = max(1, math.floor(w * s + 0.5))
        outer = math.floor((r + w / 2) * s)
        el.set("stroke-width", repr(px / s))
        el.set("r", repr((outer - px / 2) / s))
        return
    if el.tag != "{%s}line" % NS:
        return
    w = width_of(el, parents)
    x1, y1, x2, y2 = (float(el.get(a)) for a in ("x1", "y1", "x2", "y2"))
    if x1 == x2 or y1 == y2:
        px = max(1, math.floor(w * s + 0.5))
        el.set("stroke-width", repr(px / s))
        edge = lambda v: math.floor(v * s + 0.5) / s
        if x1 == x2:
            x = snap_centre(x1, px)
            el.set("x1", repr(x)); el.set("x2", repr(x))
            el.set("y1", repr(edge(y1))); el.set("y2", repr(edge(y2)))
        else:
            y = snap_centre(y1, px)
            el.set("y1", repr(y)); el.set("y2", repr(y))
            el.set("x1", repr(edge(x1))); el.set("x2", repr(edge(x2)))
    elif w * s < 1:
        el.set("stroke-width", repr(1 / s))

walk(root, [])
tree.write(out, xml_declaration=True, encoding="UTF-8")
EOF
  rsvg-convert --width "$n" --height "$n" --format png "$work/$n.svg" -o "$out/VelkTime-$n.png"
  echo "${out#"$here"/}/VelkTime-$n.png"
done

# 32-bit colour with alpha at every size; the 256-pixel picture is kept as
# PNG, as Windows Vista and later read it, or it alone would take 256 KB.
icotool --create --output="$ico" \
  $(for n in "${ico_sizes[@]}"; do echo "$out/VelkTime-$n.png"; done) --raw="$out/VelkTime-256.png"
echo "${ico#"$here"/}"
