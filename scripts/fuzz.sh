#!/usr/bin/env bash
# Builds the libFuzzer targets of the portable core with clang in build/fuzz and runs each of
# them for a while on a copy of its seed corpus, all at once. New inputs and crash artifacts go
# under build/fuzz/, never into fuzz/corpus/. Fails when any target finds a crash.
#   scripts/fuzz.sh [seconds-per-target]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
build=build/fuzz
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B "$build" -DTESSARIN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_targets

targets=()
for dir in fuzz/corpus/*/; do
    name=$(basename "$dir")
    if [[ -x "$build/fuzz/$name" ]]; then
        targets+=("$name")
    else
        echo "== $name: not built, skipped"
    fi
done

run=$build/runs/$(date +%Y%m%d-%H%M%S)
pids=()
for name in "${targets[@]}"; do
    mkdir -p "$run/$name/corpus" "$run/$name/artifacts"
    cp fuzz/corpus/"$name"/* "$run/$name/corpus/" 2>/dev/null || true
    "$build/fuzz/$name" "$run/$name/corpus" -max_total_time="$seconds" -max_len=8192 \
        -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$run/$name/artifacts/" >"$run/$name/log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    name=${targets[$i]}
    if wait "${pids[$i]}"; then
        execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$run/$name/log" | grep -o '[0-9]*$')
        echo "== $name: ok, ${execs:-?} runs in ${seconds}s"
    else
        failed=1
        echo "== $name: FAILED (log: $run/$name/log)"
        grep -E 'MISMATCH|ERROR|SUMMARY|Test unit written' "$run/$name/log" | head -20 || true
    fi
done
exit $failed
