#!/usr/bin/env bash
# Runs a Windows program in the project's private prefix, making the prefix first when it is
# missing (left to itself, Wine would make one without the null display driver). The program's
# standard output reaches the caller with Unix line ends, so scripts and CTest (which lists the
# Wine tests through this script) read its lines as they were written. The line ends are taken
# out in a pipe that this script waits for: when it returns, all of the output has been written
# (to a file the caller redirected it to, say), and its exit status is the program's.
# Usage: scripts/wine-run.sh PREFIX_DIR PROGRAM [ARGS...]
set -euo pipefail
prefix=$(realpath -m "$1")
shift
if [ ! -f "$prefix/system.reg" ]; then
    "$(dirname "$0")/wine-prefix.sh" "$prefix" >&2
fi
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix's server and its background services, started here apart from the program's
# output when none runs: services the program started would inherit its output and hold it
# open (the caller waiting) until the server stops, seconds after the program has ended.
if wineserver -p3 </dev/null >/dev/null 2>&1; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
fi
wine "$@" | tr -d '\r'
