# An install into a folder it cannot write (/D= a read-only folder) fails:
# silent, it ends with a non-zero status; clicked through, it says so in a
# box; either way before anything is registered, and leaving nothing
# behind: no Run value, no Start-menu shortcut, no uninstall entry, nothing
# in the folder and no folder at the default place.
# shellcheck source=../install-lib.sh
source "$here/install-lib.sh"
install_paths
setup_win="#32770::VelkTime Setup "

# Read-only even for root, who may write anywhere: then the folder is made
# immutable (and made mutable again at the end, so that it can go).
ro=$work/ro-target
mkdir -p "$ro"
chmod 555 "$ro"
scenario_cleanup() { chattr -i "$ro" 2>/dev/null; chmod 755 "$ro" 2>/dev/null; }
if touch "$ro/probe" 2>/dev/null; then
    rm -f "$ro/probe"
    chattr +i "$ro" || fail "could not make $ro read-only (chattr from e2fsprogs)"
    ! touch "$ro/probe" 2>/dev/null || fail "$ro is still writable"
fi
win_ro=$(winepath -w "$ro" 2>/dev/null | tr -d '\r')
log "read-only folder $win_ro"

expect_nothing() {
    [ -z "$(reg_get "$RUN_KEY" VelkTime || true)" ] || fail "$1: the Run value was written"
    has_key "$UNINST_KEY" && fail "$1: the uninstall entry was written"
    [ ! -e "$lnk" ] || fail "$1: the Start-menu shortcut was made"
    [ -z "$(ls -A "$ro")" ] || fail "$1: files in the folder: $(ls -A "$ro" | paste -sd ' ')"
    [ ! -e "$dir" ] || fail "$1: the default install folder was made"
    [ -z "$(velk_pids)" ] || fail "$1: VelkTime runs: $(velk_pids | paste -sd ' ')"
    log "$1: nothing registered, nothing left"
}

rc=0
wine "$VELK_SETUP" /S "/D=$win_ro" || rc=$?
[ "$rc" -ne 0 ] || fail "the silent install into a read-only folder ended with status 0"
log "the silent install ended with status $rc"
expect_nothing "silent"

# Clicked through: the folder page shows the folder; Install stops at the
# file it cannot write, with a box that says so; Cancel in it ends the
# install.
wine "$VELK_SETUP" "/D=$win_ro" &
pid=$!
inspect waittext "$setup_win" "Choose Components" 30000 >/dev/null || fail "no components page"
inspect click "$setup_win" "Next >" || fail "no Next button"
inspect waittext "$setup_win" "Choose Install Location" 30000 >/dev/null || fail "no folder page"
expect_control "$setup_win" "$win_ro" visible 1
inspect click "$setup_win" "Install" || fail "no Install button"
box=$(inspect wait "#32770::VelkTime Setup" 30000) || fail "no error box"
inspect show "#32770::VelkTime Setup" | grep -qF 'VelkTime.exe' || fail "the box does not name the file: $(inspect show "#32770::VelkTime Setup")"
shot error-box
inspect click "#32770::VelkTime Setup" "Cancel" || fail "no Cancel in the error box"
inspect waittext "$setup_win" "Installation Aborted" 30000 >/dev/null || fail "the install did not stop"
shot aborted
inspect click "$setup_win" "Cancel" || fail "no Cancel on the last page"
poll 30 sh -c "! kill -0 $pid 2>/dev/null" || fail "the installer did not end"
rc=0
wait "$pid" || rc=$?
[ "$rc" -ne 0 ] || fail "the install that was stopped ended with status 0"
log "the install that was stopped ended with status $rc"
expect_nothing "clicked through"
