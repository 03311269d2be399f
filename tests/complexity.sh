#!/usr/bin/env bash
# No function of the game's own code (platform/, game/, app/, their headers included) has a
# cognitive complexity above 30 by clang-tidy: past that, a function gets split into named
# steps. Lists every function above, and fails while there is one.
#
#   tests/complexity.sh [BUILD_DIR [SOURCE_DIR]]     (defaults: build, the checkout)
#
# BUILD_DIR is a configured and built tree with compile_commands.json
# (-DCMAKE_EXPORT_COMPILE_COMMANDS=ON; the build makes the generated headers). Exits 0 when all
# are within, 1 when one is above or a file does not parse, 77 (skipped) without clang-tidy or
# without the compile database. CLANG_TIDY names another clang-tidy; COMPLEXITY_JOBS says how
# many run at once (4).
set -uo pipefail

source_dir=$(cd "${2:-$(dirname "$0")/..}" && pwd) || exit 1
build_dir=$(cd "${1:-$source_dir/build}" && pwd) || exit 1
threshold=30

tidy=${CLANG_TIDY:-}
if [ -z "$tidy" ]; then
    for candidate in clang-tidy clang-tidy-19 clang-tidy-18 clang-tidy-17 clang-tidy-16 \
        clang-tidy-15 clang-tidy-14; do
        if command -v "$candidate" >/dev/null; then
            tidy=$candidate
            break
        fi
    done
fi
if [ -z "$tidy" ] || ! command -v "$tidy" >/dev/null; then
    echo "complexity: skipped, no clang-tidy (apt-get install clang-tidy)"
    exit 77
fi
if [ ! -f "$build_dir/compile_commands.json" ]; then
    echo "complexity: skipped, no $build_dir/compile_commands.json" \
        "(configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)"
    exit 77
fi

cd "$source_dir" || exit 1
mapfile -t files < <(ls platform/*.cpp game/*.cpp app/*.cpp)
report=$(mktemp)
trap 'rm -f "$report"' EXIT

# One clang-tidy per file; a file that does not parse fails the check instead of passing it.
# shellcheck disable=SC2016 # expanded by the inner shell
printf '%s\n' "${files[@]}" | xargs -P "${COMPLEXITY_JOBS:-4}" -I{} sh -c '
    "$1" -p "$2" --quiet --header-filter="$3/(platform|game|app)/" \
        --checks="-*,readability-function-cognitive-complexity" \
        --config="{CheckOptions: [{key: readability-function-cognitive-complexity.Threshold, value: $4}]}" \
        "$5" 2>/dev/null | grep -E "(warning|error):" || true
    ' sh "$tidy" "$build_dir" "$source_dir" "$threshold" {} >"$report"

# A header's function is reported once for every file that includes it.
above=$(grep "warning:" "$report" | sed "s|^$source_dir/||" | sort -u)
broken=$(grep "error:" "$report" | sed "s|^$source_dir/||" | sort -u)
if [ -n "$broken" ]; then
    echo "complexity: clang-tidy could not read these (built the tree first?):"
    echo "$broken"
fi
if [ -n "$above" ]; then
    echo "complexity: functions above $threshold:"
    echo "$above"
fi
[ -z "$above" ] && [ -z "$broken" ] || exit 1
echo "complexity: ${#files[@]} files, no function above $threshold"
