#!/usr/bin/env bash
# The game at a fractional and at a double scale factor, as on laptops set to 150 % and on
# high-density monitors: the windows keep their client size in logical pixels, and a
# god-mode game with the pointer on the move leaves no trail on the playground. Dragged in
# the middle of a game from a monitor at factor 1 to one at factor 2, the playground keeps
# its logical size and shows all of itself.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
# Two monitors' room; the playground at factor 2 needs 978 device pixels of height.
e2e_begin scale_factors 130 2560x1024

# scaled N: N logical pixels in device pixels at the factor the playground is shown at,
# rounded as Qt does.
scaled() {
    awk -v n="$1" -v f="$FACTOR" 'BEGIN { printf "%d\n", int(n * f + 0.5) }'
}

# The red box behind "GodMode enabled ..." at the top left of the playground.
god_text_shown() {
    shot "$PLAYGROUND" "god-mode-$FACTOR"
    crop "$SHOT" "$(scaled 250)" "$(scaled 40)" 0 0 "top-left-$FACTOR"
    [ "$(colour_count "$SHOT" "$RED")" -gt "$(scaled 80)" ]
}

# sweep_pointer: the pointer crosses the playground on a slant, a small step every 20 ms, never
# coming back: whatever a step leaves behind stays in sight. Ends by itself after 2.5 s.
sweep_pointer() {
    local step
    for ((step = 0; step < 125; step++)); do
        xdotool mousemove $((PLAYGROUND_X + $(scaled $((60 + 2 * step))))) \
            $((PLAYGROUND_Y + $(scaled $((60 + 3 * step))))) 2>/dev/null
        sleep 0.02
    done
}

# three_shots_between_wipes: three screenshots 150 ms apart within one five-second stretch of
# the game, since the ball that joins every five seconds wipes the playground; sets SHOTS.
three_shots_between_wipes() {
    local before n
    for _ in 1 2 3; do
        caption_seconds "$(window_name "$PLAYGROUND")"
        before=$SHOWN_SECONDS
        SHOTS=()
        for n in 1 2 3; do
            shot "$PLAYGROUND" "moving-$FACTOR-$n"
            SHOTS+=("$SHOT")
            sleep 0.15
        done
        caption_seconds "$(window_name "$PLAYGROUND")"
        ((before / 5 == SHOWN_SECONDS / 5)) && return
        log "a ball joined between the screenshots; once more"
    done
    fail "a ball joined during each of three sets of screenshots"
}

# shots_while_the_pointer_sweeps: the shots of three_shots_between_wipes, taken while the
# pointer crosses the playground; sets SHOTS.
shots_while_the_pointer_sweeps() {
    sweep_pointer &
    local mover=$!
    sleep 1
    three_shots_between_wipes
    kill "$mover" 2>/dev/null
    wait "$mover"
}

god_mode_game() {
    step "at $FACTOR: a fresh playground of 382x489 logical pixels"
    click_in "$MENU" "$(scaled 252)" "$(scaled 95)"
    wait_window 5 "$IDLE_CAPTION"
    PLAYGROUND=$FOUND_WINDOW
    expect_client_size "$PLAYGROUND" "$(scaled $PLAYGROUND_WIDTH)" "$(scaled $PLAYGROUND_HEIGHT)"
    PLAYGROUND_X=$WIN_X
    PLAYGROUND_Y=$WIN_Y
    step "at $FACTOR: a click starts the game; g switches god mode on"
    xdotool mousemove $((WIN_X + WIN_W - 20)) $((WIN_Y + WIN_H - 20)) click 1
    if ! activate "$PLAYGROUND"; then
        message_shown && return 1
        fail "the playground does not take the focus"
    fi
    xdotool key g
    wait_unless_caught 3 "\"GodMode enabled ...\" at the top left" god_text_shown
}

for FACTOR in 1.5 2; do
    export QT_SCALE_FACTOR=$FACTOR
    start_morvane
    step "at $FACTOR: the menu keeps its client size of 493x292 logical pixels"
    wait_menu
    expect_client_size "$MENU" "$(scaled $MENU_WIDTH)" "$(scaled $MENU_HEIGHT)"
    expect_centred "$MENU"

    play_until_uncaught god_mode_game

    step "at $FACTOR: the pointer on the move leaves no trail"
    shots_while_the_pointer_sweeps
    trails=$(thin_marks_in_all "${SHOTS[@]}" | awk '$5 >= 4')
    [ -z "$trails" ] || fail "thin marks stay on the playground (W H X Y pixels):"$'\n'"$trails"
    (($(colour_count "${SHOTS[0]}" "$BLACK") > 0)) || fail "no ball on the playground"

    step "at $FACTOR: the playground closes, \"Exit\" ends the program with code 0"
    activate "$PLAYGROUND" || fail "the playground does not take the focus"
    xdotool key alt+F4
    wait_for 3 "the playground to close" window_unmapped "$PLAYGROUND"
    click_in "$MENU" "$(scaled 244)" "$(scaled 150)"
    wait_morvane_exit 5
    [ "$MORVANE_EXIT_CODE" -eq 0 ] || fail "exit code $MORVANE_EXIT_CODE"
done

step "two monitors, the right one at factor 2"
unset QT_SCALE_FACTOR
xrandr --setmonitor LEFT 1280/338x1024/270+0+0 screen >/dev/null &&
    xrandr --setmonitor RIGHT 1280/338x1024/270+1280+0 none >/dev/null ||
    fail "xrandr cannot split the screen into two monitors"
export QT_SCREEN_SCALE_FACTORS="LEFT=1;RIGHT=2"
FACTOR=1 # the game opens where the pointer is: on the left monitor
xdotool mousemove 300 300
start_morvane
wait_menu
play_until_uncaught god_mode_game

step "dragged to the right monitor mid-game, the playground doubles in device pixels"
xdotool windowmove "$PLAYGROUND" 1400 20
FACTOR=2
wait_for 5 "the playground to be 764x978 device pixels" \
    eval 'client_geometry "$PLAYGROUND"; [ "$WIN_W" -eq 764 ] && [ "$WIN_H" -eq 978 ]'
PLAYGROUND_X=$WIN_X
PLAYGROUND_Y=$WIN_Y
[ "$WIN_X" -ge 1280 ] || fail "the playground is at $WIN_X, not on the right monitor"
message_shown && fail "the game was lost on the way"
wait_for 3 "the god mode text at double size" god_text_shown
shots_while_the_pointer_sweeps
crop "${SHOTS[0]}" 40 40 $((WIN_W - 40)) $((WIN_H - 40)) bottom-right
(($(colour_count "$SHOT" "$SILVER") > 0)) || fail "the playground's bottom right is not shown"
trails=$(thin_marks_in_all "${SHOTS[@]}" | awk '$5 >= 4')
[ -z "$trails" ] || fail "thin marks stay on the playground (W H X Y pixels):"$'\n'"$trails"
