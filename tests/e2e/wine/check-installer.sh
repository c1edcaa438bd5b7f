#!/usr/bin/env bash
# What a Windows user downloads: the installer is a 32-bit GUI program with
# the program's icon and version information that asks for no elevation;
# the portable zip holds the built program and how to run it.
#   check-installer.sh SETUP.exe PORTABLE.zip VelkTime.exe VelkTime.ico OBJDUMP WINDRES
set -euo pipefail
setup=$1 zip=$(realpath "$2") exe=$(realpath "$3") ico=$4 objdump=$5 windres=$6
: "${VELK_VERSION:?}" "${VELK_NAME:?}" "${VELK_PUBLISHER:?}"
major=${VELK_VERSION%%.*} minor=$((10#${VELK_VERSION#*.}))
errors=0
bad() { echo "FAIL: $*"; errors=$((errors + 1)); }
command -v wrestool >/dev/null || { echo "FAIL: no wrestool (scripts/setup.sh installs icoutils)"; exit 1; }

kind=$(file -b "$setup")
echo "file: $kind"
[[ $kind == "PE32 executable (GUI) Intel 80386"*"Nullsoft Installer"* ]] || bad "not a 32-bit GUI NSIS installer"
# Read whole before grep -q stops early, which would fail the pipe.
headers=$("$objdump" -p "$setup")
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" || bad "subsystem is not Windows GUI"

# Per user: it runs as the user who starts it, with no elevation prompt.
manifest=$(wrestool -x --raw --type=24 "$setup" | tr -d '\0')
grep -q 'requestedExecutionLevel level="asInvoker"' <<<"$manifest" || bad "the manifest asks for more than the user's rights"

# The program's own icon, every image of the .ico file.
bash "$(dirname "$0")/check-icon.sh" "$(dirname "$ico")/icons" "$setup" || bad "the installer's icon is not VelkTime.ico"

resources=$("$windres" -i "$setup" -O rc)
for line in "FILEVERSION $major, $minor, 0, 0" "PRODUCTVERSION $major, $minor, 0, 0" \
    "VALUE \"ProductName\", \"$VELK_NAME\"" "VALUE \"ProductVersion\", \"$VELK_VERSION\"" \
    "VALUE \"FileVersion\", \"$VELK_VERSION\"" "VALUE \"CompanyName\", \"$VELK_PUBLISHER\"" \
    "VALUE \"FileDescription\", \"$VELK_NAME $VELK_VERSION Setup\""; do
    grep -qF "$line" <<<"$resources" || bad "no resource line: $line"
done
# Nothing for a debugger in what ships (the .exe inside is checked below).
debug_sections=$("$objdump" -h "$setup" | awk '$2 ~ /^\.(debug|zdebug)/ { print $2 }' | paste -sd ' ')
[ -z "$debug_sections" ] || bad "the installer has debug sections: $debug_sections"
echo "installer: $(stat -c %s "$setup") bytes"

# The zip: the program as built and a text on running it, nothing else.
listing=$(cmake -E tar tf "$zip" | sort | paste -sd ' ')
[ "$listing" = "README.txt VelkTime.exe" ] || bad "the zip holds: $listing"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && cmake -E tar xf "$zip")
cmp -s "$scratch/VelkTime.exe" "$exe" || bad "the zip's VelkTime.exe is not the one built"
[ "$(grep -c $'\r$' "$scratch/README.txt")" -eq "$(wc -l <"$scratch/README.txt")" ] || bad "README.txt has no Windows line ends"
grep -qF 'VelkTime.exe' "$scratch/README.txt" || bad "README.txt does not say what to run"
echo "zip: $(stat -c %s "$zip") bytes"

[ "$errors" -eq 0 ] || exit 1
echo "the installer and the zip are what a Windows user should get"
