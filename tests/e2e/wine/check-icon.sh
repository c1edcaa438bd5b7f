#!/usr/bin/env bash
# The program's icon as Windows reads it: every size Windows asks for at 100
# to 200 % scale (16, 20, 24, 32, 40, 48, 64 and 256 pixels), each in 32-bit
# colour with alpha, the 256-pixel one PNG-compressed, and each picture the
# one rendered for that size from the same drawing as the Linux icons.
#   check-icon.sh ICONS FILE...
# ICONS is the folder of the rendered PNGs (forms/icons); a FILE is an .ico
# or a program (.exe) whose one icon group is read from its resources.
set -euo pipefail
icons=$1
shift
command -v wrestool >/dev/null && command -v icotool >/dev/null ||
    { echo "FAIL: no wrestool or icotool (scripts/setup.sh installs icoutils)"; exit 1; }
command -v compare >/dev/null || { echo "FAIL: no compare (scripts/setup.sh installs imagemagick)"; exit 1; }
want="16:32:bmp 20:32:bmp 24:32:bmp 32:32:bmp 40:32:bmp 48:32:bmp 64:32:bmp 256:32:png"
errors=0
bad() { echo "FAIL: $*"; errors=$((errors + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# "SIZE:BITS:FORMAT" per image, read from each image's own header (a PNG's
# IHDR, a bitmap's BITMAPINFOHEADER), not from the directory, which only
# claims them.
images() {
    python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
reserved, kind, count = struct.unpack_from("<HHH", data, 0)
if reserved != 0 or kind != 1:
    sys.exit("not an icon file")
out = []
for i in range(count):
    w, h, colours, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
    image = data[offset:offset + size]
    if image[:8] == b"\x89PNG\r\n\x1a\n":
        pw, ph, depth, colour_type = struct.unpack_from(">IIBB", image, 16)
        # 8 bits a channel, RGBA: 32 bits a pixel
        out.append("%d:%d:png" % (pw, 32 if (depth, colour_type) == (8, 6) else depth) if pw == ph else "%dx%d:png" % (pw, ph))
    else:
        header, bw, bh, bplanes, bbits = struct.unpack_from("<IiiHH", image, 0)
        # a bitmap's height counts the mask below the picture
        out.append("%d:%d:bmp" % (bw, bbits) if bh == 2 * bw else "%dx%d:bmp" % (bw, bh // 2))
print(" ".join(out))
EOF
}

for file in "$@"; do
    name=$(basename "$file")
    ico=$file
    if [[ $(file -b "$file") == PE32* ]]; then
        mkdir -p "$scratch/$name"
        wrestool -x --type=14 -o "$scratch/$name" "$file"
        groups=("$scratch/$name"/*.ico)
        [ -e "${groups[0]}" ] || { bad "$name has no icon"; continue; }
        [ "${#groups[@]}" -eq 1 ] || bad "$name has ${#groups[@]} icons"
        ico=${groups[0]}
    fi
    got=$(images "$ico") || { bad "$name: the icon cannot be read"; continue; }
    echo "$name: $got"
    [ "$got" = "$want" ] || bad "$name has the images $got, expected $want"
    # Each picture as drawn for its size.
    out=$scratch/$name-images
    mkdir -p "$out"
    icotool -x -o "$out" "$ico"
    for png in "$out"/*.png; do
        size=$(sed 's/.*_\([0-9]*\)x[0-9]*x[0-9]*\.png$/\1/' <<<"$png")
        ref=$icons/VelkTime-$size.png
        [ -f "$ref" ] || { bad "$name: no rendered picture for its ${size}-pixel image"; continue; }
        differ=$(compare -metric AE "$png" "$ref" null: 2>&1) || true
        [ "$differ" = 0 ] || bad "$name: $differ pixels of the ${size}-pixel image differ from $(basename "$ref")"
    done
done
[ "$errors" -eq 0 ] || exit 1
echo "every icon carries the program's picture at every size Windows asks for"
