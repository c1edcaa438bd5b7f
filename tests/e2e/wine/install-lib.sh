# Sourced by the installer's scenarios after lib.sh: where the installer
# puts things, and helpers to read them back.

: "${VELK_SETUP:?}"

UNINST_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VelkTime'
RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

# "TYPE DATA" of a value under any key, empty when it is missing:
# reg_get KEY VALUE
reg_get() {
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        awk -v v="$2" '$1 == v { $1 = ""; sub(/^ +/, ""); print }'
}

# The data alone (REG_SZ values).
reg_sz() { reg_get "$1" "$2" | sed 's/^REG_SZ *//'; }

has_key() { wine reg query "$1" >/dev/null 2>&1; }

# A folder of the user's, as Windows names it: win_env LOCALAPPDATA
win_env() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }

unix_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }

# The processes of this prefix whose command line matches a pattern: Wine
# runs each program as a process of its own, with the prefix in its
# environment; other tests' prefixes do not count.
prefix_pids() {
    local p env
    for p in $(pgrep -f "$1" || true); do
        # Read whole: a grep -q that stops early would fail the pipe.
        env=$(tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null) || continue
        grep -qxF "WINEPREFIX=$WINEPREFIX" <<<"$env" && echo "$p"
    done
    return 0
}

velk_pids() { prefix_pids 'VelkTime\.exe'; }

# Runs the installer to its end; fails unless it ends with status 0.
run_setup() {
    log "setup $*"
    local rc=0
    wine "$VELK_SETUP" "$@" || rc=$?
    [ "$rc" -eq 0 ] || fail "the installer ($*) ended with status $rc"
}

# Where the installer puts things, for this prefix's user.
install_paths() {
    win_dir="$(win_env LOCALAPPDATA)\\Programs\\VelkTime"
    win_exe="$win_dir\\VelkTime.exe"
    win_uninst="$win_dir\\Uninstall.exe"
    dir=$(unix_path "$win_dir")
    lnk="$(unix_path "$(win_env APPDATA)")/Microsoft/Windows/Start Menu/Programs/VelkTime.lnk"
    [ -n "$dir" ] || fail "no folder for $win_dir"
    log "install folder $win_dir"
}

# Starts the installed program the way Windows does at sign-in: the command
# line of the Run value, which must be the quoted path alone.
start_from_run_value() {
    local line path
    line=$(reg_sz "$RUN_KEY" VelkTime)
    [[ $line =~ ^\"([^\"]+)\"$ ]] || fail "the Run value is not a quoted path: $line"
    path=${BASH_REMATCH[1]}
    wine "$path" &
    prog_pid=$!
    log "started $path from the Run value, pid $prog_pid"
}

# Starts the installed program again while one runs; it must end with 0.
second_start() {
    local pid rc=0
    wine "$win_exe" &
    pid=$!
    poll 30 sh -c "! kill -0 $pid 2>/dev/null" || fail "the second start did not end within 30 s"
    wait "$pid" || rc=$?
    [ "$rc" -eq 0 ] || fail "the second start ended with status $rc"
    log "the second start ended with status 0"
}

# Waits until no uninstaller of this prefix runs any more: Uninstall.exe
# starts the uninstaller from the temporary folder (nsXXXX.tmp\Un.exe) and
# ends, so the first process ends at once.
no_uninstaller() { [ -z "$(prefix_pids 'Uninstall\.exe|Un\.exe|~nsu[0-9A-Za-z]*\.tmp')" ]; }
wait_uninstaller() { poll 60 no_uninstaller || fail "the uninstaller did not end within 60 s"; }
