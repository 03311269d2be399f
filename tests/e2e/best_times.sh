#!/usr/bin/env bash
# Best times end to end. A damaged best-times file at the start, beside the empty lock file
# of a copy that ended between making and filling it: the start says so in one line on
# stderr and changes nothing on disk, and the game plays. A game played until its caption
# reads 2 seconds and lost by leaving keeps the damaged file aside, takes the lock over and
# has its result on disk while the loss message is open, so a SIGKILL there loses nothing:
# after a restart the result is in the file, the menu shows it as the best time, and a click
# on that line opens the table. Then another copy holds the lock while a game is lost: the
# loss message shows all the same, the result goes to disk once that copy lets go, with the
# message still open, and a SIGKILL then loses nothing either.
# shellcheck source=lib/all.sh
source "$(dirname "$0")/lib/all.sh"
e2e_begin best_times 120

REST_X=$((PLAYGROUND_WIDTH - 16))
REST_Y=16
DATA="$E2E_WORK/data/morvane"
TABLE="$DATA/best-times.json"
# The best-time line in the menu's client area: W H X Y, and its text colour.
BEST_LINE=(485 30 4 204)
BEST_LINE_COLOUR='#404040'
DAMAGED='{"version": 1, "bestTimes": [{"seconds": 12, "obj'
LOCK="$TABLE.lock"
: "${BEST_TIMES_WRITER:?BEST_TIMES_WRITER must name the test helper best_times_writer}"

# best_line_shot NAME: the menu's best-time line, cropped from a screenshot; sets SHOT.
best_line_shot() {
    move_in "$MENU" "${MENU_EMPTY_POINT[@]}"
    shot "$MENU" "menu-$1"
    crop "$SHOT" "${BEST_LINE[@]}" "best-line-$1"
}

# game_lines LOG: the lines the game itself wrote to stderr.
game_lines() {
    grep -c '^morvane: ' "$1"
}

damaged_kept_aside() {
    local kept=("$DATA"/best-times.json.damaged-*)
    [ ${#kept[@]} -eq 1 ] && [ -f "${kept[0]}" ] && [ "$(cat "${kept[0]}")" = "$DAMAGED" ]
}

# leftovers: what lies beside the table and the damaged file kept aside (a lock, a
# half-written new table), one name a line.
leftovers() {
    local entry
    for entry in "$DATA"/.* "$DATA"/*; do
        [ -e "$entry" ] || continue
        case ${entry##*/} in
        . | .. | best-times.json | best-times.json.damaged-* | replays) ;;
        *) echo "${entry##*/}" ;;
        esac
    done
}

# entries: the number of results in the file.
entries() {
    grep -c '"seconds": ' "$TABLE" 2>/dev/null
}

entries_are() {
    [ "$(entries)" -eq "$1" ]
}

# The file's entry of a game of SECONDS: seconds, objects, and an ISO 8601 date with offset.
has_result() {
    grep -Eq "\{\"seconds\": $1, \"objects\": $((5 + $1 / 5)), \"date\": \"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}\"(, \"replay\": \"[^\"]+\")?\}" "$TABLE"
}

# has_replay SECONDS: the entry of that many seconds names its replay, which is on disk, and
# the last game's replay is there too.
has_replay() {
    local name
    name=$(grep -Eo "\{\"seconds\": $1, .*\"replay\": \"[^\"]+\"" "$TABLE" | sed 's/.*"replay": "//; s/"$//')
    [ -n "$name" ] && [ -s "$DATA/replays/$name" ] && [ -s "$DATA/replays/last-game.morvane-replay" ]
}

# reference_line SECONDS: starts the game on a table holding only a game of SECONDS from
# another day, crops its best-time line, and ends it with "Exit"; sets SHOT.
reference_line() {
    local home="$E2E_WORK/reference-$1"
    mkdir -p "$home/morvane"
    printf '{"version": 1, "bestTimes": [{"seconds": %d, "objects": %d, "date": "2020-01-01T00:00:00+00:00"}]}' \
        "$1" $((5 + $1 / 5)) >"$home/morvane/best-times.json"
    E2E_DATA_HOME=$home start_morvane
    wait_menu
    step "the best-time line of a table whose best is $1 seconds"
    best_line_shot "reference-$1"
    local reference=$SHOT
    click_in "$MENU" "${EXIT_LABEL_POINT[@]}"
    wait_morvane_exit 5
    SHOT=$reference
}

