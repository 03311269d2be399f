#!/usr/bin/env bash
# Without a window manager the game hands the keyboard focus back by itself: the menu, which
# has the focus when a game starts, has it again once the loss message is ended with Return,
# Space, Escape or a click on OK, and a key typed next reaches it without a click.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin focus_without_window_manager 80
stop_window_manager

start_morvane
wait_menu
# With no window manager nothing gives a window the focus at start; the test does.
xdotool windowfocus --sync "$MENU"
for way in Return space Escape OK; do
    step "a lost game, the message ended by $way"
    lose_at_once
    wait_for 3 "the message box to have the focus" has_focus "$MESSAGE"
    end_message "$way"
    wait_for 3 "the menu to have the focus after $way" has_focus "$MENU"
    key_reaches "$MENU" x || fail "a key typed after $way does not reach the menu"
    log "the menu has the focus after $way on the message"
done

step "\"Exit\" ends the program with code 0"
click_in "$MENU" "${EXIT_LABEL_POINT[@]}"
wait_morvane_exit 5
[ "$MORVANE_EXIT_CODE" -eq 0 ] || fail "exit code $MORVANE_EXIT_CODE after \"Exit\""
