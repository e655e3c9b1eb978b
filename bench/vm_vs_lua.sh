#!/bin/sh
# Runs the same programs on our interpreter and on Lua 5.4 and prints the
# ratio of their times (ours / Lua), every program in one run. Both sides time
# each program in CPU time of their own process (C clock(), which Lua's
# os.clock reads) and give the median of several runs. The two sides take
# turns program by program, ROUNDS times (3 by default), so that a change of
# the machine's load falls on both; the medians of the rounds are compared,
# and each round's ratio is printed beside, with the values the two computed,
# so that a noisy round or a program that went wrong shows.
# Installs lua5.4 when it is missing.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD:-$root/build/default}
rounds=${ROUNDS:-3}
if ! command -v lua5.4 >/dev/null 2>&1; then
    if [ "$(id -u)" = 0 ]; then apt-get install -y lua5.4 >/dev/null; else sudo apt-get install -y lua5.4 >/dev/null; fi
fi
cmake --build "$build" --target bench_vm_vs_lua >/dev/null
programs=$(awk '/^local programs = \{/ { on = 1; next } on && /^\}/ { exit } on { gsub(/[{",]/, " "); print $1 }' \
    "$here/vm_vs_lua.lua")
printf '%-16s %12s %12s %8s  %-16s %s\n' program ours_s lua_s ratio rounds 'value (ours / Lua)'
for name in $programs; do
    r=0
    lines=""
    while [ "$r" -lt "$rounds" ]; do
        ours=$("$build/bin/bench_vm_vs_lua" "$name")
        lua=$(lua5.4 "$here/vm_vs_lua.lua" "$name")
        lines="$lines$ours $lua
"
        r=$((r + 1))
    done
    # Each line: NAME OURS_S OURS_VALUE NAME LUA_S LUA_VALUE.
    printf '%s' "$lines" | awk -v n="$name" '
        { a[NR] = $2; b[NR] = $5; q[NR] = ($5 > 0 ? $2 / $5 : 0); va = $3; vb = $6 }
        function median(x, k,   i, j, t, y) {
            for (i = 1; i <= k; i++) y[i] = x[i]
            for (i = 2; i <= k; i++) for (j = i; j > 1 && y[j - 1] > y[j]; j--) { t = y[j]; y[j] = y[j - 1]; y[j - 1] = t }
            return (k % 2 ? y[(k + 1) / 2] : (y[k / 2] + y[k / 2 + 1]) / 2)
        }
        END {
            ma = median(a, NR); mb = median(b, NR)
            s = ""
            for (i = 1; i <= NR; i++) s = s (i > 1 ? "," : "") sprintf("%.2f", q[i])
            printf "%-16s %12.6f %12.6f %8.2f  %-16s %s / %s\n", n, ma, mb, (mb > 0 ? ma / mb : 0), s, va, vb
        }'
done
