# A silent install into a fresh prefix, as a user without administrator
# rights: the files, the Start-menu shortcut, the Run value and the uninstall
# entry. Then the program as Windows starts it at sign-in, one copy only: a
# second start shows the first and ends with status 0 before it touches the
# registry, and a copy that was killed leaves nothing that blocks the next.
# shellcheck source=../install-lib.sh
source "$here/install-lib.sh"
command -v wrestool >/dev/null || fail "no wrestool (scripts/setup.sh installs icoutils)"

run_setup /S
install_paths

# The program and its uninstaller, and nothing for all users.
cmp -s "$dir/VelkTime.exe" "$VELK_EXE" || fail "the installed VelkTime.exe is not the one built"
[ -f "$dir/Uninstall.exe" ] || fail "no Uninstall.exe"
kind=$(file -b "$dir/Uninstall.exe")
[[ $kind == "PE32 executable (GUI) Intel 80386"* ]] || fail "the uninstaller is not a 32-bit GUI program: $kind"
bash "$here/check-icon.sh" "$here/../../../forms/icons" "$dir/Uninstall.exe" || fail "the uninstaller's icon is not VelkTime.ico"
version=$(wrestool -x --raw --type=16 "$dir/Uninstall.exe" | strings -el | paste -sd '|')
[[ $version == *"|ProductName|VelkTime|"* && $version == *"|ProductVersion|$VELK_VERSION|"* ]] ||
    fail "the uninstaller's version information: $version"
[ -f "$lnk" ] || fail "no Start-menu shortcut at $lnk"
grep -aqF "Programs\\VelkTime\\VelkTime.exe" "$lnk" || fail "the shortcut does not point at the program"
has_key 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VelkTime' && fail "an uninstall entry for all users"
[ ! -e "$(unix_path 'C:\Program Files\VelkTime')" ] || fail "something went to Program Files"

# Start at sign-in is on by default.
expect_reg() {
    local got
    got=$(reg_get "$1" "$2")
    [ "$got" = "$3" ] || fail "$2 is '$got', expected '$3'"
}
expect_reg "$RUN_KEY" VelkTime "REG_SZ \"$win_exe\""

# What Apps & features shows and runs.
size=$(($(stat -c %s "$dir/VelkTime.exe") + $(stat -c %s "$dir/Uninstall.exe")))
while IFS='|' read -r name value; do
    expect_reg "$UNINST_KEY" "$name" "$value"
done <<ENTRY
DisplayName|REG_SZ VelkTime
DisplayVersion|REG_SZ $VELK_VERSION
Publisher|REG_SZ $VELK_PUBLISHER
DisplayIcon|REG_SZ $win_exe
InstallLocation|REG_SZ $win_dir
UninstallString|REG_SZ "$win_uninst"
QuietUninstallString|REG_SZ "$win_uninst" /S
NoModify|REG_DWORD 0x1
NoRepair|REG_DWORD 0x1
ENTRY
# In KiB, as the installer counted it.
estimated=$(reg_get "$UNINST_KEY" EstimatedSize)
[[ $estimated == "REG_DWORD 0x"* ]] || fail "EstimatedSize is '$estimated'"
kib=$((${estimated#REG_DWORD }))
[ "$kib" -ge $((size / 1024 - 1)) ] && [ "$kib" -le $((size / 1024 + 2)) ] ||
    fail "EstimatedSize $kib KiB for $size bytes"
log "uninstall entry complete, EstimatedSize $kib KiB"

# Sign-in: the Run value's command line starts the first copy, minimized.
start_from_run_value
app=$(inspect wait "VelkTimeApp::VelkTime" 30000) || fail "no taskbar entry"
expect_field "$app" iconic 1
expect_value MPInterval "REG_DWORD 0xb4"
first=$(velk_pids)
[ "$first" = "$prog_pid" ] || fail "VelkTime processes '$first', expected $prog_pid"
shot first-minimized

# A second start: the first shows its main window, the second ends with 0
# and has read and written nothing. Had it read the settings, it would have
# stored the defaults again in the key taken away here.
reg delete "$VELK_KEY" /f
has_key "$VELK_KEY" && fail "could not take the settings key away"
second_start
main=$(inspect wait "Velk Timer" 10000) || fail "the second start did not show the first's main window"
wait_field "VelkTimeApp::VelkTime" iconic 0 10
expect_field "$main" visible 1
has_key "$VELK_KEY" && fail "the second start wrote the settings"
[ "$(velk_pids)" = "$prog_pid" ] || fail "VelkTime processes after the second start: $(velk_pids | paste -sd ' ')"
shot shown-by-second-start

# Minimized with the About box open, a start brings back both, the box
# still modal over the main window.
inspect menu "Velk Timer" "&Help" "&About"
inspect wait "VelkTimeForm::About" 10000 >/dev/null || fail "no About box"
inspect syscommand "VelkTimeApp::VelkTime" minimize
inspect gone "VelkTimeForm::About" 10000 || fail "minimizing left the About box on screen"
wait_field "VelkTimeApp::VelkTime" iconic 1 10
second_start
inspect wait "VelkTimeForm::About" 10000 >/dev/null || fail "the second start did not bring back the About box"
inspect wait "Velk Timer" 10000 >/dev/null || fail "the second start did not bring back the main window"
wait_field "VelkTimeApp::VelkTime" iconic 0 10
wait_field "Velk Timer" enabled 0 5
shot about-shown-by-second-start
inspect click "VelkTimeForm::About" OK || fail "no OK in the About box"
inspect gone "VelkTimeForm::About" 10000 || fail "the About box stayed"
[ "$(velk_pids)" = "$prog_pid" ] || fail "VelkTime processes after the third start: $(velk_pids | paste -sd ' ')"

# Killed, it leaves nothing behind: the next start is a first copy again
# (minimized, and reading the settings, so it stores the defaults), and the
# one after that shows it.
kill -9 "$prog_pid"
wait "$prog_pid" 2>/dev/null || true
prog_pid=
inspect gone "VelkTimeApp::VelkTime" 10000 || fail "the killed copy's window stayed"
start_from_run_value
app=$(inspect wait "VelkTimeApp::VelkTime" 30000) || fail "no start after the killed copy"
expect_field "$app" iconic 1
poll 10 has_key "$VELK_KEY" || fail "the start after the killed copy did not read the settings"
expect_value MPInterval "REG_DWORD 0xb4"
second_start
inspect wait "Velk Timer" 10000 >/dev/null || fail "the copy started after the kill is not the one shown"
[ "$(velk_pids)" = "$prog_pid" ] || fail "VelkTime processes after the kill: $(velk_pids | paste -sd ' ')"
shot after-kill

close_program "VelkTimeApp::VelkTime" 20
