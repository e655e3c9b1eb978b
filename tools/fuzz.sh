#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, ASan, UBSan) and runs
# each for a short time: tools/fuzz.sh [SECONDS per target, default 20].
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
out=build/fuzz
mkdir -p "$out"
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -DQX_ARENA_CHECKED=1 -Iruntime -Iplatform/include -Iplatform -Wno-invalid-constexpr)
# The language engine and what it stands on.
sources=(runtime/language/*.cpp runtime/foundation/*.cpp runtime/links/*.cpp platform/kernel/*.cpp)
for target in fuzz/*/*_fuzz.cpp; do
    name=$(basename "$target" .cpp)
    corpus_seed="tests/fixtures/$(basename "$(dirname "$target")")/corpus"
    clang++ "${flags[@]}" "$target" "${sources[@]}" -o "$out/$name"
    work="$out/$name.corpus"
    mkdir -p "$work"
    [ -d "$corpus_seed" ] && cp -n "$corpus_seed"/* "$work"/ 2>/dev/null || true
    "$out/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/" -print_final_stats=1 "$work" \
        > "$out/$name.log" 2>&1 || { tail -50 "$out/$name.log"; exit 1; }
    grep -E "^(stat::number_of_executed_units|Done)" "$out/$name.log" || tail -3 "$out/$name.log"
done
