# Settings > Intervals: OK stores the chosen minutes as seconds, Cancel,
# Escape and the close box store nothing, and the next start shows what was
# stored; WM_CLOSE on the main window and WM_QUIT both end the program.

start_program
inspect wait "VelkTimeApp::VelkTime" 30000 >/dev/null || fail "no taskbar entry"
xdotool windowactivate "$(x_window VelkTime)"
inspect wait "Velk Timer" 10000 >/dev/null || fail "restoring did not show the main window"
expect_value MPInterval "REG_DWORD 0xb4"

# By keyboard: Alt+S opens Settings, I chooses Intervals.
activate_for_keys "Velk Timer" "$(x_window 'Velk Timer')"
xdotool key alt+s i
dlg=$(inspect wait "VelkTimeForm::Intervals" 10000) || fail "Alt+S, I did not open the Intervals dialog"
expect_field "$dlg" owner '"Velk Timer"'
wait_field "Velk Timer" enabled 0 5
expect_control Intervals 3 checked 1
expect_control Intervals 30 checked 1
# The keyboard works as in any dialog: the focus starts on OK, the tab order
# of the layout follows, and the arrow keys choose within a group.
wait_field Intervals focus '"OK"' 5
xdotool key Tab
wait_field Intervals focus '"Cancel"' 5
# The focused button is the default one, until the focus leaves the buttons.
default_button Intervals Cancel 1
default_button Intervals OK 0
xdotool key Tab
wait_field Intervals focus '"3"' 5
default_button Intervals OK 1
default_button Intervals Cancel 0
xdotool key Down Down
wait_field Intervals focus '"5"' 5
expect_control Intervals 5 checked 1
expect_control Intervals 3 checked 0
# And the mouse.
inspect click Intervals 50
poll 5 sh -c 'wine "$0" show Intervals | tr -d "\r" | grep " text=\"50\" " | grep -q " checked=1 "' "$VELK_INSPECT" ||
    fail "clicking did not select 50"
expect_control Intervals 30 checked 0
shot intervals
# Enter presses the default button, OK.
xdotool key Return
inspect gone "VelkTimeForm::Intervals" 10000 || fail "Enter did not close the dialog"
wait_field "Velk Timer" enabled 1 5
expect_value MPInterval "REG_DWORD 0x12c"
expect_value RBInterval "REG_DWORD 0xbb8"

# By the menu command: the dialog shows the stored choice; Escape cancels.
inspect menu "Velk Timer" "&Settings" "&Intervals"
inspect wait "VelkTimeForm::Intervals" 10000 >/dev/null || fail "the menu command did not open the dialog"
expect_control Intervals 5 checked 1
expect_control Intervals 50 checked 1
inspect click Intervals 6
inspect click Intervals 60
xdotool key Escape
inspect gone "VelkTimeForm::Intervals" 10000 || fail "Escape did not close the dialog"

# The Cancel button and the close box cancel as well.
inspect menu "Velk Timer" "&Settings" "&Intervals"
inspect wait "VelkTimeForm::Intervals" 10000 >/dev/null || fail "the dialog did not open again"
expect_control Intervals 5 checked 1
inspect click Intervals 4
inspect click Intervals Cancel
inspect gone "VelkTimeForm::Intervals" 10000 || fail "Cancel did not close the dialog"
inspect menu "Velk Timer" "&Settings" "&Intervals"
inspect wait "VelkTimeForm::Intervals" 10000 >/dev/null || fail "the dialog did not open a third time"
# Minimizing from the taskbar entry takes the open dialog along, and
# restoring brings it back over the still disabled main window.
inspect syscommand "VelkTimeApp::VelkTime" minimize
inspect gone "VelkTimeForm::Intervals" 10000 || fail "minimizing left the dialog on screen"
inspect gone "Velk Timer" 10000 || fail "minimizing left the main window on screen"
inspect syscommand "VelkTimeApp::VelkTime" restore
inspect wait "VelkTimeForm::Intervals" 10000 >/dev/null || fail "restoring did not bring the dialog back"
expect_field "$(inspect wait 'Velk Timer' 10000)" enabled 0
inspect click Intervals 40
inspect close "VelkTimeForm::Intervals"
inspect gone "VelkTimeForm::Intervals" 10000 || fail "the close box did not close the dialog"
wait_field "Velk Timer" enabled 1 5
expect_value MPInterval "REG_DWORD 0x12c"
expect_value RBInterval "REG_DWORD 0xbb8"

inspect close "Velk Timer"
expect_exit 20

# The next start reads what was stored. A WM_QUIT that arrives while the
# dialog's modal loop runs ends that loop and then the program.
start_program
inspect wait "VelkTimeApp::VelkTime" 30000 >/dev/null || fail "no taskbar entry at the second start"
restore_main >/dev/null || fail "restoring did not show the main window"
inspect menu "Velk Timer" "&Settings" "&Intervals"
inspect wait "VelkTimeForm::Intervals" 10000 >/dev/null || fail "the dialog did not open at the second start"
expect_control Intervals 5 checked 1
expect_control Intervals 50 checked 1
inspect quit "VelkTimeForm::Intervals"
expect_exit 20
