#!/usr/bin/env bash
# Screenshots to look at, not a test: the menu with its "World table" link and the World
# table window, empty, with a board and the player's runs and (X11) with the name refused
# to a new key, at scale factors 1, 1.25, 1.5 and 2, in English, German and Polish, on X11
# (Xvfb) and on Wayland (weston nested in it, its output as weston drew it). Against two real
# servers on loopback: one empty, one with the runs of a player who played two games.
#   MORVANE_BIN=build/morvane E2E_ARTIFACTS=build/e2e-failures \
#       bash tests/e2e/world_table_shots.sh [OUT_DIR (build/world-table-shots)] [x11|wayland|both]
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
OUT=$(realpath -m "${1:-$(dirname "$MORVANE_BIN")/world-table-shots}")
PLATFORMS=${2:-both}
SCALES=(1 1.25 1.5 2)
LANGUAGES=(en de pl)
PLAYER="Zoë O'Neil & Co"
export WESTON_WIDTH=2000 WESTON_HEIGHT=1300
e2e_begin world_table_shots 900 2100x1400
mkdir -p "$OUT"

scaled() {
    awk -v n="$1" -v f="$SCALE" 'BEGIN { printf "%d\n", int(n * f + 0.5) }'
}

# Two servers: one with the runs (FULL_URL), one with empty boards (EMPTY_URL). Started
# again for each set of shots, as a server counts the names registered from one address
# in memory only and the game registers its name at every start.
start_servers() {
    [ -n "$WORLD_SERVER_PID" ] && stop_process "$WORLD_SERVER_PID"
    [ -n "${EMPTY_SERVER_PID:-}" ] && stop_process "$EMPTY_SERVER_PID"
    WORLD_PORT=${EMPTY_PORT:-}
    start_world_server "$E2E_WORK/empty.sqlite"
    EMPTY_PORT=$WORLD_PORT EMPTY_URL=$WORLD_URL EMPTY_SERVER_PID=$WORLD_SERVER_PID
    WORLD_PORT=${FULL_PORT:-}
    start_world_server "$E2E_WORK/full.sqlite"
    FULL_PORT=$WORLD_PORT FULL_URL=$WORLD_URL
}
start_servers

step "a player's two games on the full server"
E2E_DATA_HOME="$E2E_WORK/player-data" E2E_CONFIG_HOME="$E2E_WORK/player-config" \
    start_morvane --server "$WORLD_URL" --player "$PLAYER"
wait_menu
for _ in 1 2; do
    open_playground
    wait_for 15 "a ticket" world_ticket_waiting
    start_game $((PLAYGROUND_WIDTH - 16)) 16
    wait_unless_caught 4 "the first clock tick" caption_left_idle &&
        pointer_to $((PLAYGROUND_WIDTH + 150)) 16
    expect_loss_message 3
    dismiss_message
done
GAMES=$(world_sql "SELECT COUNT(*) FROM runs")
wait_for 30 "the runs decided" world_runs_decided "$GAMES"
stop_process "$MORVANE_PID"
MORVANE_PID=""

# x11_window_shot ID NAME: the window with its frame, cut from a shot of the whole screen.
x11_window_shot() {
    local info x y w h
    import -silent -window root "$E2E_WORK/root.png"
    info=$(xwininfo -frame -id "$1")
    x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/^ *Width: *//p' <<<"$info")
    h=$(sed -n 's/^ *Height: *//p' <<<"$info")
    convert "$E2E_WORK/root.png" -crop "${w}x${h}+${x}+${y}" +repage "$OUT/$2.png"
}

# The game's first visible window is its menu; sets MENU.
game_menu_shown() {
    MENU=$(xdotool search --all --onlyvisible --pid "$MORVANE_PID" 2>/dev/null | head -n 1)
    [ -n "$MENU" ]
}

weston_shows_windows() {
    [ "$(wayland_windows | wc -l)" -ge "$1" ]
}

# The game's visible top-level windows other than the menu, the newest last.
other_window() {
    WORLD_WINDOW=$(xdotool search --all --onlyvisible --pid "$MORVANE_PID" 2>/dev/null |
        grep -vx "$MENU" | tail -n 1)
    [ -n "$WORLD_WINDOW" ]
}