same_image() {
    [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]
}

step "a damaged best-times file and an empty lock file before the start"
mkdir -p "$DATA"
printf '%s' "$DAMAGED" >"$TABLE"
: >"$LOCK"
start_morvane
wait_menu
step "the start says in one line that the file is damaged, and changes nothing on disk"
wait_for 3 "a line on stderr" grep -q '^morvane: ' "$E2E_WORK/morvane.log"
if [ "$(game_lines "$E2E_WORK/morvane.log")" -ne 1 ] ||
    ! grep -q '^morvane: .*/best-times\.json is damaged (not JSON: .*); the best times start empty, and it is kept aside when a result is saved$' \
        "$E2E_WORK/morvane.log"; then
    fail "stderr does not tell of the damaged file in one line: $(cat "$E2E_WORK/morvane.log")"
fi
log "$(grep '^morvane: ' "$E2E_WORK/morvane.log")"
[ "$(cat "$TABLE")" = "$DAMAGED" ] || fail "the damaged file has changed"
[ -e "$LOCK" ] && [ ! -s "$LOCK" ] || fail "the empty lock file has changed"
best_line_shot empty
[ "$(colour_count "$SHOT" "$BEST_LINE_COLOUR")" -eq 0 ] || fail "the menu shows a best time with none kept"

past_two_seconds() {
    step "open a playground"
    open_playground
    step "play until the caption reads 2 seconds"
    start_game $REST_X $REST_Y
    wait_unless_caught 8 "the caption to read 2 seconds or more" caption_at_least 2 || return 1
}
play_until_uncaught past_two_seconds

step "leaving the playground loses"
pointer_to $((PLAYGROUND_WIDTH + 150)) $REST_Y
expect_loss_message 3
RESULT=$SHOWN_SECONDS
((RESULT >= 2)) || fail "the game was lost after $RESULT seconds"
step "the result of $RESULT seconds is on disk while the message is open"
has_result "$RESULT" || fail "no entry of $RESULT seconds in $(cat "$TABLE" 2>/dev/null)"
has_replay "$RESULT" || fail "no replay of the $RESULT seconds: $(ls "$DATA/replays" 2>&1)"
damaged_kept_aside || fail "the damaged file is not kept aside as it was"
grep -q '^morvane: .*/best-times\.json was damaged (not JSON: .*); it is kept as .*/best-times\.json\.damaged-' \
    "$E2E_WORK/morvane.log" || fail "stderr does not say where the damaged file went"
[ "$(game_lines "$E2E_WORK/morvane.log")" -eq 2 ] || fail "stderr: $(cat "$E2E_WORK/morvane.log")"
[ -z "$(leftovers)" ] || fail "left beside the table: $(leftovers)"

step "SIGKILL while the message is open"
kill -KILL "$MORVANE_PID"
wait_for 3 "the killed game to end" process_ended "$MORVANE_PID"
wait "$MORVANE_PID" 2>/dev/null
MORVANE_PID=""
cp "$E2E_WORK/morvane.log" "$E2E_WORK/morvane-killed.log"
has_result "$RESULT" || fail "the result is gone after the kill: $(cat "$TABLE" 2>/dev/null)"
[ "$(sed -n 's/.*"seconds": \([0-9]*\),.*/\1/p' "$TABLE" | head -n 1)" = "$RESULT" ] ||
    fail "the $RESULT seconds are not the best in $(cat "$TABLE")"
[ -z "$(leftovers)" ] || fail "left beside the table: $(leftovers)"
damaged_kept_aside || fail "the damaged file kept aside has changed"

step "restart: the menu's best time is the killed game's"
start_morvane
wait_menu
best_line_shot after-restart
RESTARTED=$SHOT
[ "$(colour_count "$RESTARTED" "$BEST_LINE_COLOUR")" -gt 0 ] || fail "the menu shows no best time"
[ "$(game_lines "$E2E_WORK/morvane.log")" -eq 0 ] || fail "stderr: $(cat "$E2E_WORK/morvane.log")"

