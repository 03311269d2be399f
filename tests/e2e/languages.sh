#!/usr/bin/env bash
# The real program in the player's language, as the environment chooses it (LANGUAGE):
# German, French and Brazilian Portuguese; the windows' titles (menu, playground, best
# times) read from the X server. With LC_ALL=C, or English first in
# LANGUAGE, the game shows the English it is written in.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin languages 120

# in_language NAME MENU_CAPTION IDLE_CAPTION TABLE_CAPTION: starts the game with the
# environment the caller set (E2E_LANGUAGE, E2E_LC_ALL), opens each window by keyboard,
# reads its title and quits.
in_language() {
    local name=$1 menu=$2 idle=$3 table=$4
    step "$name: the menu"
    start_morvane
    wait_window 10 "$menu"
    MENU=$FOUND_WINDOW

    step "$name: a playground"
    activate "$MENU" || fail "the menu does not take the focus"
    xdotool key ctrl+n
    wait_window 5 "$idle"
    PLAYGROUND=$FOUND_WINDOW
    activate "$PLAYGROUND" || fail "the playground does not take the focus"
    xdotool key Escape
    wait_for 3 "the playground to close" window_unmapped "$PLAYGROUND"

    step "$name: the best times"
    activate "$MENU" || fail "the menu does not take the focus"
    xdotool key ctrl+h
    wait_window 5 "$table"
    TABLE=$FOUND_WINDOW
    activate "$TABLE" || fail "the best times do not take the focus"
    xdotool key Escape
    wait_for 3 "the best times to close" window_absent "$table"

    step "$name: quit"
    activate "$MENU" || fail "the menu does not take the focus"
    xdotool key ctrl+q
    wait_morvane_exit 5
    [ "$MORVANE_EXIT_CODE" -eq 0 ] || fail "exit code $MORVANE_EXIT_CODE in $name"
}

E2E_LANGUAGE=de in_language German \
    "Morvane, ein kleines Maus-Geschicklichkeitsspiel" "Zum Starten ins Spielfeld klicken!" \
    "Bestzeiten"
E2E_LANGUAGE=fr in_language French \
    "Morvane, un petit jeu d’adresse à la souris" "Cliquez sur le terrain pour commencer !" \
    "Meilleurs temps"
E2E_LANGUAGE=pt_BR in_language "Brazilian Portuguese" \
    "Morvane, um joguinho de habilidade com o mouse" "Clique no campo para começar!" \
    "Melhores tempos"
E2E_LC_ALL=C in_language "C" "$MENU_CAPTION" "$IDLE_CAPTION" "Best times"
E2E_LANGUAGE=en_GB:de in_language "English before German" "$MENU_CAPTION" "$IDLE_CAPTION" \
    "Best times"
