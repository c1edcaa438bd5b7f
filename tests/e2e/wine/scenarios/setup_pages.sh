# The installer and the uninstaller as a user clicks through them: the
# components page with start at sign-in ticked, the folder, the finish page
# that offers to start VelkTime; then the uninstaller's page where the user
# ticks "Remove my settings". Screenshots of every page.
# shellcheck source=../install-lib.sh
source "$here/install-lib.sh"
install_paths
setup_win="#32770::VelkTime Setup "
uninst_win="#32770::VelkTime Uninstall "

# VelkTime started by the installer is no child of this shell: it counts as
# ended when it is gone or a zombie nobody reaps.
ended() {
    local state
    state=$(ps -o stat= -p "$prog_pid" 2>/dev/null) || true
    [[ -z $state || $state == Z* ]]
}

# Waits for a page by a text on it, then takes its picture: page WINDOW TEXT NAME
page() {
    inspect waittext "$1" "$2" 30000 >/dev/null || fail "no page \"$2\""
    log "page: $2"
    shot "$3"
}

# The line of a page that says what the install takes: shown to the
# installer's user, while the uninstaller's page has none (it takes nothing).
space_line() { inspect show "$1" | grep -F ' text="Space required' | grep -F ' visible=1 ' || true; }

wine "$VELK_SETUP" &
setup_pid=$!
page "$setup_win" "Choose Components" components
[ -n "$(space_line "$setup_win")" ] || fail "the installer's components page does not say the space it takes"
page_next() { inspect click "$1" "$2" || fail "no button $2"; }
page_next "$setup_win" "Next >"
page "$setup_win" "Choose Install Location" folder
expect_control "$setup_win" "$win_dir" visible 1
page_next "$setup_win" "Install"
page "$setup_win" "Completing VelkTime Setup" finish
expect_control "$setup_win" "Start VelkTime" checked 1
page_next "$setup_win" "Finish"
poll 30 sh -c "! kill -0 $setup_pid 2>/dev/null" || fail "the installer did not end"
wait "$setup_pid" || fail "the installer ended with status $?"

# Finish with "Start VelkTime" ticked starts it; the box on the components
# page was ticked, so it also starts at sign-in.
inspect wait "VelkTimeApp::VelkTime" 30000 >/dev/null || fail "Finish did not start VelkTime"
[ -n "$(velk_pids)" ] || fail "no VelkTime process after Finish"
prog_pid=$(velk_pids)
[ "$(reg_get "$RUN_KEY" VelkTime)" = "REG_SZ \"$win_exe\"" ] || fail "no Run value after the default choices"
[ -f "$lnk" ] || fail "no Start-menu shortcut"

# Again, over the copy that runs now: it is closed and started again by the
# installer itself, so the finish page offers no second start.
old=$prog_pid
wine "$VELK_SETUP" &
setup_pid=$!
page "$setup_win" "Choose Components" again-components
page_next "$setup_win" "Next >"
page "$setup_win" "Choose Install Location" again-folder
page_next "$setup_win" "Install"
page "$setup_win" "Completing VelkTime Setup" again-finish
expect_control "$setup_win" "Start VelkTime" visible 0
inspect waittext "$setup_win" $'VelkTime has been installed on your computer and started again.\r\n\r\nClick Finish to close Setup.' 5000 >/dev/null ||
    fail "the finish page does not say VelkTime was started again"
poll 10 ended || fail "the installer left the old VelkTime running"
prog_pid=$(velk_pids)
[ -n "$prog_pid" ] && [ "$prog_pid" != "$old" ] || fail "expected a new VelkTime instead of $old: '$prog_pid'"
inspect wait "VelkTimeApp::VelkTime" 30000 >/dev/null || fail "the new VelkTime has no taskbar entry"
page_next "$setup_win" "Finish"
poll 30 sh -c "! kill -0 $setup_pid 2>/dev/null" || fail "the installer did not end"
wait "$setup_pid" || fail "the installer ended with status $?"
[ "$(velk_pids)" = "$prog_pid" ] || fail "Finish started another VelkTime: $(velk_pids | paste -sd ' ')"

# The uninstaller, as from Apps & features: the settings stay unless the
# user ticks the box, which this user does with the keyboard: the list of
# parts has the focus, Down moves to the second, Space ticks it, Alt+U
# presses Uninstall. All of it goes through the one input queue, in order.
wine "$dir/Uninstall.exe" || fail "the uninstaller did not start"
page "$uninst_win" "Uninstall VelkTime" confirm
page_next "$uninst_win" "Next >"
page "$uninst_win" "Choose Components" un-components
[ -z "$(space_line "$uninst_win")" ] || fail "the uninstaller's components page shows: $(space_line "$uninst_win")"
expect_control "$uninst_win" "Uninstall" enabled 1
xid=$(x_window "VelkTime Uninstall ")
[ -n "$xid" ] || fail "no X window for the uninstaller"
activate_for_keys "$uninst_win" "$xid"
xdotool key --delay 100 Down space alt+u
page "$uninst_win" "Uninstallation Complete" un-done
poll 10 ended || fail "the uninstaller left VelkTime running"
prog_pid=
page_next "$uninst_win" "Close"
wait_uninstaller
[ ! -e "$dir" ] || fail "the install folder is still there"
[ ! -e "$lnk" ] || fail "the shortcut is still there"
has_key "$UNINST_KEY" && fail "the uninstall entry is still there"
has_key "$VELK_KEY" && fail "the ticked box left the settings"
log "uninstalled with the settings"