# with_game SERVER DATA: the game at SCALE in LANG, taking part on SERVER with the player's
# data in DATA (one player for each server), its settings fresh.
with_game() {
    local config=$E2E_WORK/config-$RANDOM
    mkdir -p "$config" "$2"
    E2E_DATA_HOME=$2 E2E_CONFIG_HOME=$config E2E_LANGUAGE=$LANG_CODE \
        QT_SCALE_FACTOR=$SCALE start_morvane --server "$1" --player "$PLAYER"
}

x11_shots() {
    local name=x11-$SCALE-$LANG_CODE
    step "X11 at $SCALE in $LANG_CODE"
    start_servers
    with_game "$EMPTY_URL" "$E2E_WORK/empty-player-data"
    wait_for 10 "the menu" game_menu_shown
    sleep 1
    x11_window_shot "$MENU" "$name-menu"
    click_in "$MENU" "$(scaled 440)" "$(scaled 270)"
    wait_for 10 "the World table window" other_window
    sleep 2
    x11_window_shot "$WORLD_WINDOW" "$name-world-empty"
    stop_process "$MORVANE_PID"
    with_game "$FULL_URL" "$E2E_WORK/player-data"
    wait_for 10 "the menu" game_menu_shown
    sleep 1
    click_in "$MENU" "$(scaled 440)" "$(scaled 270)"
    wait_for 10 "the World table window" other_window
    sleep 2
    x11_window_shot "$WORLD_WINDOW" "$name-world-board"
    stop_process "$MORVANE_PID"
    # A new key asking for the player's name: the server refuses it, the window says why.
    with_game "$FULL_URL" "$E2E_WORK/other-player-$RANDOM"
    wait_for 10 "the menu" game_menu_shown
    sleep 1
    click_in "$MENU" "$(scaled 440)" "$(scaled 270)"
    wait_for 10 "the World table window" other_window
    sleep 2
    x11_window_shot "$WORLD_WINDOW" "$name-world-name-taken"
    stop_process "$MORVANE_PID"
    MORVANE_PID=""
}

wayland_output_shot() {
    park_pointer_off_weston
    import -silent -window "$WESTON_WINDOW" "$OUT/$1.png"
}

# Opens the World table from the menu, found white on weston's output.
wayland_open_world_table() {
    wait_for 15 "a window of the game on weston" weston_shows_windows 1
    wait_for 20 "the white menu on weston's output" \
        find_on_weston "$WHITE" "$(scaled $MENU_WIDTH)" "$(scaled $MENU_HEIGHT)" menu
    sleep 1
    wayland_output_shot "$1-menu"
    xdotool mousemove $((FOUND_X + $(scaled 440))) $((FOUND_Y + $(scaled 270))) click 1
    wait_for 10 "the World table window" weston_shows_windows 2
    sleep 2.5
}

wayland_shots() {
    local name=wayland-$SCALE-$LANG_CODE
    step "Wayland at $SCALE in $LANG_CODE"
    start_servers
    with_game "$EMPTY_URL" "$E2E_WORK/empty-player-data"
    wayland_open_world_table "$name"
    wayland_output_shot "$name-world-empty"
    stop_process "$MORVANE_PID"
    with_game "$FULL_URL" "$E2E_WORK/player-data"
    wayland_open_world_table "$name-2"
    rm -f "$OUT/$name-2-menu.png"
    wayland_output_shot "$name-world-board"
    stop_process "$MORVANE_PID"
    MORVANE_PID=""
}

if [ "$PLATFORMS" != wayland ]; then
    for SCALE in "${SCALES[@]}"; do
        for LANG_CODE in "${LANGUAGES[@]}"; do x11_shots; done
    done
fi
if [ "$PLATFORMS" != x11 ]; then
    start_weston
    for SCALE in "${SCALES[@]}"; do
        for LANG_CODE in "${LANGUAGES[@]}"; do wayland_shots; done
    done
fi
log "screenshots in $OUT"
