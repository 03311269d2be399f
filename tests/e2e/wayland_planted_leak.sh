#!/usr/bin/env bash
# Under the suppressions of the Wayland scenarios the leak checker still reports a leak of the
# program: the probe (wayland_leak_probe.cpp), a window of the game's platform layer on weston
# with Qt's EGL set-up behind it, loses three blocks of its own on purpose, as its window shows
# (inside QWidget::show), at its first frame (through Qt's event loop) and as Qt's Wayland
# clipboard reads its data, and exits. The report must name exactly those three, each with its
# whole stack down to main, and nothing else may go wrong. A suppression wide enough to take
# the frames of Qt's libraries, its Wayland client among them, or everything, fails this test.
# shellcheck source=lib/all.sh
# MORVANE_BIN names the probe; it is started as the game would be.
source "$(dirname "$0")/lib/all.sh"
e2e_begin wayland_planted_leak 40
start_weston

# The checker also lists the suppressions it used, after the report.
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:print_suppressions=1"
start_morvane
step "the probe shows its window on weston, loses three blocks and exits"
wait_morvane_exit 20
REPORT="$E2E_WORK/morvane.log"
[ "$MORVANE_EXIT_CODE" -eq 1 ] ||
    fail "the probe ended with code $MORVANE_EXIT_CODE, not the leak checker's 1"

step "the leak report names the three lost blocks, and only them"
grep -q '^==[0-9]*==ERROR: LeakSanitizer: detected memory leaks$' "$REPORT" ||
    fail "no leak report"
# One line a reported leak: its kind, bytes, objects, the probe's handler that lost it, and
# whether its stack names the probe's loser and reaches main.
leaks=$(awk '
    function flush() {
        if (kind != "") print kind, bytes, objects, where, (lost ? "lost" : "-"), (whole ? "whole" : "cut")
        kind = ""
    }
    /^(Direct|Indirect) leak of [0-9]+ byte\(s\) in [0-9]+ object\(s\) allocated from:$/ {
        flush(); kind = $1; bytes = $4; objects = $7; where = "elsewhere"; lost = 0; whole = 0; next
    }
    kind != "" && /^ *#[0-9]+ / {
        # The probe frame nearest to the allocation tells which of the three it is.
        if (where == "elsewhere") {
            if ($0 ~ /[ :]eventFilter[( ]/) where = "show"
            else if ($0 ~ /[ :]paintEvent[( ]/) where = "first-frame"
            else if ($0 ~ /[ :]hasFormat[( ]/) where = "clipboard"
        }
        if ($0 ~ /[ :]LoseOnPurpose[( ]/) lost = 1
        if ($0 ~ / in main /) whole = 1
        next
    }
    { flush() }
    END { flush() }' "$REPORT" | sort)
expected="Direct 3001 1 show lost whole
Direct 3002 1 first-frame lost whole
Direct 3003 1 clipboard lost whole"
[ "$leaks" = "$expected" ] || fail "reported leaks:
${leaks:-none}
expected:
$expected"
grep -qx 'SUMMARY: AddressSanitizer: 9006 byte(s) leaked in 3 allocation(s).' "$REPORT" ||
    fail "the report's summary is not of the three lost blocks"

step "the probe printed nothing but the report"
# The report's own lines: rules, its header, the leaks with their stacks, the summary, and the
# table of suppressions used.
others=$(grep -v -E -e '^$' -e '^=+$' -e '^-+$' -e '^==[0-9]+==ERROR: LeakSanitizer: detected memory leaks$' \
    -e '^(Direct|Indirect) leak of ' -e '^ *#[0-9]+ ' -e '^SUMMARY: AddressSanitizer: ' \
    -e '^Suppressions used:$' -e '^ *count +bytes +template$' -e '^ *[0-9]+ +[0-9]+ +[^ ]+$' "$REPORT")
[ -z "$others" ] || fail "the probe also printed: $others"
log "suppressions used: $(sed -n '/^Suppressions used:$/,/^-*$/p' "$REPORT" |
    awk 'NF == 3 && $1 ~ /^[0-9]+$/ { printf "%s%s (%s bytes)", sep, $3, $2; sep = ", " }')"
