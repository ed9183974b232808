#!/usr/bin/env bash
# Runs a Windows program in the project's private prefix.
# Usage: scripts/wine-run.sh PREFIX_DIR PROGRAM [ARGS...]
set -euo pipefail
prefix=$(realpath -m "$1")
shift
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
