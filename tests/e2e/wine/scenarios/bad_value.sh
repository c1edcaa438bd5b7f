# Unreadable settings stop start-up with the error named, before any window
# shows, and the program ends with status 0; the registry is left as it was.
#
# One case a line: its name, what the key holds (NAME:TYPE:DATA, blank for a
# key without values), and the error box's text.
cases="
wrong-type|MPInterval:REG_SZ:junk RBInterval:REG_DWORD:1800|Invalid data type for 'MPInterval'
missing-value||Failed to get data for 'MPInterval'
missing-rest-break|MPInterval:REG_DWORD:180|Failed to get data for 'RBInterval'
"

# How `reg query` shows what `reg add` was given: "REG_DWORD 0x708".
shown_as() {
    local type=${1%%:*} data=${1#*:}
    if [ "$type" = REG_DWORD ]; then printf 'REG_DWORD 0x%x' "$data"; else printf '%s %s' "$type" "$data"; fi
}

while IFS='|' read -r name values text; do
    [ -n "$name" ] || continue
    log "case $name"
    reg delete "$VELK_KEY" /f || true  # absent in a fresh prefix
    reg add "$VELK_KEY" /f
    declare -A held=([MPInterval]="" [RBInterval]="")
    for v in $values; do
        IFS=: read -r value type data <<<"$v"
        reg add "$VELK_KEY" /v "$value" /t "$type" /d "$data" /f
        held[$value]=$(shown_as "$type:$data")
    done

    start_program
    box=$(inspect waittext "#32770::VelkTime" "$text" 30000) || fail "$name: no error box \"$text\""
    shot "$name"
    log "$box"
    [[ $(inspect show "#32770::VelkTime") == *" icon=1 "* ]] || fail "$name: the error box has no icon"
    [ "$(window_line 'Velk Timer')" = none ] || fail "$name: a main window exists: $(window_line 'Velk Timer')"
    expect_field "$(window_line 'VelkTimeApp::VelkTime')" visible 0
    inspect click "#32770::VelkTime" OK
    expect_exit 20
    # Nothing written into a key start-up could not read.
    for value in MPInterval RBInterval; do
        [ "$(reg_value "$value")" = "${held[$value]}" ] ||
            fail "$name: $value is '$(reg_value "$value")', it was '${held[$value]}'"
    done
    unset held
done <<<"$cases"
