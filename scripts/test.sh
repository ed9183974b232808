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
# Wine now and then ends a process with a crash of its own after the program has finished
# (seen once in about 400 runs, on two loaded cores, after the test had passed). A failing test
# therefore runs once more: one that fails twice fails the run, and every test that needed the
# second run is named at the end, with the output of its first run above.
log=build/windows/ctest-windows.log
ctest --preset windows --repeat until-pass:2 2>&1 | tee "$log"
if again=$(grep -E '\*\*\*(Failed|Exception|Timeout)' "$log"); then
    echo "test: these failed once and passed when run again:" >&2
    echo "$again" | sed -E 's/^ *[0-9]*\/?[0-9]* *Test +#[0-9]+: ([^ ]+).*/  \1/' >&2
fi
