#!/usr/bin/env bash
# The main job: builds the plug-in and the host tool, registers the plug-in in the project's
# private Wine prefix and runs the tool on the bundled example scripts with the short session
# of examples/session.txt. Extra arguments go to the host tool (e.g. --json, -e "/hello you").
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/install-deps.sh all >&2
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target Tessarin tessarin-host >&2

build=$root/build/windows
scripts/wine-prefix.sh "$build/wineprefix" "$build/src/comserver/Tessarin.dll" >&2
touch "$build/wineprefix/.tessarin-registered"

exec tools/tessarin-host --plugin-dir examples --stand-in-engines --script examples/session.txt "$@"
