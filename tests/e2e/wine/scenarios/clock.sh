# The program measures the gaps between its ticks, which tell a sleep of the
# computer, on GetTickCount64 from KERNEL32, the clock that runs on through
# sleep and hibernation. Wine's relay trace of that one function shows the
# program's own code calling it as the timers tick.

reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /d 'kernel32.GetTickCount64;kernelbase.GetTickCount64' /f
WINEDEBUG=+relay wine "$VELK_EXE" 2>"$VELK_OUT/relay.log" &
prog_pid=$!
log "started the program with a relay trace of GetTickCount64, pid $prog_pid"
inspect wait "VelkTimeApp::VelkTime" 30000 >/dev/null || fail "no taskbar entry"
# With 180 s the second tick shows 1 %; by then both timers have ticked.
inspect waitpos "Velk Timer" 0 1 100 10000 >/dev/null || fail "the micro-pause bar does not advance"

# Calls whose return address lies in the .exe's own image.
base=$((0x$(i686-w64-mingw32-objdump -p "$VELK_EXE" | awk '$1 == "ImageBase" { print $2 }')))
size=$((0x$(i686-w64-mingw32-objdump -p "$VELK_EXE" | awk '$1 == "SizeOfImage" { print $2 }')))
own=0
while read -r ret; do
    [ $((0x$ret)) -ge $base ] && [ $((0x$ret)) -lt $((base + size)) ] && own=$((own + 1))
done < <(sed -n 's/.*Call KERNEL32\.GetTickCount64() ret=\([0-9a-f]*\).*/\1/p' "$VELK_OUT/relay.log")
log "calls of KERNEL32.GetTickCount64 from the program: $own"
[ "$own" -ge 2 ] || fail "the program did not call KERNEL32.GetTickCount64 at its ticks: $(grep -m5 GetTickCount64 "$VELK_OUT/relay.log")"
close_program "Velk Timer" 20
