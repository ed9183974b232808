#!/usr/bin/env bash
# Makes (or refreshes) the project's private headless 32-bit Wine prefix and registers the DLL
# in it. Never touches the user's own prefix.
# Usage: scripts/wine-prefix.sh PREFIX_DIR [DLL_PATH]
set -euo pipefail

prefix=$(realpath -m "$1")
dll=${2:-}
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

if [ ! -f "$prefix/system.reg" ]; then
    echo "wine-prefix: creating $prefix"
    mkdir -p "$prefix"
    wineboot -i >/dev/null 2>&1
    # The null display driver: windows and message boxes work with no display.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -w
fi
if [ -n "$dll" ]; then
    wine regsvr32 /s "$(winepath -w "$dll" 2>/dev/null)"
    wineserver -w
fi
