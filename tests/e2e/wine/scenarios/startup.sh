# First run: the defaults are stored, the program starts minimized to its
# taskbar entry, restores from it and minimizes into it again, shows the
# About box, and closing the main window ends it.

[ -z "$(reg_value MPInterval)" ] || fail "the fresh prefix already holds settings"
start_program
app=$(inspect wait "VelkTimeApp::VelkTime" 30000) || fail "no taskbar entry"
log "$app"

# The defaults, as REG_DWORD seconds.
expect_value MPInterval "REG_DWORD 0xb4"
expect_value RBInterval "REG_DWORD 0x708"

# Minimized: the application window is the taskbar entry, the main window
# it owns is not on screen.
expect_field "$app" iconic 1
expect_field "$app" owner '""'
main=$(window_line "Velk Timer")
expect_field "$main" visible 0
expect_field "$main" ownerclass '"VelkTimeApp"'
xid=$(x_window VelkTime)
[ -n "$xid" ] || fail "no X window for the taskbar entry"
props=$(xprop -id "$xid" WM_STATE _NET_WM_STATE)
grep -q 'window state: Iconic' <<<"$props" || fail "the taskbar entry is not iconified: $props"
if grep -q SKIP_TASKBAR <<<"$props"; then fail "the taskbar entry is kept off the taskbar"; fi
shot minimized

# Restoring it, as the window manager does for a click on the entry, shows
# the main window with its bars counting.
xdotool windowactivate "$xid"
main=$(inspect wait "Velk Timer" 10000) || fail "restoring did not show the main window"
wait_field "VelkTimeApp::VelkTime" iconic 0 10
expect_field "$main" enabled 1
# The layout's client size, below the menu bar, at 96 dpi.
expect_field "$main" cw 202
expect_field "$main" ch 161
# A fixed single border with a system menu and a minimize box only.
style=$(sed -n 's/.* style=\(0x[0-9a-f]*\).*/\1/p' <<<"$main")
WS_CAPTION=0x00C00000 WS_SYSMENU=0x00080000 WS_THICKFRAME=0x00040000 WS_MINIMIZEBOX=0x00020000 WS_MAXIMIZEBOX=0x00010000
[ $((style & WS_CAPTION)) -eq $((WS_CAPTION)) ] || fail "main window without a caption: $style"
[ $((style & (WS_SYSMENU | WS_MINIMIZEBOX))) -eq $((WS_SYSMENU | WS_MINIMIZEBOX)) ] || fail "main window without system menu or minimize box: $style"
[ $((style & (WS_THICKFRAME | WS_MAXIMIZEBOX))) -eq 0 ] || fail "main window can be resized or maximized: $style"
expect_control "Velk Timer" "Micro-pause" visible 1
expect_control "Velk Timer" "Rest break" visible 1
expect_control "Velk Timer" "Reset" enabled 1
# With 180 s, the second tick shows 1 %; Reset takes it back to 0, where
# the next tick leaves it.
inspect waitpos "Velk Timer" 0 1 100 10000 >/dev/null || fail "the micro-pause bar does not advance"
shot restored
inspect click "Velk Timer" Reset
inspect waitpos "Velk Timer" 0 0 0 1500 >/dev/null || fail "Reset did not clear the micro-pause bar"

# The minimize box minimizes the application: the window manager iconifies
# the main window, which goes back into the taskbar entry.
xdotool windowminimize "$(x_window 'Velk Timer')"
inspect gone "Velk Timer" 10000 || fail "minimizing left the main window on screen"
wait_field "VelkTimeApp::VelkTime" iconic 1 10

# Restore again, this time as Windows does for a taskbar click.
inspect syscommand "VelkTimeApp::VelkTime" restore
inspect wait "Velk Timer" 10000 >/dev/null || fail "the taskbar entry did not restore the main window"

# Help > About: a modal box over the disabled main window.
inspect menu "Velk Timer" "&Help" "&About"
about=$(inspect wait "VelkTimeForm::About" 10000) || fail "no About box"
expect_field "$about" owner '"Velk Timer"'
wait_field "Velk Timer" enabled 0 5
expect_control About VelkTimer visible 1
expect_control About "Version $VELK_VERSION" visible 1
[[ $(inspect show About) == *" icon=1 "* ]] || fail "the About box shows no icon"
shot about
# It has no cancel button: Escape leaves it open, Enter presses OK.
activate_for_keys "VelkTimeForm::About" "$(x_window About)"
xdotool key Escape
sleep 0.5
inspect wait "VelkTimeForm::About" 0 >/dev/null || fail "Escape closed the About box"
xdotool key Return
inspect gone "VelkTimeForm::About" 10000 || fail "Enter did not close the About box"
wait_field "Velk Timer" enabled 1 5

# The close box (the window manager's WM_DELETE_WINDOW) ends the program.
activate_for_keys "Velk Timer" "$(x_window 'Velk Timer')"
xdotool key alt+F4
expect_exit 20
