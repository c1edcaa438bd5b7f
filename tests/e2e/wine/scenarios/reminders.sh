# With short intervals both bars fill, each reminder comes as a topmost box
# over the disabled program, and counting goes on once it is dismissed; a
# reminder also comes while a dialog is open, and disables it.

# 3 s and 6 s: with the ticks counted while the micro-pause box is open, the
# rest break comes due before the next micro-pause.
reg add "$VELK_KEY" /v MPInterval /t REG_DWORD /d 3 /f
reg add "$VELK_KEY" /v RBInterval /t REG_DWORD /d 6 /f
start_program
inspect wait "VelkTimeApp::VelkTime" 30000 >/dev/null || fail "no taskbar entry"

# Counting while minimized: 1/3 and 1/6 of the way after the first tick.
inspect waitpos "Velk Timer" 0 33 100 10000 >/dev/null || fail "the micro-pause bar does not fill"
inspect waitpos "Velk Timer" 1 16 100 10000 >/dev/null || fail "the rest-break bar does not fill"

box=$(inspect waittext "#32770::VelkTime" Micro-pause 15000) || fail "no micro-pause reminder"
shot micro-pause
log "$box"
expect_field "$box" topmost 1
expect_field "$box" ownerclass '"VelkTimeApp"'
expect_field "$(window_line 'Velk Timer')" enabled 0
above=
for x in $(xdotool search --name '^VelkTime$'); do
    [[ $(xprop -id "$x" _NET_WM_STATE) == *_NET_WM_STATE_ABOVE* ]] && above=$x
done
[ -n "$above" ] || fail "no reminder window is kept above the others"
# While it is open the micro-pause count stands at 0 and the rest-break bar
# stands still, though its ticks are counted.
[ "$(bar 'Velk Timer' 0)" = 0 ] || fail "the micro-pause bar is not back at 0"
rb=$(bar "Velk Timer" 1)
sleep 1.5
[ "$(bar 'Velk Timer' 1)" = "$rb" ] || fail "the rest-break bar moved while the reminder was open"

inspect click "#32770::VelkTime" OK
inspect gone "#32770::VelkTime" 5000 || fail "OK did not close the reminder"

# The rest-break count went on during the pause, so its reminder is due at
# once (which is why the main window may be disabled again before it could
# be seen enabled).
box=$(inspect waittext "#32770::VelkTime" "Rest break" 15000) || fail "no rest-break reminder"
shot rest-break
expect_field "$box" topmost 1
expect_field "$(window_line 'Velk Timer')" enabled 0
[ "$(bar 'Velk Timer' 1)" = 100 ] || fail "the rest-break bar is not full at the reminder"
inspect click "#32770::VelkTime" OK
inspect gone "#32770::VelkTime" 5000 || fail "OK did not close the reminder"
wait_field "Velk Timer" enabled 1 5
# Both counts start again from 0.
inspect waitpos "Velk Timer" 1 16 50 5000 >/dev/null || fail "the rest-break count did not start again"
inspect waitpos "Velk Timer" 0 33 100 5000 >/dev/null || fail "the micro-pause count did not start again"

# Closing the taskbar entry closes the main window, and the program ends.
close_program "VelkTimeApp::VelkTime" 20

# 5 s leaves time to open the About box first; the reminder comes while its
# modal loop runs and disables it until dismissed.
reg add "$VELK_KEY" /v MPInterval /t REG_DWORD /d 5 /f
reg add "$VELK_KEY" /v RBInterval /t REG_DWORD /d 600 /f
start_program
inspect wait "VelkTimeApp::VelkTime" 30000 >/dev/null || fail "no taskbar entry at the second start"
restore_main >/dev/null || fail "restoring did not show the main window"
inspect menu "Velk Timer" "&Help" "&About"
inspect wait "VelkTimeForm::About" 10000 >/dev/null || fail "no About box"
[ -z "$(inspect show '#32770::VelkTime' | grep -F 'text="Micro-pause"' || true)" ] ||
    fail "the reminder came before the About box opened; the machine is too slow for this check"
inspect waittext "#32770::VelkTime" Micro-pause 15000 >/dev/null || fail "no micro-pause reminder over the About box"
shot over-about
expect_field "$(window_line 'VelkTimeForm::About')" enabled 0
expect_field "$(window_line 'Velk Timer')" enabled 0
inspect click "#32770::VelkTime" OK
inspect gone "#32770::VelkTime" 5000 || fail "OK did not close the reminder over the About box"
wait_field "VelkTimeForm::About" enabled 1 5
expect_field "$(window_line 'Velk Timer')" enabled 0
# The micro-pause timer runs again after its reminder: 1/5 after one tick.
inspect waitpos "Velk Timer" 0 20 100 5000 >/dev/null || fail "the micro-pause count did not go on after its reminder"
inspect click About OK
inspect gone "VelkTimeForm::About" 5000 || fail "OK did not close the About box"
wait_field "Velk Timer" enabled 1 5
close_program "Velk Timer" 20
