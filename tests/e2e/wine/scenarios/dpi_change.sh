# A window moved to a monitor of another scale lays itself out as if the
# program had started there: after WM_DPICHANGED to 144 and then to 192 dpi,
# each window's client area and each control's place and size are those of
# a start at that resolution. (Wine cannot move a window between monitors;
# the message is sent as Windows sends it.)

# The window's client size, then per control its class, text, place in the
# client area and size: what the layout decides.
layout() {
    inspect show "$1" | sed -n \
        -e '1s/.* \(cw=[0-9]* ch=[0-9]*\) .*/\1/p' \
        -e 's/^  control class=\("[^"]*"\) id=[0-9]* \(text="[^"]*"\) .* \(x=-*[0-9]* y=-*[0-9]* w=[0-9]* h=[0-9]*\) .*/\1 \2 \3/p'
}

# Opens a dialog from the main window's menu; prints its layout.
open_dialog() {
    local title=$1
    shift
    inspect menu "Velk Timer" "$@"
    inspect wait "VelkTimeForm::$title" 10000 >/dev/null || fail "no $title window"
}

close_dialog() {
    inspect click "$1" "$2"
    inspect gone "VelkTimeForm::$1" 10000 || fail "$2 did not close $1"
}

# The window's client area as the screen shows it, into out/NAME.png.
client_shot() {
    local line
    line=$(window_line "$1")
    read -r x y w h < <(sed 's/.* cw=\([0-9]*\) ch=\([0-9]*\) .* clx=\(-*[0-9]*\) cly=\(-*[0-9]*\).*/\3 \4 \1 \2/' <<<"$line")
    import -window root -crop "${w}x${h}+$x+$y" +repage "$VELK_OUT/$2.png" || fail "no screenshot of $1"
    log "screenshot $2.png"
}

start_at() {
    reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f
    start_program
    inspect wait "VelkTimeApp::VelkTime" 30000 >/dev/null || fail "no taskbar entry"
    restore_main >/dev/null || fail "restoring did not show the main window"
}


# Bars that stay at 0, so that every screenshot of the main window is alike.
reg add "$VELK_KEY" /v MPInterval /t REG_DWORD /d 100000 /f
reg add "$VELK_KEY" /v RBInterval /t REG_DWORD /d 100000 /f
declare -A want
for dpi in 144 192; do
    start_at "$dpi"
    want[main$dpi]=$(layout "Velk Timer")
    client_shot "Velk Timer" "main-start-$dpi"
    open_dialog Intervals "&Settings" "&Intervals"
    want[Intervals$dpi]=$(layout Intervals)
    close_dialog Intervals Cancel
    open_dialog About "&Help" "&About"
    want[About$dpi]=$(layout About)
    client_shot About "About-start-$dpi"
    close_dialog About OK
    close_program "Velk Timer" 20
    log "started at $dpi dpi: ${want[main$dpi]//$'\n'/; }"
done

# Moved 96 -> 144 -> 192: the same as a start at each, in its layout and
# drawn pixel for pixel (the font of every control, the bevels, the icon's
# picture for that scale). Not the Intervals dialog's pixels: Wine draws a
# radio button's circle at the resolution it started with, where Windows
# draws it at the window's.
lays_out_as() { [ "$(layout "$1")" = "$2" ]; }
check() {
    local got differ
    # Under Wine the window manager confirms each resize later, and one it
    # confirms after the window's own correction shows for a moment.
    poll 5 lays_out_as "$1" "${want[$2$3]}" || true
    got=$(layout "$1")
    [ "$got" = "${want[$2$3]}" ] ||
        fail "$1 after WM_DPICHANGED to $3 dpi differs from a start at $3:"$'\n'"$(diff <(echo "${want[$2$3]}") <(echo "$got"))"
    [ "$2" != Intervals ] || { log "$1 at $3 dpi laid out as at a start there"; return; }
    client_shot "$1" "$2-moved-$3"
    differ=$(compare -metric AE "$VELK_OUT/$2-start-$3.png" "$VELK_OUT/$2-moved-$3.png" null: 2>&1) || true
    [ "$differ" = 0 ] || fail "$differ pixels of $1 moved to $3 dpi differ from a start there"
    log "$1 at $3 dpi as at a start there"
}
place() { window_line "$1" | sed 's/.* x=\(-*[0-9]*\) y=\(-*[0-9]*\) .*/\1 \2/'; }
start_at 96
read -r x0 y0 < <(place "Velk Timer")
# Windows suggests the place where the window lands on the other monitor.
inspect dpichanged "Velk Timer" 96 144 -100 -50 || fail "WM_DPICHANGED did not reach the main window"
read -r x1 y1 < <(place "Velk Timer")
[ "$x1 $y1" = "$((x0 - 100)) $((y0 - 50))" ] || fail "the main window went to $x1,$y1 from $x0,$y0, not where suggested"
check "Velk Timer" main 144
inspect dpichanged "Velk Timer" 144 192 0 0 || fail "WM_DPICHANGED did not reach the main window"
check "Velk Timer" main 192
for dialog in "Intervals &Settings &Intervals Cancel" "About &Help &About OK"; do
    read -r title top item button <<<"$dialog"
    open_dialog "$title" "$top" "$item"
    inspect dpichanged "$title" 96 144 0 0 || fail "WM_DPICHANGED did not reach $title"
    check "$title" "$title" 144
    inspect dpichanged "$title" 144 192 0 0 || fail "WM_DPICHANGED did not reach $title"
    check "$title" "$title" 192
    close_dialog "$title" "$button"
done
close_program "Velk Timer" 20
