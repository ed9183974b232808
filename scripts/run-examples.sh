#!/usr/bin/env bash
# The main job: builds the plug-in and the host tool, registers the plug-in in the project's
# private Wine prefix and runs the tool on the bundled example scripts with a short session.
# Extra arguments go to the host tool.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/install-deps.sh all >&2
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target Tessarin tessarin-host >&2

build=$root/build/windows
prefix=$build/wineprefix
scripts/wine-prefix.sh "$prefix" "$build/src/comserver/Tessarin.dll" >&2

exec scripts/wine-run.sh "$prefix" "$build/tools/hostdriver/tessarin-host.exe" \
    --plugin-dir "Z:${root//\//\\}\\examples" --stand-in-engines \
    --command "/hello Ada" --command "/bold big news" --tag "(mood)" \
    --notify ContactSignin "is online" "Grace" \
    --command "/toast The build is green" --command "/nick Ada (coding)" --command "/oops" \
    "$@"
