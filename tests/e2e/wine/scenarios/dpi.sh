# On a 144-dpi screen the 96-dpi layouts are scaled by 1.5, a dialog still
# opens in the middle of the screen, and the About box draws the icon's
# picture for that scale.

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

# The About box's 33 x 33 picture is 50 x 50 pixels here, drawn from the
# icon's 48-pixel picture, not from the 32-pixel one stretched.
inspect menu "Velk Timer" "&Help" "&About"
about=$(inspect wait "VelkTimeForm::About" 10000) || fail "no About box"
shot about-144dpi
read -r clx cly < <(sed 's/.* clx=\(-*[0-9]*\) cly=\(-*[0-9]*\).*/\1 \2/' <<<"$about")
read -r ix iy iw ih < <(inspect show About | grep ' icon=1 ' |
    sed 's/.* x=\(-*[0-9]*\) y=\(-*[0-9]*\) w=\([0-9]*\) h=\([0-9]*\) .*/\1 \2 \3 \4/')
[ "$iw x $ih" = "50 x 50" ] || fail "the About box's picture is $iw x $ih, expected 50 x 50"
icon=$VELK_OUT/about-icon-144dpi.png
import -window root -crop "${iw}x${ih}+$((clx + ix))+$((cly + iy))" +repage "$icon" || fail "no screenshot of the icon"
background=$(convert "$icon" -format '%[pixel:p{0,0}]' info:)
# How far the picture is from each size of the icon scaled to the box, pixel
# by pixel as Windows stretches an icon.
off() {
    convert "$here/../../../forms/icons/VelkTime-$1.png" -background "$background" -flatten -filter point -resize 50x50! \
        "$VELK_OUT/icon-from-$1.png"
    # compare ends with status 1 when the pictures differ at all
    { compare -metric RMSE "$icon" "$VELK_OUT/icon-from-$1.png" null: 2>&1 || true; } | sed 's/.*(\(.*\))/\1/'
}
from48=$(off 48) from32=$(off 32)
log "the picture is $from48 off the 48-pixel one, $from32 off the 32-pixel one"
awk -v a="$from48" -v b="$from32" 'BEGIN { exit !(2 * a < b && a < 0.08) }' ||
    fail "the About box draws the wrong picture: $from48 off the 48-pixel one, $from32 off the 32-pixel one"
inspect click About OK
inspect gone "VelkTimeForm::About" 10000 || fail "OK did not close the About box"
inspect close "Velk Timer"
expect_exit 20
