# Installing over a copy that runs: the installer closes it as a user closes
# its window (so it ends by itself, with status 0), installs, and starts the
# new one; the settings stay as the user chose them. The same again without
# start at sign-in takes the Run value away.
# shellcheck source=../install-lib.sh
source "$here/install-lib.sh"

run_setup /S
install_paths
# The user's own intervals, which no install may touch.
reg add "$VELK_KEY" /v MPInterval /t REG_DWORD /d 240 /f
reg add "$VELK_KEY" /v RBInterval /t REG_DWORD /d 3000 /f

# Each round: the copy that runs, the installer over it, the new copy.
upgrade_over_running() {
    local old new
    old=$prog_pid
    [ "$(velk_pids)" = "$old" ] || fail "expected one VelkTime, pid $old: $(velk_pids | paste -sd ' ')"
    run_setup /S "$@"
    # Closed, not killed: a killed Wine process ends with another status.
    expect_exit 10
    app=$(inspect wait "VelkTimeApp::VelkTime" 30000) || fail "the installer did not start the new VelkTime"
    new=$(velk_pids)
    [ -n "$new" ] && [ "$new" != "$old" ] && [ "$(wc -l <<<"$new")" -eq 1 ] ||
        fail "expected one new VelkTime instead of $old: $(paste -sd ' ' <<<"$new")"
    log "VelkTime $old closed, $new started"
    prog_pid=$new
    expect_value MPInterval "REG_DWORD 0xf0"
    expect_value RBInterval "REG_DWORD 0xbb8"
}

wine "$win_exe" &
prog_pid=$!
inspect wait "VelkTimeApp::VelkTime" 30000 >/dev/null || fail "no taskbar entry"
restore_main >/dev/null || fail "could not restore the main window"
shot before-upgrade
upgrade_over_running
cmp -s "$dir/VelkTime.exe" "$VELK_EXE" || fail "the upgraded VelkTime.exe is not the one built"
[ "$(reg_get "$RUN_KEY" VelkTime)" = "REG_SZ \"$win_exe\"" ] || fail "the upgrade lost the Run value"
shot after-upgrade

# The new copy was started by the installer, not by this shell: its status
# cannot be read, and once the installer has ended nobody may reap it, so
# it counts as ended when it is gone or a zombie.
ended() {
    local state
    state=$(ps -o stat= -p "$prog_pid" 2>/dev/null) || true
    [[ -z $state || $state == Z* ]]
}
expect_exit() { poll "$1" ended || fail "VelkTime $prog_pid did not end within $1 s"; prog_pid=; }
upgrade_over_running /NOAUTOSTART
[ -z "$(reg_get "$RUN_KEY" VelkTime)" ] || fail "/NOAUTOSTART left the Run value"
[ -f "$lnk" ] || fail "the upgrade lost the shortcut"
has_key "$UNINST_KEY" || fail "the upgrade lost the uninstall entry"

# A copy that does not end when asked is left to the user: here a reminder
# box holds it until its OK. The silent installer gives up after its wait,
# with status 2, before it installs anything (the shortcut taken away here
# stays away); once the box is dismissed the copy ends, and the installer
# goes through.
inspect close "VelkTimeApp::VelkTime" || fail "no VelkTime to close"
expect_exit 20
reg add "$VELK_KEY" /v MPInterval /t REG_DWORD /d 2 /f
wine "$win_exe" &
prog_pid=$!
inspect wait "#32770::VelkTime" 30000 >/dev/null || fail "no reminder box"
shot reminder-holds-it
rm "$lnk"
rc=0
wine "$VELK_SETUP" /S || rc=$?
[ "$rc" -eq 2 ] || fail "the installer ended with status $rc over a copy that does not end"
[ ! -e "$lnk" ] || fail "the installer went on over a copy that does not end"
kill -0 "$prog_pid" 2>/dev/null || fail "the copy with the reminder box did not wait for its OK"
log "the installer gave up with status 2"
inspect click "#32770::VelkTime" OK || fail "no OK in the reminder box"
expect_exit 20
run_setup /S
[ -f "$lnk" ] || fail "the installer did not go through once the copy had ended"
[ -z "$(velk_pids)" ] || fail "VelkTime was started, though none ran: $(velk_pids | paste -sd ' ')"

# The same clicked through: after its wait the installer asks the user to
# answer the reminder, in those words; once the reminder's OK is pressed,
# Retry goes on with the install, and the closed copy runs again, the new one.
wine "$win_exe" &
prog_pid=$!
inspect wait "#32770::VelkTime" 30000 >/dev/null || fail "no reminder box"
setup_win="#32770::VelkTime Setup "
wine "$VELK_SETUP" &
setup_pid=$!
inspect waittext "$setup_win" "Choose Components" 30000 >/dev/null || fail "no components page"
inspect click "$setup_win" "Next >" || fail "no Next button"
inspect waittext "$setup_win" "Choose Install Location" 30000 >/dev/null || fail "no folder page"
inspect click "$setup_win" "Install" || fail "no Install button"
advice=$'VelkTime is still running: it closes once its reminder is answered.\r\n\r\nPress OK on the VelkTime reminder, then choose Retry.'
inspect waittext "#32770::VelkTime Setup" "$advice" 40000 >/dev/null ||
    fail "the installer's box does not say to press OK on the reminder: $(inspect show '#32770::VelkTime Setup')"
shot press-ok-then-retry
inspect click "#32770::VelkTime" OK || fail "no OK in the reminder box"
expect_exit 20
inspect click "#32770::VelkTime Setup" Retry || fail "no Retry in the installer's box"
inspect waittext "$setup_win" "Completing VelkTime Setup" 30000 >/dev/null || fail "Retry did not go on with the install"
prog_pid=$(velk_pids)
[ -n "$prog_pid" ] || fail "the closed VelkTime was not started again"
inspect click "$setup_win" "Finish" || fail "no Finish button"
poll 30 sh -c "! kill -0 $setup_pid 2>/dev/null" || fail "the installer did not end"
wait "$setup_pid" || fail "the installer ended with status $?"
log "the installer asked for the reminder's OK and went on after Retry"
