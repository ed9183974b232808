#!/usr/bin/env bash
# Builds everything and runs every test: the portable core natively, then the DLL, the host
# tool and the Windows-side tests under the project's private 32-bit Wine prefix.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all
jobs=$(nproc)

echo "== formatting of the project's C++ sources (clang-format, the project's .clang-format)"
find src tools tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
    xargs -0 clang-format --style=file --dry-run -Werror ||
    { echo "test: formatting differs; clang-format -i the files named above" >&2; exit 1; }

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
