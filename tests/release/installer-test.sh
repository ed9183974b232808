#!/usr/bin/env bash
# Runs the setup program silently under Wine (32-bit or 64-bit Windows) and checks what a user
# would see. Each part runs in a fresh prefix of its own, copied from one made by the "prefix"
# part (never the shared test prefix, never the user's):
#   prefix    makes that prefix
#   main      without the host, into /D=, the host's folder, the DLL answering through the host
#             tool, the messenger holding the DLL, an upgrade, the uninstall, the prerequisites
#   leftovers a DLL deleted by hand, an install into a new plug-in folder, the plug-in folders
#             setup refuses, a read-only DLL, the parent folders setup made, /ALLENGINES
#   pages     the interactive setup and uninstaller, page by page (PAGES_EXE walks them)
# EARLIER_SETUP_EXE is the same setup labelled as an earlier version, for a real upgrade.
# Every wait is bounded (minutes) and says what it waited for when it gives up.
# Usage: tests/release/installer-test.sh win32|win64 WORK_DIR SETUP_EXE EARLIER_SETUP_EXE
#            HOST_TOOL_EXE IDL_FILE prefix|main|leftovers|pages PAGES_EXE
set -uo pipefail

arch=$1
work=$(realpath -m "$2/$arch")
setup=$3
earlier=$4
tool=$5
idl=$6
part=$7
pages_tool=${8:-}
template=$work/template
bound=${INSTALLER_TEST_BOUND:-900}   # seconds any one program may take

export WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

failures=0
step_name=""
step() { step_name=$*; echo "== $*"; }
fail() {
    echo "FAIL ($step_name): $*" >&2
    failures=$((failures + 1))
}
die() {
    echo "installer-test $arch $part ($step_name): $*" >&2
    WINEPREFIX=${WINEPREFIX:-} wineserver -k 2>/dev/null
    exit 1
}
check() {  # check "what" command...: counts a failure and returns 1 when the command fails
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        fail "$what"
        return 1
    fi
}
# Runs a Windows program in the prefix and prints its exit code (wine waits for it); a program
# that does not end within the bound is named and stopped with the whole prefix.
run() {
    local code=0
    timeout -k 30 "$bound" wine "$@" >/dev/null 2>&1 || code=$?
    if [ "$code" = 124 ] || [ "$code" = 137 ]; then
        echo "TIMEOUT ($step_name): wine $* did not end within $bound s" >&2
        wineserver -k 2>/dev/null
    fi
    echo "$code"
}
# Every process of the prefix gone and the registry saved to its files.
flush() {
    timeout "$bound" wineserver -w ||
        die "the prefix's processes did not all end within $bound s"
}
# wait_for "what" SECONDS command...: polls the command once a second until it holds (0);
# 2 from the command means it never will.
wait_for() {
    local what=$1 seconds=$2 code
    shift 2
    local deadline=$((SECONDS + seconds))
    while true; do
        "$@"
        code=$?
        [ "$code" = 0 ] && return 0
        if [ "$code" = 2 ]; then
            echo "stopped waiting for: $what" >&2
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "gave up after $seconds s waiting for: $what" >&2
            return 1
        fi
        sleep 1
    done
}

if [ "$part" = prefix ]; then
    step "fresh $arch prefix in $template"
    export WINEPREFIX=$template
    wineserver -k 2>/dev/null
    rm -rf "$template"
    mkdir -p "$template" || die "cannot make $template"
    timeout "$bound" wineboot -i >/dev/null 2>&1 || die "wineboot failed or did not end within $bound s"
    timeout "$bound" wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 ||
        die "cannot choose the null display driver"
    flush
    [ -f "$template/system.reg" ] || die "no system.reg in the new prefix"
    echo "installer-test $arch: prefix made"
    exit 0
fi

