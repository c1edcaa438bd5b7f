# Sourced by run.sh on a private desktop from the harness (display, window
# manager, HOME and XDG folders): a Wine prefix of its own, the program under
# test, and helpers to read and drive it. What is started here is stopped
# when the test ends: the program by its id, the prefix's Wine processes by
# wineserver -k, and whatever is left by the harness.

: "${VELK_EXE:?}" "${VELK_INSPECT:?}" "${VELK_TEMPLATE:?}" "${VELK_OUT:?}"

VELK_KEY="HKCU\\Software\\${VELK_PUBLISHER:?}\\${VELK_NAME:?}"
: "${VELK_VERSION:?}"
work=$VELK_OUT/work
prog_pid=
shots=0

# To the test runner's output, and kept with the screenshots.
log() { printf '[%s] %s\n' "$(date +%T.%3N)" "$*" | tee -a "$VELK_OUT/scenario.log"; }

shot() {
    [ -n "${DISPLAY:-}" ] || return 0
    shots=$((shots + 1))
    local name
    name=$(printf '%02d-%s.png' "$shots" "$1")
    import -window root "$VELK_OUT/$name" 2>/dev/null && log "screenshot $name" || true
}

fail() {
    log "FAIL: $*"
    # While the program still shows what went wrong.
    [ -n "${DISPLAY:-}" ] && import -window root "$VELK_OUT/failure.png" 2>/dev/null && log "screenshot failure.png"
    if [ -n "${WINEPREFIX:-}" ] && [ -n "${DISPLAY:-}" ]; then
        log "windows at the failure:"
        inspect list || true
    fi
    exit 1
}

cleanup() {
    local rc=$?
    set +e
    if [ -n "$prog_pid" ] && kill -0 "$prog_pid" 2>/dev/null; then kill "$prog_pid" 2>/dev/null; fi
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null
        wineserver -w 2>/dev/null
    fi
    # What a scenario made that rm cannot take away (a folder made read-only).
    declare -F scenario_cleanup >/dev/null && scenario_cleanup
    # The prefix is large and rebuilt for every run; the screenshots stay.
    rm -rf "$work"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Polls a command every 20 ms until it succeeds; false after SECONDS.
poll() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.02
    done
}

