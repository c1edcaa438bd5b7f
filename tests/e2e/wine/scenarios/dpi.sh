# On a 144-dpi screen the 96-dpi layouts are scaled by 1.5, and a dialog
# still opens in the middle of the screen.

reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f
start_program
inspect wait "VelkTimeApp::VelkTime" 30000 >/dev/null || fail "no taskbar entry"
main=$(restore_main) || fail "restoring did not show the main window"
log "$main"
# 202 x 161 and a 185 x 25 bar at 96 dpi.
expect_field "$main" cw 303
expect_field "$main" ch 242
bars=$(inspect show "Velk Timer" | grep -c 'class="msctls_progress32".* w=278 h=38 ' || true)
[ "$bars" = 2 ] || fail "the progress bars are not scaled: $(inspect show 'Velk Timer')"
shot main-144dpi

inspect menu "Velk Timer" "&Settings" "&Intervals"
dlg=$(inspect wait "VelkTimeForm::Intervals" 10000) || fail "no Intervals dialog"
expect_field "$dlg" cw 386
expect_field "$dlg" ch 264
# Centred on the 1024 x 768 screen, give or take a pixel of rounding.
read -r x y w h < <(sed 's/.* x=\(-*[0-9]*\) y=\(-*[0-9]*\) w=\([0-9]*\) h=\([0-9]*\) .*/\1 \2 \3 \4/' <<<"$dlg")
dx=$((2 * x + w - 1024)) dy=$((2 * y + h - 768))
[ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "the dialog is not centred: $dlg"
shot intervals-144dpi
inspect click Intervals Cancel
inspect gone "VelkTimeForm::Intervals" 10000 || fail "Cancel did not close the dialog"
inspect close "Velk Timer"
expect_exit 20
