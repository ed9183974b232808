#!/usr/bin/env bash
# Builds and runs every benchmark and prints their figures:
#   1. tessarin_bench_registry (native): time per command registration into one Helper at
#      1,000, 10,000 and 100,000 entries, and heap bytes per entry;
#   2. tessarin_bench_wine (under the project's private 32-bit Wine prefix): ParseCommand and
#      Initialize through the plug-in against bare Script Control loops making the same calls,
#      with the ratios plug-in / bare.
# Not part of scripts/test.sh. Extra arguments go to tessarin_bench_wine, e.g.
#   scripts/bench.sh --rounds 31 --profile
# TESSARIN_BENCH_NATIVE_DIR and TESSARIN_BENCH_WINDOWS_DIR choose other build folders than the
# presets' build/native and build/windows.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
native=${TESSARIN_BENCH_NATIVE_DIR:-$root/build/native}
windows=${TESSARIN_BENCH_WINDOWS_DIR:-$root/build/windows}

scripts/install-deps.sh all >&2

echo "== registration benchmark (native, $native)"
cmake --preset native -B "$native" >/dev/null
cmake --build "$native" -j "$jobs" --target tessarin_bench_registry >&2
"$native/bench/tessarin_bench_registry" --benchmark_counters_tabular=true

echo
echo "== plug-in against bare Script Control loops (Wine, $windows)"
cmake --preset windows -B "$windows" >/dev/null
cmake --build "$windows" -j "$jobs" --target Tessarin tessarin_bench_wine >&2
prefix=$windows/wineprefix
scripts/wine-prefix.sh "$prefix" "$windows/src/comserver/Tessarin.dll" >&2
scripts/wine-run.sh "$prefix" "$windows/bench/win/tessarin_bench_wine.exe" "$@"
