#!/usr/bin/env bash
# Checks of morvane-server.service with systemd's own tools. Exits 77 (skipped) when
# systemd-analyze is not installed.
#   check-server-unit.sh security UNIT MAX        its exposure, as systemd rates it, is <= MAX
#   check-server-unit.sh verify UNIT SERVER       it parses, its program runs
#   check-server-unit.sh filter UNIT WRAPPER PROGRAM [ARGS...]
#                                                 PROGRAM runs under the unit's system call
#                                                 filter and MemoryDenyWriteExecute (through
#                                                 WRAPPER, syscall_filter_exec)
set -euo pipefail
command -v systemd-analyze >/dev/null ||
    { echo "SKIP: systemd-analyze is not installed (Debian package systemd)"; exit 77; }
mode=$1 unit=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case "$mode" in
security)
    max=$1
    systemd-analyze security --offline=true --no-pager "$unit" >"$work/out" 2>&1 ||
        { cat "$work/out"; exit 1; }
    grep '✗' "$work/out" || true
    figure=$(sed -n 's/^→ Overall exposure level for .*: \([0-9.]*\) .*/\1/p' "$work/out")
    [ -n "$figure" ] || { cat "$work/out"; echo "FAIL: no exposure level"; exit 1; }
    echo "exposure $figure (at most $max)"
    awk -v f="$figure" -v m="$max" 'BEGIN { exit !(f <= m) }' || { echo "FAIL"; exit 1; }
    ;;
verify)
    server=$1
    # The unit as installed, but with the program of this build.
    sed "s|/usr/sbin/morvane-server|$server|" "$unit" >"$work/$(basename "$unit")"
    systemd-analyze verify --man=no "$work/$(basename "$unit")" >"$work/out" 2>&1 || true
    cat "$work/out"
    # Any word from it is a fault in the unit.
    [ ! -s "$work/out" ] || { echo "FAIL: systemd-analyze verify complained"; exit 1; }
    echo "the unit parses"
    ;;
filter)
    wrapper=$1
    shift
    # Expands @groups as systemd does; prints one call a line.
    expand() {
        local item
        for item in "$@"; do
            if [[ $item == @* ]]; then
                # shellcheck disable=SC2046
                expand $(systemd-analyze syscall-filter "$item" 2>/dev/null |
                    sed -n 's/^    \([^ #][^ ]*\)$/\1/p')
            else
                echo "$item"
            fi
        done
    }
    allowed=() denied=()
    while IFS= read -r line; do
        line=${line#SystemCallFilter=}
        if [[ $line == ~* ]]; then
            read -ra words <<<"${line#\~}"
            denied+=("${words[@]}")
        else
            read -ra words <<<"$line"
            allowed+=("${words[@]}")
        fi
    done < <(grep '^SystemCallFilter=' "$unit")
    [ ${#allowed[@]} -gt 0 ] || { echo "FAIL: the unit has no allow list"; exit 1; }
    expand "${allowed[@]}" | sort -u >"$work/allowed"
    expand "${denied[@]}" | sort -u >"$work/denied"
    comm -23 "$work/allowed" "$work/denied" >"$work/calls"
    echo "the unit allows $(wc -l <"$work/calls") calls"
    flags=()
    if grep -q '^MemoryDenyWriteExecute=yes' "$unit"; then flags+=(--deny-write-execute); fi
    exec "$wrapper" "${flags[@]}" "$work/calls" "$@"
    ;;
*)
    echo "usage: check-server-unit.sh security|verify|filter UNIT ..." >&2
    exit 2
    ;;
esac