# A fresh prefix from the template: system32 hard-linked, which Wine only
# reads, and everything else copied, above all the registry files, which
# wineserver rewrites in place.
make_prefix() {
    export WINEPREFIX=$work/prefix
    mkdir -p "$WINEPREFIX"
    # Not while the template is being made again.
    exec 8>>"$VELK_TEMPLATE.lock"
    flock -s 8
    local item
    for item in "$VELK_TEMPLATE"/* "$VELK_TEMPLATE"/.[!.]*; do
        [ -e "$item" ] || continue
        [ "$(basename "$item")" = drive_c ] && continue
        cp -a "$item" "$WINEPREFIX/"
    done
    mkdir -p "$WINEPREFIX/drive_c/windows"
    for item in "$VELK_TEMPLATE"/drive_c/*; do
        [ "$(basename "$item")" = windows ] || cp -a "$item" "$WINEPREFIX/drive_c/"
    done
    for item in "$VELK_TEMPLATE"/drive_c/windows/*; do
        if [ "$(basename "$item")" = system32 ]; then
            cp -al "$item" "$WINEPREFIX/drive_c/windows/"
        else
            cp -a "$item" "$WINEPREFIX/drive_c/windows/"
        fi
    done
    flock -u 8
    exec 8>&-
    wineserver -p
}

setup() {
    [ -n "${DISPLAY:-}" ] || fail "no display: run.sh starts one through the harness"
    export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    log "display $DISPLAY with $VELK_DESKTOP"
    make_prefix
}

inspect() { wine "$VELK_INSPECT" "$@" | tr -d '\r'; }

reg() { wine reg "$@" >/dev/null 2>&1; }

# "REG_DWORD 0xb4" for a value, empty when it is missing.
reg_value() {
    wine reg query "$VELK_KEY" /v "$1" 2>/dev/null | tr -d '\r' |
        awk -v v="$1" '$1 == v { $1 = ""; sub(/^ +/, ""); print }'
}

expect_value() {
    local got
    got=$(reg_value "$1")
    [ "$got" = "$2" ] || fail "$1 is '$got', expected '$2'"
    log "$1 = $got"
}

start_program() {
    wine "$VELK_EXE" &
    prog_pid=$!
    log "started the program, pid $prog_pid"
}

# Waits for the program to end; fails unless it ends with status 0.
expect_exit() {
    poll "$1" sh -c "! kill -0 $prog_pid 2>/dev/null" || fail "the program did not end within $1 s"
    local rc=0
    wait "$prog_pid" || rc=$?
    prog_pid=
    [ "$rc" -eq 0 ] || fail "the program ended with status $rc"
    log "the program ended with status 0"
}

# Closes a window with WM_CLOSE and expects the program to end with status 0.
# A reminder that came first holds the program until it is dismissed, as a
# user would: it is pressed away.
close_program() {
    inspect close "$1" || fail "no window $1 to close"
    local end=$((SECONDS + $2))
    while kill -0 "$prog_pid" 2>/dev/null; do
        [ $SECONDS -lt $end ] || fail "the program did not end within $2 s of closing $1"
        inspect click "#32770::VelkTime" OK >/dev/null 2>&1 || true
        sleep 0.1
    done
    expect_exit 1
}

# Checks a field of the window line: expect_field "$line" topmost 1
expect_field() {
    [[ "$1 " == *" $2=$3 "* ]] || fail "expected $2=$3 in: $1"
}

# The first line of "Inspect show": the window, or "none".
window_line() { inspect show "$1" | head -n 1 || true; }

# Polls until the window line has FIELD=VALUE: wait_field WINDOW FIELD VALUE SECONDS
wait_field() {
    poll "$4" sh -c 'wine "$0" show "$1" | tr -d "\r" | head -n 1 | grep -q " $2=$3\( \|\$\)"' \
        "$VELK_INSPECT" "$1" "$2" "$3" || fail "$1 did not get $2=$3: $(window_line "$1")"
}

# The position of the N-th progress bar of a window.
bar() { inspect waitpos "$1" "$2" -1000 1000 0 | sed 's/^pos=//'; }

# Checks one control of a window, found by its text: expect_control WINDOW TEXT FIELD VALUE
expect_control() {
    local line
    line=$(inspect show "$1" | grep -F " text=\"$2\" " | head -n 1 || true)
    [ -n "$line" ] || fail "$1 has no control \"$2\""
    [[ "$line " == *" $3=$4 "* ]] || fail "expected $3=$4 for \"$2\" in $1: $line"
}

# Polls until a push button of a window is (1) or is not (0) the default
# one: default_button WINDOW TEXT 0|1
default_button() {
    local want=$3
    poll 5 sh -c 'wine "$0" show "$1" | tr -d "\r" | grep -F " text=\"$2\" " | grep -q " style=0x.......$3\$"' \
        "$VELK_INSPECT" "$1" "$2" "$want" || fail "$2 in $1 should have BS_DEFPUSHBUTTON $want"
}

# Restores the application from its taskbar entry; prints the main window.
restore_main() {
    inspect syscommand "VelkTimeApp::VelkTime" restore && inspect wait "Velk Timer" 10000
}

# The X window Wine made for a window title, for xdotool and xprop.
x_window() { xdotool search --name "^$1\$" 2>/dev/null | head -n 1; }

# Switches to a window as the user would (WINDOW for Inspect, XID its X
# window) and returns once the program has it: the foreground window, and
# the X server's focus on it. The window manager reports it active before
# Wine has taken the focus there (on WM_TAKE_FOCUS) on a busy machine, and
# keys typed before that go to the window that had it.
activate_for_keys() {
    xdotool windowactivate --sync "$2" || fail "could not switch to $1"
    wait_field "$1" foreground 1 20
    poll 20 sh -c '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$0" ]' "$2" ||
        fail "the X focus did not come to $1: it is on $(xdotool getwindowfocus 2>/dev/null)"
}
