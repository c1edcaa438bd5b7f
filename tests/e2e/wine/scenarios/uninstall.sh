# The silent uninstall, run as Apps & features runs it (the entry's
# QuietUninstallString), with the program running: it closes the program and
# takes away the files, the shortcut, the Run value and the entry, and keeps
# the settings; asked with /REMOVESETTINGS, it takes the settings too.
# shellcheck source=../install-lib.sh
source "$here/install-lib.sh"

# Runs a command line of the form "PATH" ARGS... as Windows would.
run_command_line() {
    [[ $1 =~ ^\"([^\"]+)\"(.*)$ ]] || fail "not a quoted command line: $1"
    local path=${BASH_REMATCH[1]} args
    read -ra args <<<"${BASH_REMATCH[2]}"
    log "running $1"
    wine "$path" "${args[@]}" || fail "$1 ended with status $?"
}

expect_removed() {
    [ ! -e "$dir" ] || fail "the install folder is still there: $(ls -A "$dir" | paste -sd ' ')"
    [ ! -e "$lnk" ] || fail "the Start-menu shortcut is still there"
    [ -z "$(reg_get "$RUN_KEY" VelkTime)" ] || fail "the Run value is still there"
    has_key "$UNINST_KEY" && fail "the uninstall entry is still there"
    [ -z "$(velk_pids)" ] || fail "VelkTime still runs: $(velk_pids | paste -sd ' ')"
}

for round in keep remove; do
    run_setup /S
    install_paths
    reg add "$VELK_KEY" /v MPInterval /t REG_DWORD /d 240 /f
    reg add "$VELK_KEY" /v RBInterval /t REG_DWORD /d 3000 /f
    start_from_run_value
    inspect wait "VelkTimeApp::VelkTime" 30000 >/dev/null || fail "no taskbar entry"

    quiet=$(reg_sz "$UNINST_KEY" QuietUninstallString)
    if [ $round = keep ]; then
        run_command_line "$quiet"
    else
        run_command_line "$quiet /REMOVESETTINGS"
    fi
    wait_uninstaller
    # The running copy was asked to close and ended by itself.
    expect_exit 10
    expect_removed
    if [ $round = keep ]; then
        expect_value MPInterval "REG_DWORD 0xf0"
        expect_value RBInterval "REG_DWORD 0xbb8"
        log "uninstalled, the settings kept"
    else
        has_key "$VELK_KEY" && fail "/REMOVESETTINGS left the settings"
        has_key "HKCU\\Software\\$VELK_PUBLISHER" && fail "/REMOVESETTINGS left the empty $VELK_PUBLISHER key"
        log "uninstalled with the settings"
    fi
done

# A copy that does not close (a reminder box waiting for its OK) stops the
# silent uninstall after its wait: it ends with a status that says so (2)
# and has changed nothing. Once the box is answered the copy ends, and the
# next silent uninstall goes through.
run_setup /S
install_paths
reg add "$VELK_KEY" /v MPInterval /t REG_DWORD /d 2 /f
start_from_run_value
inspect wait "#32770::VelkTime" 30000 >/dev/null || fail "no reminder box"
rc=0
wine "$win_uninst" /S || rc=$?
[ "$rc" -eq 2 ] || fail "the silent uninstall over a copy that does not close ended with status $rc"
kill -0 "$prog_pid" 2>/dev/null || fail "the copy with the reminder box did not wait for its OK"
[ -f "$dir/VelkTime.exe" ] && [ -f "$dir/Uninstall.exe" ] || fail "the uninstall that gave up took files away"
[ -f "$lnk" ] || fail "the uninstall that gave up took the shortcut away"
[ -n "$(reg_get "$RUN_KEY" VelkTime || true)" ] || fail "the uninstall that gave up took the Run value away"
has_key "$UNINST_KEY" || fail "the uninstall that gave up took the uninstall entry away"
log "the silent uninstall gave up with status 2 and changed nothing"
inspect click "#32770::VelkTime" OK || fail "no OK in the reminder box"
expect_exit 20
wine "$win_uninst" /S || fail "the silent uninstall ended with status $?"
wait_uninstaller
expect_removed
log "answered, the next silent uninstall went through"
