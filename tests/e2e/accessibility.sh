#!/usr/bin/env bash
# The game as a screen reader's client reads it over AT-SPI: the menu a frame and the
# playground a dialog, each named by its caption, and each new caption of a running game
# told to the client as the playground's new name.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin accessibility 60

start_accessibility
start_morvane
wait_menu

step "the menu reads as a frame named by its caption"
expect_window_read_as 10 "frame: $MENU_CAPTION"

step "the playground reads as a dialog named by its caption"
open_playground
expect_window_read_as 5 "dialog: $IDLE_CAPTION"

step "a running game's new captions are told as the playground's new names"
listen_to_names 15
start_game_in_god_mode $((PLAYGROUND_WIDTH - 16)) 16
for seconds in 1 2; do
    wait_for 5 "the client to be told of second $seconds" \
        name_told "dialog: Time: ${seconds}sec Objects: 5"
done
log "told: $(paste -sd ';' "$E2E_WORK/names.log")"
