#!/usr/bin/env bash
# Two games in a row from the menu, then "Exit" ends the program with code 0; in a second
# run, closing the menu through the window manager ends it with code 0 too.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin repeat_and_exit 100

REST_X=$((PLAYGROUND_WIDTH - 16))
REST_Y=16

# One game from the menu back to the menu. Leaving ends it; a ball that catches the
# pointer first ends it just as well.
play_one_game() {
    step "game $1: a fresh idle playground"
    open_playground
    [ "$PLAYGROUND" != "${previous_playground:-}" ] || fail "the old playground came back"
    previous_playground=$PLAYGROUND
    step "game $1: play, then leave"
    start_game $REST_X $REST_Y
    if wait_unless_caught 3 "balls on the playground" balls_on_screen; then
        pointer_to $((PLAYGROUND_WIDTH + 150)) $REST_Y
    fi
    expect_loss_message 3
    step "game $1: back to the menu"
    dismiss_message
}

start_morvane
wait_menu
play_one_game 1
play_one_game 2

step "\"Exit\" ends the program with code 0"
click_in "$MENU" "${EXIT_LABEL_POINT[@]}"
wait_morvane_exit 5
[ "$MORVANE_EXIT_CODE" -eq 0 ] || fail "exit code $MORVANE_EXIT_CODE after \"Exit\""
window_absent "$MENU_CAPTION" || fail "the menu is still shown after the program ended"

# Alt+F4 is openbox's binding for its Close action, the one its frame's close button runs:
# the window manager asks the menu to close with WM_DELETE_WINDOW.
start_morvane
wait_menu
step "closing the menu through the window manager ends the program with code 0"
activate "$MENU" || fail "the menu does not take the focus"
xdotool key alt+F4
wait_morvane_exit 5
[ "$MORVANE_EXIT_CODE" -eq 0 ] || fail "exit code $MORVANE_EXIT_CODE after closing the menu"
window_absent "$MENU_CAPTION" || fail "the menu is still shown after the program ended"
