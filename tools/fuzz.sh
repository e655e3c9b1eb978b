#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (CMake preset "fuzz": clang, libFuzzer,
# ASan, UBSan, checked arena) and runs each for a short time, starting from
# the seed corpus tests/fixtures/<subsystem>/corpus_<target> when there is one.
# Every target is built and run even when an earlier one fails; the status
# is 1 when any failed. A unit counts as hung after 30 s: the largest images
# the readers accept take a few seconds to load under the sanitizers.
#   tools/fuzz.sh [SECONDS per target, default 20] [TARGET...]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
# Warnings are the gcc builds' business; clang only builds the targets here.
cmake --preset fuzz -DQX_WERROR=OFF >/dev/null || exit 1
out=build/fuzz
failed=()
for src in fuzz/*/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    name=${name%_fuzz}
    if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then
        continue
    fi
    if ! cmake --build --preset fuzz --target "fuzz_$name" -j "${JOBS:-$(nproc)}" >"$out/build_$name.log" 2>&1; then
        grep -E "error" "$out/build_$name.log" | head -30
        echo "fuzz_$name: does not build"
        failed+=("$name")
        continue
    fi
    work="$out/corpus_$name"
    mkdir -p "$work"
    seed="tests/fixtures/$(basename "$(dirname "$src")")/corpus_$name"
    [ -d "$seed" ] && cp -n "$seed"/* "$work"/ 2>/dev/null
    if ! "$out/bin/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -artifact_prefix="$out/fuzz_$name-" -print_final_stats=1 "$work" >"$out/fuzz_$name.log" 2>&1; then
        tail -60 "$out/fuzz_$name.log"
        echo "fuzz_$name: FAULT (input saved as $out/fuzz_$name-*)"
        failed+=("$name")
        continue
    fi
    echo "fuzz_$name: $(grep -E '^stat::number_of_executed_units' "$out/fuzz_$name.log" | awk '{print $2}') runs, no fault"
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz targets that failed: ${failed[*]}"
    exit 1
fi