[ -f "$template/system.reg" ] || die "no prefix in $template: the installer_prefix test makes it"
# fresh_prefix NAME: a copy of the made prefix, the current one from now on.
fresh_prefix() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
    prefix=$work/$1
    rm -rf "$prefix"
    cp -a "$template" "$prefix" || die "cannot copy the prefix to $prefix"
    export WINEPREFIX=$prefix
    drive_c=$prefix/drive_c
    rm -f "$prefix/$log"
}
drive_c=$template/drive_c
export WINEPREFIX=$template
temp_dir=$(timeout "$bound" wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')
log=$(winepath -u "$temp_dir\\Tessarin-setup.log" 2>/dev/null)
log=${log#$template/}
if [ "$arch" = win64 ]; then
    plugins_win='C:\Program Files (x86)\Vantro\Plugins'
else
    plugins_win='C:\Program Files\Vantro\Plugins'
fi
plugins=$(winepath -u "$plugins_win" 2>/dev/null)
plugins=${plugins#$template/}
wineserver -k 2>/dev/null
[ -n "$log" ] && [ -n "$plugins" ] || die "winepath gives no paths"
# From here on relative to the current prefix.
log_file() { echo "$prefix/$log"; }
plugins_dir() { echo "$prefix/$plugins"; }
log_has() { grep -qF -- "$1" "$(log_file)"; }
log_lacks() { ! grep -qF -- "$1" "$(log_file)"; }
clear_log() { : >"$(log_file)"; }
show_log() { echo "--- the setup log:" >&2; cat "$(log_file)" >&2; }

# Every identity the DLL registers: the GUIDs of its type library, class and interfaces.
identities=$(grep -oiE 'uuid\([0-9a-f-]+\)' "$idl" | sed -E 's/uuid\((.*)\)/\1/' | sort -u)
[ -n "$identities" ] || die "no uuid in $idl"
# The class the host creates: the uuid the IDL gives just before its coclass.
class_id=$(grep -iE 'uuid\(|coclass' "$idl" | grep -iB1 'coclass' | grep -oiE 'uuid\([0-9a-f-]+\)' |
    sed -E 's/uuid\((.*)\)/\1/' | head -n 1 | tr a-f A-F)
[ -n "$class_id" ] || die "no coclass uuid in $idl"
class_key="HKCR\\CLSID\\{$class_id}"
registrations() {  # the registry lines naming Tessarin or one of its identities
    flush
    grep -iE "tessarin|$(echo "$identities" | paste -sd '|')" "$prefix/system.reg" "$prefix/user.reg"
}
nothing_registered() {
    local left
    left=$(registrations)
    [ -z "$left" ] || { echo "left in the registry:" >&2; echo "$left" >&2; return 1; }
}
reg() { timeout "$bound" wine reg "$@" 2>/dev/null | tr -d '\r'; }
reg_has() {  # reg_has KEY VALUE, in the 32-bit view
    reg query "$1" /v "$2" /reg:32 >/dev/null
}
reg_value() {  # reg_value KEY VALUE: its data, in the 32-bit view
    reg query "$1" /v "$2" /reg:32 | sed -nE "s/^ +$2 +REG_[A-Z_]+ +(.*)\$/\\1/p"
}
not_in_64bit_view() {
    ! reg query "$1" /reg:64 >/dev/null
}
set_plugin_dir() {
    reg add 'HKLM\SOFTWARE\Quendal\Vantro2' /v PluginDir /d "$1" /f /reg:32 >/dev/null
}
not_registered_now() {  # the class key is gone (read through Wine, not from the saved files)
    ! reg query "$class_key" /reg:32 >/dev/null
}
registered_to() {  # registered_to WINDOWS_PATH: the class's server is that file
    reg query "$class_key\\InprocServer32" /ve /reg:32 | grep -qiF "$1"
}
as_messenger() {  # the host tool on the installed plug-in, as the messenger loads it
    timeout "$bound" wine "$tool" --plugin-dir "$plugins_win" "$@" 2>&1 | tr -d '\r'
}
host_tool() {  # the same with the stand-in engines of Wine
    as_messenger --stand-in-engines "$@"
}
answers_hello() {  # answers_hello TEXT: /hello Ada gives TEXT through the installed plug-in
    local answer
    answer=$(host_tool -e '/hello Ada')
    grep -qF -- "-> True, text \"$1\"" <<<"$answer" || { echo "$answer" >&2; return 1; }
}
crlf_only() {  # every line of every file given ends with CR LF
    local file
    for file in "$@"; do
        [ -f "$file" ] || { echo "missing: $file" >&2; return 1; }
        if LC_ALL=C grep -qv $'\r$' "$file"; then
            echo "a line without CR in $file" >&2
            return 1
        fi
    done
}
uninstall() {  # uninstall FOLDER: runs its uninstaller silently and prints its exit code
    [ -f "$1/Uninstall Tessarin.exe" ] || { fail "no uninstaller in $1"; echo none; return 1; }
    run "$1/Uninstall Tessarin.exe" /S
}
# The uninstaller's last step, its own file and the folders it made, follows its exit: wait for
# every process of the prefix.
uninstall_done() {
    local code
    code=$(uninstall "$1")
    flush
    echo "$code"
}
finish() {
    wineserver -k 2>/dev/null
    if [ "$failures" -ne 0 ]; then
        echo "installer-test $arch $part: $failures check(s) failed; the prefix is kept in $prefix" >&2
        show_log
        exit 1
    fi
    rm -rf "$prefix"
    echo "installer-test $arch $part: all checks passed"
    exit 0
}
version=$(basename "$setup" | sed -E 's/^Tessarin-(.*)-setup\.exe$/\1/')
entry='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarin'
own_key='HKLM\SOFTWARE\Tessarin'

. "$(dirname "$0")/installer-$part.sh"
finish
