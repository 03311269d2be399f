#!/usr/bin/env bash
# The keys of a running game: g shows "GodMode enabled ..." on red at the top left and
# lets the pointer leave without loss, g again removes the text; c flashes the balls in
# random colours.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin god_mode_and_colours 100

# Near the lower right corner, where few balls reach it and far from the text.
REST_X=$((PLAYGROUND_WIDTH - 16))
REST_Y=$((PLAYGROUND_HEIGHT - 16))
# The part of the playground where the game writes its god mode text.
TEXT_AREA=(250 40 0 0)

# god_text_shown: the red text box starts at 10,10 and holds the darker letters.
god_text_shown() {
    shot "$PLAYGROUND" playground-god-mode
    crop "$SHOT" "${TEXT_AREA[@]}" top-left
    colour_regions "$SHOT" "$RED" |
        awk '$3 == 10 && $4 == 10 && $1 >= 80 && $2 >= 10 && $5 < 0.9 * $1 * $2 { found = 1 }
             END { exit !found }'
}

god_text_gone() {
    shot "$PLAYGROUND" playground-no-god-mode
    crop "$SHOT" "${TEXT_AREA[@]}" top-left
    [ "$(colour_count "$SHOT" "$RED")" -eq 0 ]
}

# ball_colours NAME: the fill colours seen below the text area: every colour but the
# background, the outlines and the marker.
ball_colours() {
    shot "$PLAYGROUND" "$1"
    crop "$SHOT" $PLAYGROUND_WIDTH $((PLAYGROUND_HEIGHT - 40)) 0 40 "$1-below-text"
    colours_of "$SHOT" | grep -v -x -e "$SILVER" -e "$BLACK" -e "$RED"
}

# lost_colours BEFORE AFTER: how many colours of BEFORE are not in AFTER.
lost_colours() {
    comm -23 <(echo "$1") <(echo "$2") | grep -c .
}

# shared_colours BEFORE AFTER: how many colours are in both.
shared_colours() {
    comm -12 <(echo "$1") <(echo "$2") | grep -c .
}

god_mode_on() {
    step "open a playground"
    open_playground
    step "a click starts the game; g switches god mode on"
    start_game $REST_X $REST_Y
    if ! activate "$PLAYGROUND"; then
        message_shown && return 1
        fail "the playground does not take the focus"
    fi
    xdotool key g
    wait_unless_caught 3 "\"GodMode enabled ...\" on red at the top left" god_text_shown
}

start_morvane
wait_menu
play_until_uncaught god_mode_on

step "in god mode the pointer leaves without loss"
pointer_to $((PLAYGROUND_WIDTH + 150)) $REST_Y
caption_seconds "$(window_name "$PLAYGROUND")"
left_at=$SHOWN_SECONDS
clock_went_on() {
    message_shown && fail "the game was lost in god mode"
    caption_seconds "$(window_name "$PLAYGROUND")"
    ((SHOWN_SECONDS >= left_at + 2))
}
wait_for 5 "two more seconds of play outside the playground" clock_went_on
pointer_to $REST_X $REST_Y

# Without c every ball keeps its colour; one may hide behind another or in the text
# area, and a ball added by the clock brings a colour of its own. With c no colour
# survives from one screenshot to the next.
step "without c the balls keep their colours"
before=$(ball_colours plain-1)
after=$(ball_colours plain-2)
(($(echo "$before" | grep -c .) >= 3)) || fail "fewer than three ball colours: $before"
lost=$(lost_colours "$before" "$after")
((lost <= 2)) || fail "$lost ball colours changed without c"

step "c makes the ball colours change"
xdotool key c
flashing() {
    local first second
    first=$(ball_colours flashing-1)
    second=$(ball_colours flashing-2)
    (($(echo "$second" | grep -c .) >= 3)) && (($(shared_colours "$first" "$second") == 0))
}
wait_for 3 "ball colours to change between screenshots" flashing

step "g again removes the text"
xdotool key g
wait_for 3 "the god mode text to go" god_text_gone

step "out of god mode leaving loses again"
pointer_to $((PLAYGROUND_WIDTH + 150)) $REST_Y
expect_loss_message 3
dismiss_message
