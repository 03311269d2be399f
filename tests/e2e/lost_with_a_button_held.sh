#!/usr/bin/env bash
# A game lost by leaving the playground with a mouse button held down. While the button is
# down the window system keeps the pointer to the playground and tells of the leave only at
# the release; the game must not wait for it. Once with the left button, once with the
# right: the button goes down in the playground, the pointer moves out, and the loss
# message shows while the button is still down, with the clock standing still. Its result
# is in the best-times file then. Letting go of the button afterwards loses nothing more:
# still one message, one result.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin lost_with_a_button_held 100

# Near the upper right corner, where the walls keep most balls away in the first moments.
REST_X=$((PLAYGROUND_WIDTH - 16))
REST_Y=16
TABLE="$E2E_WORK/data/morvane/best-times.json"

# results: the number of results in the best-times file.
results() {
    [ -f "$TABLE" ] || {
        echo 0
        return
    }
    grep -o '"seconds": [0-9]*' "$TABLE" | wc -l
}

# One game up to the button going down; returns 1 when a ball catches the resting pointer
# before the button is down.
press_in_a_game() {
    step "open a playground"
    open_playground
    step "a click starts the game, and button $BUTTON goes down in the playground"
    start_game $REST_X $REST_Y
    wait_unless_caught 3 "balls on the playground" balls_on_screen || return 1
    message_shown && return 1
    xdotool mousedown "$BUTTON"
    return 0
}

start_morvane
wait_menu

for BUTTON in 1 3; do
    play_until_uncaught press_in_a_game
    # Games that a ball ended before the button went down have their results too.
    expected=$(($(results) + 1))

    step "with button $BUTTON down the pointer moves out over the right edge: the game is lost"
    for x in $((PLAYGROUND_WIDTH - 8)) $((PLAYGROUND_WIDTH - 1)) $((PLAYGROUND_WIDTH + 20)) \
        $((PLAYGROUND_WIDTH + 150)); do
        pointer_to $x $REST_Y
    done
    expect_loss_message 3
    [ "$(results)" -eq "$expected" ] ||
        fail "$(results) results in the best-times file, expected $expected, the button still down"

    step "button $BUTTON goes up outside: nothing more is lost"
    xdotool mouseup "$BUTTON"
    expect_caption_holds 1000 "$LOST_CAPTION"
    wait_window 1 "$MESSAGE_TITLE"
    [ "$FOUND_WINDOW" = "$MESSAGE" ] || fail "another message after the button went up"
    [ "$(results)" -eq "$expected" ] ||
        fail "$(results) results in the best-times file, expected $expected, the button up"

    step "Enter dismisses the message and the menu is back"
    dismiss_message
    [ "$(results)" -eq "$expected" ] || fail "$(results) results, expected $expected"
done

[ ! -s "$E2E_WORK/morvane.log" ] || fail "the game wrote to its output: $(cat "$E2E_WORK/morvane.log")"
