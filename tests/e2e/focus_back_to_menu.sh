#!/usr/bin/env bash
# The menu has the keyboard focus again after every game: the loss message ended with
# Return, Space, Escape, Alt+F4 or a click on OK, and the playground closed through its frame
# mid-game. Each time the menu is the active window and a key typed without a click first
# reaches it; at the end Alt+F4, typed straight away, ends the program with code 0.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin focus_back_to_menu 100

# expect_menu_focused AFTER: the menu is the active window and a typed key reaches it.
expect_menu_focused() {
    wait_for 3 "the menu to be the active window after $1" is_active "$MENU"
    key_reaches "$MENU" x || fail "a key typed after $1 does not reach the menu"
    log "the menu has the focus after $1"
}

start_morvane
wait_menu
wait_for 5 "the menu to have the focus at start" is_active "$MENU"
for way in Return space Escape alt+F4 OK; do
    step "a lost game, the message ended by $way"
    lose_at_once
    wait_for 3 "the message box to have the focus" is_active "$MESSAGE"
    end_message "$way"
    expect_menu_focused "$way on the message"
done

# In god mode neither a ball nor the pointer leaving for the close button ends the game
# before the click does.
step "a running game, the playground closed through its frame"
open_playground
wait_for 3 "the playground to have the focus" is_active "$PLAYGROUND"
xdotool key g
start_game $((PLAYGROUND_WIDTH / 2)) $((PLAYGROUND_HEIGHT / 2))
wait_for 3 "balls on the playground" balls_on_screen
click_close_button "$PLAYGROUND"
wait_for 3 "the playground to close" window_unmapped "$PLAYGROUND"
message_shown && fail "the closed game showed the loss message"
expect_menu_focused "closing the playground"

step "Alt+F4 typed straight away ends the program with code 0"
xdotool key alt+F4
wait_morvane_exit 5
[ "$MORVANE_EXIT_CODE" -eq 0 ] || fail "exit code $MORVANE_EXIT_CODE after Alt+F4 on the menu"
window_absent "$MENU_CAPTION" || fail "the menu is still shown after the program ended"
