#!/usr/bin/env bash
# Two monitors side by side: windows open where the player is. The menu opens centred on
# the monitor under the pointer; a playground on the monitor of the menu that opened it,
# even when the click that opened it fell on the other monitor; the loss message over its
# playground. The screenshots of the menu and the playground on B are kept with
# E2E_KEEP_SHOTS=1.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin two_monitors 100 "$TWO_MONITORS_SCREEN_SIZE"

# Near the playground's upper right corner, where few balls reach in the moment a game
# lasts here; out to the right is still the same monitor.
REST_X=$((PLAYGROUND_WIDTH - 16))
REST_Y=16
# A point of the "Start A New Game" label far to its right: the label spans the menu.
START_LABEL_RIGHT_POINT=(480 100)

# lose_on AREA_NAME X Y W H: starts a game in the open playground and leaves it at once;
# the message shows over the playground, on the same monitor, and is dismissed.
lose_on() {
    local name=$1
    shift
    step "a game on $name, lost by leaving: the message is over the playground"
    start_game $REST_X $REST_Y
    pointer_to $((PLAYGROUND_WIDTH + 150)) $REST_Y
    expect_loss_message 3
    expect_inside "$MESSAGE" "$@"
    client_geometry "$MESSAGE"
    local centre_x=$((WIN_X + WIN_W / 2)) centre_y=$((WIN_Y + WIN_H / 2))
    ((centre_x > PLAYGROUND_X && centre_x < PLAYGROUND_X + PLAYGROUND_WIDTH &&
        centre_y > PLAYGROUND_Y && centre_y < PLAYGROUND_Y + PLAYGROUND_HEIGHT)) ||
        fail "the message at ${WIN_X},${WIN_Y} is not over the playground at ${PLAYGROUND_X},${PLAYGROUND_Y}"
    screen_shot "loss-message-on-$name"
    dismiss_message
}

split_into_two_monitors

step "with the pointer on B the menu opens centred on B"
xdotool mousemove 1536 384
CENTRE_AREA=("${MONITOR_B[@]}")
start_morvane
wait_menu
expect_centred "$MENU"
expect_inside "$MENU" "${MONITOR_B[@]}"
screen_shot menu-on-B

step "the playground opens centred on B, the menu's monitor"
open_playground
expect_inside "$PLAYGROUND" "${MONITOR_B[@]}"
screen_shot playground-on-B
lose_on B "${MONITOR_B[@]}"

step "the menu dragged mostly onto A"
# Its middle on A, the right end of its "Start A New Game" label on B.
xdotool windowmove --sync "$MENU" 650 200
client_geometry "$MENU"
xdotool windowmove --sync "$MENU" $((650 + 650 - WIN_X)) $((200 + 200 - WIN_Y))
client_geometry "$MENU"
((WIN_X + WIN_W / 2 < 1024 && WIN_X + START_LABEL_RIGHT_POINT[0] >= 1024)) ||
    fail "the menu at ${WIN_X},${WIN_Y} is not mostly on A with the label's end on B"
log "menu at ${WIN_X},${WIN_Y}"

step "a click on the label's end, on B, opens the playground on A, the menu's monitor"
# shellcheck disable=SC2034 # both read by open_playground
CENTRE_AREA=("${MONITOR_A[@]}")
# shellcheck disable=SC2034
START_LABEL_POINT=("${START_LABEL_RIGHT_POINT[@]}")
open_playground
expect_inside "$PLAYGROUND" "${MONITOR_A[@]}"
screen_shot playground-on-A
lose_on A "${MONITOR_A[@]}"

step "\"Exit\" ends the program with code 0"
click_in "$MENU" "${EXIT_LABEL_POINT[@]}"
wait_morvane_exit 5
[ "$MORVANE_EXIT_CODE" -eq 0 ] || fail "exit code $MORVANE_EXIT_CODE after \"Exit\""

step "with the pointer on A the menu opens centred on A"
xdotool mousemove 300 600
start_morvane
wait_menu
expect_centred "$MENU"
expect_inside "$MENU" "${MONITOR_A[@]}"
click_in "$MENU" "${EXIT_LABEL_POINT[@]}"
wait_morvane_exit 5
[ "$MORVANE_EXIT_CODE" -eq 0 ] || fail "exit code $MORVANE_EXIT_CODE after \"Exit\""
