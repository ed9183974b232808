#!/usr/bin/env bash
# Builds everything and runs every test: the portable core natively, then the DLL, the host
# tool and the Windows-side tests under the project's private 32-bit Wine prefix.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all
jobs=$(nproc)

echo "== native build and unit tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

echo "== short fuzz run of the portable core (libFuzzer, sanitizers)"
scripts/fuzz.sh 20

echo "== Windows build and tests under Wine"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
ctest --preset windows
