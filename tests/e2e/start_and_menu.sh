#!/usr/bin/env bash
# The program starts with its menu: the caption, the client size, centred on the screen,
# and both labels grow under the pointer and shrink when it leaves.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin start_and_menu 60

start_morvane
step "menu window shown"
wait_menu
window_name_is "$MENU" "$MENU_CAPTION" || fail "menu caption is \"$(window_name "$MENU")\""
expect_client_size "$MENU" $MENU_WIDTH $MENU_HEIGHT
expect_centred "$MENU"

step "hovering \"Start A New Game\""
expect_label_hover start "$LIME" "${START_LABEL_POINT[@]}"

step "hovering \"Exit\""
expect_label_hover exit "$RED" "${EXIT_LABEL_POINT[@]}"