step "a click on the best time opens the table, Escape closes it"
click_in "$MENU" $((BEST_LINE[2] + BEST_LINE[0] / 2)) $((BEST_LINE[3] + 12))
wait_window 5 "Best times"
TABLE_WINDOW=$FOUND_WINDOW
shot "$TABLE_WINDOW" best-times-window
[ "$(transient_for "$TABLE_WINDOW")" = "$(printf '0x%x' "$MENU")" ] ||
    fail "the table window does not belong to the menu"
activate "$TABLE_WINDOW" || fail "the table window does not take the focus"
xdotool key Escape
wait_for 3 "the table window to close" window_absent "Best times"

step "another copy of the game holds the lock"
mkfifo "$E2E_WORK/holder.in"
# In the same UTF-8 locale as the game, so that Qt has nothing to say of it.
XDG_DATA_HOME="$E2E_WORK/data" LC_ALL=C.UTF-8 "$BEST_TIMES_WRITER" --hold 60000 \
    <"$E2E_WORK/holder.in" >"$E2E_WORK/holder.log" 2>&1 &
E2E_SERVER_PIDS+=($!)
exec 7>"$E2E_WORK/holder.in"
wait_for 5 "the other copy to hold the lock" grep -qx held "$E2E_WORK/holder.log"

step "a game lost while the other copy holds the lock"
# A game a ball caught before the 2 seconds is in the table too.
KEPT=$(entries)
lose_at_once
caption_seconds "$(window_name "$PLAYGROUND")"
SECOND=$SHOWN_SECONDS
[ "$(entries)" -eq "$KEPT" ] || fail "the file changed under the other copy's lock: $(cat "$TABLE")"
step "the other copy lets go: the result goes to disk with the message still open"
echo go >&7
exec 7>&-
wait_for 5 "the other copy to let go" grep -qx released "$E2E_WORK/holder.log"
wait_for 5 "the result to be written" entries_are $((KEPT + 1))
message_shown || fail "the message closed by itself"
has_result "$SECOND" || fail "no entry of $SECOND seconds in $(cat "$TABLE")"
step "SIGKILL while the message is open"
kill -KILL "$MORVANE_PID"
wait_for 3 "the killed game to end" process_ended "$MORVANE_PID"
wait "$MORVANE_PID" 2>/dev/null
MORVANE_PID=""
[ "$(entries)" -eq $((KEPT + 1)) ] && has_result "$RESULT" && has_result "$SECOND" ||
    fail "a result is gone after the kill: $(cat "$TABLE")"
[ -z "$(leftovers)" ] || fail "left beside the table: $(leftovers)"
[ "$(game_lines "$E2E_WORK/morvane.log")" -eq 0 ] || fail "stderr: $(cat "$E2E_WORK/morvane.log")"
[ -z "$(grep -v -x -e held -e released "$E2E_WORK/holder.log")" ] ||
    fail "the other copy said: $(cat "$E2E_WORK/holder.log")"

step "restart: the menu still shows the best time of $RESULT seconds"
start_morvane
wait_menu
best_line_shot after-second-restart
same_image "$RESTARTED" "$SHOT" || fail "the menu's best time changed"
step "\"Exit\" ends the restarted program with code 0"
click_in "$MENU" "${EXIT_LABEL_POINT[@]}"
wait_morvane_exit 5
[ "$MORVANE_EXIT_CODE" -eq 0 ] || fail "exit code $MORVANE_EXIT_CODE after \"Exit\""
[ "$(game_lines "$E2E_WORK/morvane.log")" -eq 0 ] || fail "stderr: $(cat "$E2E_WORK/morvane.log")"

# The line reads as it does for a table whose best is the same, and unlike one whose best
# is a second longer.
reference_line "$RESULT"
same_image "$RESTARTED" "$SHOT" || fail "the best time shown is not that of a $RESULT-second game"
reference_line $((RESULT + 1))
! same_image "$RESTARTED" "$SHOT" || fail "the best-time line does not tell $RESULT from $((RESULT + 1)) seconds"
log "the menu shows the best time of $RESULT seconds"
