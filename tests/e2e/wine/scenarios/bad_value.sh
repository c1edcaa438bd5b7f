# Unreadable settings stop start-up with the error named, before any window
# shows, and the program ends with status 0; the registry is left as it was.

reg add "$VELK_KEY" /v MPInterval /t REG_SZ /d junk /f
reg add "$VELK_KEY" /v RBInterval /t REG_DWORD /d 1800 /f
start_program
box=$(inspect waittext "#32770::VelkTime" "Invalid data type for 'MPInterval'" 30000) || fail "no error box for a string value"
shot wrong-type
log "$box"
[[ $(inspect show "#32770::VelkTime") == *" icon=1 "* ]] || fail "the error box has no icon"
[ "$(window_line 'Velk Timer')" = none ] || fail "a main window exists: $(window_line 'Velk Timer')"
expect_field "$(window_line 'VelkTimeApp::VelkTime')" visible 0
inspect click "#32770::VelkTime" OK
expect_exit 20
expect_value MPInterval "REG_SZ junk"

# The key without values.
reg delete "$VELK_KEY" /f
reg add "$VELK_KEY" /f
start_program
inspect waittext "#32770::VelkTime" "Failed to get data for 'MPInterval'" 30000 >/dev/null || fail "no error box for a missing value"
shot missing-value
[ "$(window_line 'Velk Timer')" = none ] || fail "a main window exists"
inspect click "#32770::VelkTime" OK
expect_exit 20
[ -z "$(reg_value MPInterval)" ] || fail "start-up wrote into a key it could not read"
