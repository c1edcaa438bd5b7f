# Start at sign-in across two installs: a first install has it on, an
# upgrade keeps what the install before it chose, whether either is silent
# or clicked through, /AUTOSTART and /NOAUTOSTART override the kept choice,
# and after an uninstall the next install is a first one again.
# shellcheck source=../install-lib.sh
source "$here/install-lib.sh"
install_paths
setup_win="#32770::VelkTime Setup "

ended() { ! kill -0 "$1" 2>/dev/null; }

# Clicks through the installer as a user would, touching nothing but what is
# asked: untick toggles start at sign-in on the components page (with the
# keyboard: the list has the focus, Down moves to the box, Space ticks or
# unticks it); the finish page's "Start VelkTime" is unticked, so that no
# copy runs into the next round.
interactive() {
    log "setup, clicked through${1:+, with start at sign-in toggled}"
    wine "$VELK_SETUP" &
    local pid=$! xid
    inspect waittext "$setup_win" "Choose Components" 30000 >/dev/null || fail "no components page"
    if [ "${1:-}" = toggle ]; then
        xid=$(x_window "VelkTime Setup ")
        [ -n "$xid" ] || fail "no X window for the installer"
        activate_for_keys "$setup_win" "$xid"
        xdotool key --delay 100 Down space
        shot components-toggled
    fi
    inspect click "$setup_win" "Next >" || fail "no Next on the components page"
    inspect waittext "$setup_win" "Choose Install Location" 30000 >/dev/null || fail "no folder page"
    inspect click "$setup_win" "Install" || fail "no Install button"
    inspect waittext "$setup_win" "Completing VelkTime Setup" 30000 >/dev/null || fail "no finish page"
    expect_control "$setup_win" "Start VelkTime" checked 1
    inspect click "$setup_win" "Start VelkTime" || fail "no Start VelkTime box"
    poll 5 sh -c 'wine "$0" show "$1" | tr -d "\r" | grep -F " text=\"Start VelkTime\" " | grep -q " checked=0 "' \
        "$VELK_INSPECT" "$setup_win" || fail "Start VelkTime stayed ticked"
    inspect click "$setup_win" "Finish" || fail "no Finish button"
    poll 30 ended "$pid" || fail "the installer did not end"
    wait "$pid" || fail "the installer ended with status $?"
}

# One install: "silent ARGS..." or "interactive [toggle]".
install_once() {
    if [ "$1" = silent ]; then
        shift
        run_setup /S "$@"
    else
        shift
        interactive "$@"
    fi
}

expect_autostart() {
    local got
    got=$(reg_get "$RUN_KEY" VelkTime) || true
    if [ "$1" = on ]; then
        [ "$got" = "REG_SZ \"$win_exe\"" ] || fail "$2: no Run value ('$got')"
    else
        [ -z "$got" ] || fail "$2: the Run value is there: $got"
    fi
    [ -z "$(velk_pids)" ] || fail "$2: VelkTime runs: $(velk_pids | paste -sd ' ')"
    log "$2: start at sign-in $1"
}

uninstall() {
    wine "$win_uninst" /S || fail "the uninstaller ended with status $?"
    wait_uninstaller
    has_key "$UNINST_KEY" && fail "the uninstall entry stayed"
    [ ! -e "$dir" ] || fail "the install folder stayed"
}

# first install | the install after it | start at sign-in after the second
# (On a descriptor of its own: wine reads standard input.)
while IFS='|' read -r -u 3 first second want; do
    case="$first, then $second"
    read -ra args <<<"$first"
    install_once "${args[@]}"
    read -ra args <<<"$second"
    install_once "${args[@]}"
    expect_autostart "$want" "$case"
    uninstall
done 3<<'CASES'
silent /NOAUTOSTART|silent|off
silent|silent|on
silent /NOAUTOSTART|silent /AUTOSTART|on
silent|silent /NOAUTOSTART|off
silent /NOAUTOSTART|interactive|off
silent|interactive|on
interactive toggle|silent|off
silent /NOAUTOSTART|interactive toggle|on
CASES

# Uninstalled, the choice is forgotten: the next install is a first one.
run_setup /S /NOAUTOSTART
expect_autostart off "/NOAUTOSTART"
uninstall
run_setup /S
expect_autostart on "an install after an uninstall"
uninstall

# An install from before the choice was kept (no StartAtSignIn in its
# entry): the upgrade reads the choice from the Run value, there or not.
for want in off on; do
    if [ $want = off ]; then run_setup /S /NOAUTOSTART; else run_setup /S; fi
    reg delete "$UNINST_KEY" /v StartAtSignIn /f
    [ -z "$(reg_get "$UNINST_KEY" StartAtSignIn || true)" ] || fail "could not take StartAtSignIn away"
    run_setup /S
    expect_autostart $want "an upgrade of an install that kept no choice, $want"
    uninstall
done
