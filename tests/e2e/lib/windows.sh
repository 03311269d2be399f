# shellcheck shell=bash
# shellcheck disable=SC2034 # globals the scenarios read
# Finding top-level windows by their exact name and reading their names and geometry.

# Turns a window name into an anchored regular expression that matches only that name.
exact_name_pattern() {
    local escaped
    escaped=$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|/]/\\&/g')
    printf '^%s$' "$escaped"
}

# visible_windows NAME: ids of the mapped windows named exactly NAME, one a line.
visible_windows() {
    xdotool search --onlyvisible --name "$(exact_name_pattern "$1")" 2>/dev/null
}

window_visible() {
    [ -n "$(visible_windows "$1")" ]
}

window_absent() {
    ! window_visible "$1"
}

# wait_window SECONDS NAME: waits until exactly one window of that name is shown and
# sets FOUND_WINDOW to its id.
wait_window() {
    local seconds=$1 name=$2
    wait_for "$seconds" "a window named \"$name\"" window_visible "$name"
    local ids
    ids=$(visible_windows "$name")
    [ "$(echo "$ids" | wc -l)" -eq 1 ] || fail "more than one window named \"$name\": $ids"
    FOUND_WINDOW=$ids
}

window_name() {
    xdotool getwindowname "$1" 2>/dev/null
}

window_name_is() {
    [ "$(window_name "$1")" = "$2" ]
}

window_mapped() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

window_unmapped() {
    ! window_mapped "$1"
}

# client_geometry ID: sets WIN_X WIN_Y (screen position of the client area) and
# WIN_W WIN_H (its size).
client_geometry() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || fail "window $1 no longer exists"
    WIN_X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    WIN_Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    WIN_W=$(sed -n 's/^ *Width: *//p' <<<"$info")
    WIN_H=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

screen_size() {
    local dims
    dims=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
    read -r SCREEN_W SCREEN_H <<<"$dims"
}

# expect_client_size ID WIDTH HEIGHT
expect_client_size() {
    client_geometry "$1"
    if [ "$WIN_W" -ne "$2" ] || [ "$WIN_H" -ne "$3" ]; then
        fail "client area of $(window_name "$1") is ${WIN_W}x${WIN_H}, expected ${2}x${3}"
    fi
}

# The monitor new windows are expected to open on, as "X Y W H"; empty for the whole screen.
CENTRE_AREA=()

# expect_centred ID: the client area's centre lies at the centre of CENTRE_AREA (the screen
# unless set), allowing for the window manager's frame (a title bar above, thin borders at
# the sides).
expect_centred() {
    client_geometry "$1"
    local x=0 y=0 w h
    if [ ${#CENTRE_AREA[@]} -eq 4 ]; then
        read -r x y w h <<<"${CENTRE_AREA[*]}"
    else
        screen_size
        w=$SCREEN_W
        h=$SCREEN_H
    fi
    local dx=$((2 * (WIN_X - x) + WIN_W - w)) dy=$((2 * (WIN_Y - y) + WIN_H - h))
    ((dx >= -20 && dx <= 20 && dy >= -60 && dy <= 60)) ||
        fail "$(window_name "$1") at ${WIN_X},${WIN_Y} size ${WIN_W}x${WIN_H} is not centred on ${w}x${h}+${x}+${y}"
}

# has_state ID ATOM: the window manager lists ATOM in the window's _NET_WM_STATE.
has_state() {
    xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q "$2"
}

transient_for() {
    xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p'
}

# is_active ID: the window manager names window ID as the active one (_NET_ACTIVE_WINDOW).
is_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# has_focus ID: the X server's keyboard focus is on window ID (also without a window manager).
has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

# key_reaches ID KEY: KEY, typed now without a click first, arrives at window ID: xev,
# listening on that window alone, sees it pressed. xev says nothing once it listens, so the
# key is typed again every tenth of a second until xev has seen it, for 3 seconds at most.
key_reaches() {
    local seen="$E2E_WORK/keys-seen.txt" listener reached=1
    # What an earlier call saw must not count, nor end the listener before it runs.
    rm -f "$seen"
    timeout 5 xev -id "$1" -event keyboard >"$seen" 2>/dev/null &
    listener=$!
    local deadline=$(($(now_ms) + 3000))
    while [ "$(now_ms)" -lt "$deadline" ]; do
        xdotool key "$2"
        if grep -qs '^KeyPress event' "$seen"; then
            reached=0
            break
        fi
        sleep 0.1
    done
    kill "$listener" 2>/dev/null
    wait "$listener" 2>/dev/null
    return $reached
}

# click_close_button ID: clicks the close button of the window's frame, which openbox's
# theme puts at the right end of the title bar.
click_close_button() {
    local right top
    IFS=', ' read -r _ right top _ <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p')"
    [ -n "$top" ] || fail "window $1 has no frame"
    client_geometry "$1"
    xdotool mousemove $((WIN_X + WIN_W + right - 11)) $((WIN_Y - top / 2)) click 1
}

# activate ID: gives the window the keyboard focus through the window manager; gives up
# after 3 seconds, since a modal window elsewhere may keep the focus for itself.
activate() {
    timeout 3 xdotool windowactivate --sync "$1" >/dev/null 2>&1
}

# pointer_at X Y: the pointer is at that screen position.
pointer_at() {
    local location
    location=$(xdotool getmouselocation --shell)
    grep -qx "X=$1" <<<"$location" && grep -qx "Y=$2" <<<"$location"
}
