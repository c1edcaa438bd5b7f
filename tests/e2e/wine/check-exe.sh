#!/usr/bin/env bash
# The .exe must run on a bare Windows: a 32-bit GUI program whose imports are
# Windows' own DLLs only (the C++ runtime linked in), with its icon, version
# and manifest compiled in. It ships stripped: its symbols and debug
# information are in VelkTime.exe.debug beside it, which it names.
#   check-exe.sh VelkTime.exe OBJDUMP NM WINDRES   (the i686-w64-mingw32 tools)
set -euo pipefail
exe=$1 objdump=$2 nm=$3 windres=$4
: "${VELK_VERSION:?}" "${VELK_PRODUCT_NAME:?}"
# Windows' four numbers for the version users see: 1.00 is 1.0.0.0.
major=${VELK_VERSION%%.*} minor=$((10#${VELK_VERSION#*.}))
errors=0
bad() { echo "FAIL: $*"; errors=$((errors + 1)); }

kind=$(file -b "$exe")
echo "file: $kind"
[[ $kind == "PE32 executable (GUI) Intel 80386"* ]] || bad "not a 32-bit GUI PE executable"

headers=$("$objdump" -p "$exe")
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" || bad "subsystem is not Windows GUI"
# Stripped: no debug sections, no symbols; the debug file it names is the
# one beside it (the name and the CRC-32 of its bytes, as debuggers check).
sections=$("$objdump" -h "$exe")
debug_sections=$(awk '$2 ~ /^\.(debug|zdebug)/ { print $2 }' <<<"$sections" | paste -sd ' ')
[ -z "$debug_sections" ] || bad "the shipped .exe has debug sections: $debug_sections"
[ -z "$("$nm" "$exe" 2>/dev/null)" ] || bad "the shipped .exe has a symbol table"
debug=$exe.debug
[ -f "$debug" ] || bad "no $(basename "$debug") beside the .exe"
link=$("$objdump" -s -j .gnu_debuglink "$exe" 2>/dev/null | awk '/^ [0-9a-f]+ / { for (i = 2; i <= 5; i++) if ($i ~ /^[0-9a-f]+$/) printf "%s", $i }' || true)
python3 - "$link" "$debug" <<'PY' || bad "the .exe's .gnu_debuglink does not name $(basename "$debug") with its CRC"
import binascii, os, struct, sys, zlib
raw = binascii.unhexlify(sys.argv[1])
name, rest = raw.split(b"\0", 1)
crc = struct.unpack("<I", raw[(len(name) + 4) // 4 * 4:][:4])[0]
with open(sys.argv[2], "rb") as f:
    ok = name.decode() == os.path.basename(sys.argv[2]) and crc == zlib.crc32(f.read())
print("debug link: %s, CRC %08x%s" % (name.decode(), crc, "" if ok else " (does not match)"))
sys.exit(0 if ok else 1)
PY
echo "shipped .exe: $(stat -c %s "$exe") bytes, debug file: $(stat -c %s "$debug") bytes"

# The GUI runtime's start-up, which calls WinMain, is the entry point (the
# symbols are those of the debug file, at the same addresses).
symbols=$("$nm" "$debug")
grep -Eq ' T _WinMain@16$' <<<"$symbols" || bad "no WinMain"
base=$(awk '$1 == "ImageBase" { print $2 }' <<<"$headers")
entry=$(awk '$1 == "AddressOfEntryPoint" { print $2 }' <<<"$headers")
start=$(awk '$3 == "_WinMainCRTStartup" { print $1 }' <<<"$symbols")
[ -n "$start" ] && [ $((0x$base + 0x$entry)) -eq $((0x$start)) ] || bad "the entry point is not the GUI start-up"

system_dlls=" KERNEL32.DLL USER32.DLL GDI32.DLL COMCTL32.DLL ADVAPI32.DLL MSVCRT.DLL SHELL32.DLL "
dlls=$(awk '/DLL Name:/ { print toupper($3) }' <<<"$headers" | sort -u)
[ -n "$dlls" ] || bad "no import table found"
for dll in $dlls; do
    echo "imports $dll"
    [[ $system_dlls == *" $dll "* ]] || bad "imports $dll, which Windows does not have"
done

# The clock that runs on while the computer sleeps, which tells a sleep from
# a quiet minute (Windows Vista and later).
awk '/DLL Name:/ { dll = toupper($3) } dll == "KERNEL32.DLL" && $NF == "GetTickCount64" { found = 1 } END { exit !found }' \
    <<<"$headers" || bad "does not import GetTickCount64 from KERNEL32"

# The manifest asks for the themed common controls and for DPI awareness.
grep -aq 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$exe" || bad "no common controls 6 manifest"
grep -aq '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>' "$exe" ||
    bad "manifest without DPI awareness for Windows before 10"
grep -aq '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>' "$exe" ||
    bad "manifest without per-monitor DPI awareness"
# The icon and the version the About box shows.
resources=$("$windres" -i "$exe" -O rc)
for line in 'Name: "MAINICON"' "FILEVERSION $major, $minor, 0, 0" "PRODUCTVERSION $major, $minor, 0, 0" \
    "VALUE \"ProductName\", \"$VELK_PRODUCT_NAME\"" "VALUE \"ProductVersion\", \"$VELK_VERSION\"" \
    "VALUE \"FileVersion\", \"$major.$minor.0.0\""; do
    grep -qF "$line" <<<"$resources" || bad "no resource line: $line"
done

[ "$errors" -eq 0 ] || exit 1
echo "the .exe is a self-contained 32-bit GUI program"
