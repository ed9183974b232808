#!/usr/bin/env bash
# The doctor on 64-bit Windows, where the 32-bit messenger reads the 32-bit view of the
# registry: in a fresh 64-bit Wine prefix of its own with Tessarin.dll registered, the host's
# PluginDir in the 32-bit view gives a healthy verdict and exit status 0; the same value only in
# the 64-bit view is the problem named, with exit status 1.
# Usage: tests/release/doctor-views-test.sh WORK_DIR DLL HOST_TOOL_EXE
set -uo pipefail

work=$(realpath -m "$1")
dll=$2
tool=$3
prefix=$work/prefix-win64
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

failures=0
check() {  # check "what" command...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what" >&2; failures=$((failures + 1)); fi
}
die() { echo "doctor-views-test: $*" >&2; exit 1; }
doctor() {  # doctor OUTPUT_FILE: runs the doctor, gives its exit status
    local code=0
    wine "$tool" --doctor >"$1" 2>&1 || code=$?
    tr -d '\r' <"$1" >"$1.txt"
    echo "$code"
}
last_line_starts() { tail -n 1 "$1.txt" | grep -qF -- "$2"; }

echo "== fresh win64 prefix in $prefix"
wineserver -k 2>/dev/null || true
rm -rf "$prefix"
mkdir -p "$prefix" || die "cannot make $prefix"
wineboot -i >/dev/null 2>&1 || die "wineboot failed"
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
wine 'C:\windows\syswow64\regsvr32.exe' /s "$(winepath -w "$dll" 2>/dev/null)" >/dev/null 2>&1 ||
    die "regsvr32 of $dll failed"
# PerlScript and Python are not in the prefix: let the plug-in start without them.
wine reg add 'HKCU\Software\Tessarin' /v StartWithInstalledEngines /t REG_DWORD /d 1 /f \
    >/dev/null 2>&1
plugins_win='C:\Plugins'
plugins=$(winepath -u "$plugins_win" 2>/dev/null)
mkdir -p "$plugins/vbscripts" || die "cannot make $plugins"
printf 'Sub ParseCommand(sCommand, sCommandArg)\r\nEnd Sub\r\n' >"$plugins/vbscripts/a.vbs"
key='HKLM\SOFTWARE\Quendal\Vantro2'

echo "== PluginDir in the 32-bit view"
wine reg add "$key" /v PluginDir /d "$plugins_win" /f /reg:32 >/dev/null 2>&1
wineserver -w
out=$work/doctor-32
check "exit status 0" [ "$(doctor "$out")" = 0 ]
check "the verdict counts the script" last_line_starts "$out" \
    "Tessarin will start and load 1 script in 1 language"
check "Windows is 64-bit" grep -qF ", 64-bit" "$out.txt"

echo "== PluginDir only in the 64-bit view"
wine reg delete "$key" /v PluginDir /f /reg:32 >/dev/null 2>&1
wine reg add "$key" /v PluginDir /d "$plugins_win" /f /reg:64 >/dev/null 2>&1
wineserver -w
out=$work/doctor-64
check "exit status 1" [ "$(doctor "$out")" = 1 ]
check "the verdict names the view" last_line_starts "$out" \
    "Tessarin will start and load 0 scripts in 0 languages, but PluginDir: \"$plugins_win\" is only in the 64-bit view"
check "the problem says what to do" grep -qF "/reg:32" "$out.txt"

[ "$failures" = 0 ] || { cat "$work"/doctor-*.txt >&2; exit 1; }
wineserver -k 2>/dev/null || true
echo "doctor-views-test: all passed"
