#!/usr/bin/env bash
# A game lost by leaving the playground: once by moving out over the edge after the first
# second, once by a jump of the pointer from the middle straight to a point outside, and
# once by switching god mode off with the pointer already outside.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin lost_by_leaving 100

# Where the pointer rests while the first second runs: near a corner, where the walls
# keep most balls from reaching it; in the middle a ball often gets it within a second.
REST_X=$((PLAYGROUND_WIDTH - 16))
REST_Y=16

# One game up to its first clock tick; returns 1 when a ball catches the resting pointer
# before the test has left the playground.
first_second() {
    step "open a playground"
    open_playground
    step "a click starts the game"
    start_game $REST_X $REST_Y
    wait_unless_caught 4 "the first clock tick" caption_left_idle || return 1
    local caption after_ms=$(($(now_ms) - GAME_STARTED_MS))
    caption=$(window_name "$PLAYGROUND")
    [ "$caption" = "Time: 1sec Objects: 5" ] ||
        fail "first caption of a game is \"$caption\", expected \"Time: 1sec Objects: 5\""
    ((after_ms >= 600 && after_ms <= 2500)) ||
        fail "the first caption came ${after_ms} ms after the click, not about one second"
    log "\"$caption\" ${after_ms} ms after the click"

    step "five balls and the marker at the pointer"
    xdotool mousemove_relative -- 1 0
    wait_unless_caught 3 "five ball outlines and the marker at the pointer" \
        playground_shows 5 || return 1
    message_shown && return 1
    return 0
}

start_morvane
wait_menu
play_until_uncaught first_second

step "moving out over the right edge loses"
for x in $((PLAYGROUND_WIDTH - 8)) $((PLAYGROUND_WIDTH - 1)) $((PLAYGROUND_WIDTH + 20)) \
    $((PLAYGROUND_WIDTH + 150)); do
    pointer_to $x $REST_Y
done
expect_loss_message 3
caption_seconds "$LOST_CAPTION"
((SHOWN_SECONDS >= 1)) || fail "the game ended before its first second"

step "the game's replay, played again without a display, ends as the game did"
VERIFIED=$("$MORVANE_BIN" --verify "$XDG_DATA_HOME/morvane/replays/last-game.morvane-replay" 2>&1) ||
    fail "--verify refuses the game just played: $VERIFIED"
[[ $VERIFIED == "seconds=$SHOWN_SECONDS objects=5 ticks="* ]] ||
    fail "--verify says \"$VERIFIED\" of a game lost at $SHOWN_SECONDS seconds"
log "$VERIFIED"

step "Enter dismisses the message and the menu is back"
dismiss_message
expect_label_hover start "$LIME" "${START_LABEL_POINT[@]}"

jump_out() {
    step "open a playground for the jump"
    open_playground
    local middle_x=$((PLAYGROUND_WIDTH / 2)) middle_y=$((PLAYGROUND_HEIGHT / 2))
    start_game $middle_x $middle_y
    wait_unless_caught 3 "balls on the playground" balls_on_screen || return 1
    message_shown && return 1
    step "a jump from the middle straight to a point outside loses"
    pointer_to $((PLAYGROUND_WIDTH + 150)) $middle_y
}

play_until_uncaught jump_out
expect_loss_message 3
step "Enter dismisses the message after the jump"
dismiss_message
expect_label_hover start "$LIME" "${START_LABEL_POINT[@]}"

# God mode lets the pointer out; switched off out there it loses as leaving would, at once
# and not when the pointer next comes back and leaves, and the replay says the same.
step "in god mode the pointer goes out and the game goes on"
open_playground
start_game_in_god_mode $REST_X $REST_Y
pointer_to $((PLAYGROUND_WIDTH + 150)) $REST_Y
wait_for 4 "a second of play outside the playground" caption_at_least 1
message_shown && fail "the game was lost in god mode"
step "god mode switched off outside the playground loses"
xdotool key g
expect_loss_message 2
VERIFIED=$("$MORVANE_BIN" --verify "$XDG_DATA_HOME/morvane/replays/last-game.morvane-replay" 2>&1) ||
    fail "--verify refuses the game lost by god mode off outside: $VERIFIED"
[[ $VERIFIED == "seconds=$SHOWN_SECONDS objects=5 ticks="* ]] ||
    fail "--verify says \"$VERIFIED\" of a game lost at $SHOWN_SECONDS seconds"
log "$VERIFIED"
dismiss_message
