#!/bin/sh
# Runs the same programs on our interpreter and on Lua 5.4 and prints the
# ratio of their times (ours / Lua), every program in one run. Both sides time
# each program in CPU time of their own process (C clock(), which Lua's
# os.clock reads) and give the median of several runs; the values the two
# computed are printed beside, so that a program that went wrong shows.
# Installs lua5.4 when it is missing.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD:-$root/build/default}
if ! command -v lua5.4 >/dev/null 2>&1; then
    if [ "$(id -u)" = 0 ]; then apt-get install -y lua5.4 >/dev/null; else sudo apt-get install -y lua5.4 >/dev/null; fi
fi
cmake --build "$build" --target bench_vm_vs_lua >/dev/null
ours=$("$build/bin/bench_vm_vs_lua")
lua=$(lua5.4 "$here/vm_vs_lua.lua")
printf '%-16s %12s %12s %8s  %s\n' program ours_s lua_s ratio 'value (ours / Lua)'
echo "$ours" | while read -r name t value; do
    l=$(echo "$lua" | awk -v n="$name" '$1 == n { print $2 }')
    lv=$(echo "$lua" | awk -v n="$name" '$1 == n { print $3 }')
    awk -v n="$name" -v a="$t" -v b="$l" -v va="$value" -v vb="$lv" \
        'BEGIN { printf "%-16s %12.6f %12.6f %8.2f  %s / %s\n", n, a, b, (b > 0 ? a / b : 0), va, vb }'
done
