# shellcheck shell=bash
# shellcheck disable=SC2034 # the scenarios use the globals set here
# Two monitors side by side on one X screen, as RandR monitors: A, the primary, on the left
# and B on the right, each 1024x768 ("X Y W H" below). The test makes the screen wide enough
# for both: TWO_MONITORS_SCREEN_SIZE, given to e2e_begin.

MONITOR_A=(0 0 1024 768)
MONITOR_B=(1024 0 1024 768)
TWO_MONITORS_SCREEN_SIZE=2048x768

# split_into_two_monitors: A takes the screen's one output; B has none, as a second
# monitor cut from the same screen.
split_into_two_monitors() {
    step "split the screen into monitors A and B"
    local output
    output=$(xrandr | awk '$2 == "connected" { print $1; exit }')
    [ -n "$output" ] || fail "the X server shows no connected output"
    xrandr --setmonitor A 1024/271x768/203+0+0 "$output" >/dev/null &&
        xrandr --setmonitor B 1024/271x768/203+1024+0 none >/dev/null ||
        fail "xrandr could not set up the monitors"
    local monitors
    monitors=$(xrandr --listmonitors)
    grep -q ' A 1024/271x768/203+0+0' <<<"$monitors" &&
        grep -q ' B 1024/271x768/203+1024+0' <<<"$monitors" &&
        [ "$(grep -c '^ *[0-9]*:' <<<"$monitors")" -eq 2 ] ||
        fail "the monitors are not A and B side by side: $monitors"
    log "monitors: $(tr '\n' ' ' <<<"$monitors")"
}

# expect_inside ID X Y W H: the window's client area lies wholly within that area.
expect_inside() {
    client_geometry "$1"
    ((WIN_X >= $2 && WIN_Y >= $3 && WIN_X + WIN_W <= $2 + $4 && WIN_Y + WIN_H <= $3 + $5)) ||
        fail "$(window_name "$1") at ${WIN_X},${WIN_Y} size ${WIN_W}x${WIN_H} is not within ${4}x${5}+${2}+${3}"
}

# screen_shot NAME: the whole screen, kept with the test's images.
screen_shot() {
    SHOT="$E2E_WORK/shots/$1.png"
    import -silent -window root "$SHOT" || fail "screenshot of the screen failed"
}
