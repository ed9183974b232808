#!/usr/bin/env bash
# Runs the setup program silently in a fresh Wine prefix of its own (32-bit or 64-bit Windows)
# and checks what a user would: a silent install without the host fails with its exit code
# unless a folder is given; with the host's PluginDir it installs and registers Tessarin.dll
# there, and the installed DLL answers a command of an example script through the host tool;
# it refuses to replace the DLL while the messenger holds it; an upgrade keeps the user's
# scripts; the uninstaller leaves no registration and no key of its own, and keeps the scripts.
# EARLIER_SETUP_EXE is the same setup labelled as an earlier version: the host case installs it
# first, so that the last setup runs as a real upgrade.
# Usage: tests/release/installer-test.sh win32|win64 WORK_DIR SETUP_EXE EARLIER_SETUP_EXE
#            HOST_TOOL_EXE IDL_FILE
set -uo pipefail

arch=$1
work=$(realpath -m "$2")
setup=$3
earlier=$4
tool=$5
idl=$6

prefix=$work/prefix-$arch
export WINEPREFIX=$prefix WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
die() {
    echo "installer-test $arch: $*" >&2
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
# Runs a program in the prefix and gives its exit code (wine waits for it).
run() {
    local code=0
    wine "$@" >/dev/null 2>&1 || code=$?
    echo "$code"
}
flush() { wineserver -w; }  # every process gone and the registry saved to its files

echo "== fresh $arch prefix in $prefix"
wineserver -k 2>/dev/null || true
rm -rf "$prefix"
mkdir -p "$prefix" || die "cannot make $prefix"
wineboot -i >/dev/null 2>&1 || die "wineboot failed"
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
flush

drive_c=$prefix/drive_c
temp_dir=$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')
log=$(winepath -u "$temp_dir\\Tessarin-setup.log" 2>/dev/null)
log_has() { grep -qF -- "$1" "$log"; }
log_lacks() { ! grep -qF -- "$1" "$log"; }
if [ "$arch" = win64 ]; then
    plugins_win='C:\Program Files (x86)\Vantro\Plugins'
else
    plugins_win='C:\Program Files\Vantro\Plugins'
fi
plugins=$(winepath -u "$plugins_win" 2>/dev/null)
# Every identity the DLL registers: the GUIDs of its type library, class and interfaces.
identities=$(grep -oiE 'uuid\([0-9a-f-]+\)' "$idl" | sed -E 's/uuid\((.*)\)/\1/' | sort -u)
[ -n "$identities" ] || die "no uuid in $idl"
# The class the host creates: the uuid the IDL gives just before its coclass.
class_id=$(grep -iE 'uuid\(|coclass' "$idl" | grep -iB1 'coclass' | grep -oiE 'uuid\([0-9a-f-]+\)' |
    sed -E 's/uuid\((.*)\)/\1/' | head -n 1 | tr a-f A-F)
[ -n "$class_id" ] || die "no coclass uuid in $idl"
class_key="HKCR\\CLSID\\{$class_id}"
[ -n "$log" ] && [ -n "$plugins" ] || die "winepath gives no paths"
registrations() {  # the registry lines naming Tessarin or one of its identities
    flush
    grep -iE "tessarin|$(echo "$identities" | paste -sd '|')" "$prefix/system.reg" "$prefix/user.reg" || true
}
reg_has() {  # reg_has KEY VALUE, in the 32-bit view
    wine reg query "$1" /v "$2" /reg:32 >/dev/null 2>&1
}
reg_value_is() {  # reg_value_is KEY VALUE TEXT, in the 32-bit view
    wine reg query "$1" /v "$2" /reg:32 2>/dev/null | tr -d '\r' | grep -qE "^ +$2 +REG_SZ +$3\$"
}
not_in_64bit_view() {
    ! wine reg query "$1" /reg:64 >/dev/null 2>&1
}
host_tool() {  # the host tool on the installed plug-in, with the stand-in engines of Wine
    wine "$tool" --plugin-dir "$plugins_win" --stand-in-engines "$@" 2>&1 | tr -d '\r'
}

echo "== silent install without the host"
check "exit code 3 without the host" [ "$(run "$setup" /S)" = 3 ]
check "the log says the host is missing" log_has "the host (Vantro 3) is not installed"
check "nothing registered" [ -z "$(registrations)" ]

echo "== silent install without the host into a folder given with /D="
# (/D= takes no quotes, and wine quotes an argument with a blank: a folder without one)
check "exit code 0 with /NOEXAMPLES /D=" [ "$(run "$setup" /S /NOEXAMPLES '/D=C:\TessarinScripts')" = 0 ]
own=$drive_c/TessarinScripts
check "the DLL and the four folders in the given folder" \
    test -f "$own/Tessarin.dll" -a -d "$own/vbscripts" -a -d "$own/jscripts" -a -d "$own/perlscripts" -a -d "$own/python"
check "no example with /NOEXAMPLES" test ! -e "$own/vbscripts/greetings.vbs" -a ! -e "$own/jscripts/services.js"
wine "$own/Uninstall Tessarin.exe" /S >/dev/null 2>&1 || true
flush
check "the folder setup made is gone after uninstall" test ! -e "$own"
check "nothing registered after that uninstall" [ -z "$(registrations)" ]

echo "== silent install of the earlier version with the host's PluginDir (32-bit registry view)"
wine reg add 'HKLM\SOFTWARE\Quendal\Vantro2' /v PluginDir /d "$plugins_win" /f /reg:32 >/dev/null 2>&1
: >"$log"
check "exit code 0" [ "$(run "$earlier" /S)" = 0 ]
check "the DLL in the plug-in folder" test -f "$plugins/Tessarin.dll"
for folder in vbscripts jscripts perlscripts python; do
    check "the $folder folder" test -d "$plugins/$folder"
done
check "the examples" test -f "$plugins/vbscripts/greetings.vbs" -a -f "$plugins/jscripts/services.js"
check "the uninstaller" test -f "$plugins/Uninstall Tessarin.exe"
check "the missing PerlScript engine is named" log_has "missing: the PerlScript script engine"
check "the missing Python engine is named" log_has "missing: the Python script engine"
server=$(wine reg query "$class_key\\InprocServer32" /ve /reg:32 2>/dev/null | tr -d '\r')
check "the class is registered to the installed DLL" grep -qF "$plugins_win\\Tessarin.dll" <<<"$server"
flush
if [ "$arch" = win64 ]; then
    check "nothing in the 64-bit view" not_in_64bit_view "$class_key"
    check "the installer key under WOW6432Node" grep -qi '^\[Software\\\\Wow6432Node\\\\Tessarin\]' "$prefix/system.reg"
fi
check "the Add or remove programs entry" \
    reg_has 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarin' UninstallString

echo "== the installed DLL answers an example's command through the host tool"
answer=$(host_tool -e '/hello Ada')
check "/hello Ada gives Hello, Ada!" grep -qF -- '-> True, text "Hello, Ada!"' <<<"$answer" ||
    echo "$answer" >&2

echo "== upgrade while the messenger holds the DLL"
cp "$plugins/Tessarin.dll" "$work/held-$arch.dll"
fifo=$work/hold-$arch.fifo
rm -f "$fifo"
mkfifo "$fifo"
wine "$tool" --plugin-dir "$plugins_win" --stand-in-engines <"$fifo" >"$work/hold-$arch.out" 2>&1 &
holder=$!
exec 7>"$fifo"
for _ in $(seq 1 60); do grep -q "Initialize -> True" "$work/hold-$arch.out" 2>/dev/null && break; sleep 0.5; done
: >"$log"
check "exit code 4 while in use" [ "$(run "$setup" /S)" = 4 ]
check "the log asks to close the messenger" log_has "is in use; close the messenger"
check "the DLL is untouched" cmp -s "$plugins/Tessarin.dll" "$work/held-$arch.dll"
: >"$log"
# The uninstaller hands over to a copy of itself and returns at once; the held DLL keeps the
# prefix busy, so wait for the copy's last log line instead of for the prefix.
wine "$plugins/Uninstall Tessarin.exe" /S >/dev/null 2>&1
for _ in $(seq 1 60); do log_has "is in use; close the messenger" && break; sleep 0.5; done
check "the uninstaller stops too" log_has "is in use; close the messenger"
check "and leaves the DLL" cmp -s "$plugins/Tessarin.dll" "$work/held-$arch.dll"
check "and its registration" reg_has "$class_key\\InprocServer32" ThreadingModel
echo quit >&7
exec 7>&-
wait "$holder" || true
rm -f "$fifo"

echo "== upgrade to this version keeps the user's scripts"
sed -i 's/"Hello, " & sCommandArg/"Hi there, " \& sCommandArg/' "$plugins/vbscripts/greetings.vbs"
cp "$plugins/vbscripts/greetings.vbs" "$work/edited-$arch.vbs"
printf 'Sub ParseTag(sTag)\r\nEnd Sub\r\n' >"$plugins/vbscripts/mine.vbs"
printf '# mine\n' >"$plugins/perlscripts/mine.pl"
: >"$log"
check "exit code 0" [ "$(run "$setup" /S)" = 0 ]
check "the log names the upgrade" log_has "upgrading from Tessarin 0.9.0"
version=$(basename "$setup" | sed -E 's/^Tessarin-(.*)-setup\.exe$/\1/')
check "the installer key holds $version" reg_value_is 'HKLM\SOFTWARE\Tessarin' Version "$version"
check "Add or remove programs shows $version" \
    reg_value_is 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarin' DisplayVersion "$version"
check "the edited example is kept" cmp -s "$plugins/vbscripts/greetings.vbs" "$work/edited-$arch.vbs"
check "the user's own scripts are kept" test -f "$plugins/vbscripts/mine.vbs" -a -f "$plugins/perlscripts/mine.pl"
answer=$(host_tool -e '/hello Ada')
check "the edited script answers: Hi there, Ada!" \
    grep -qF -- '-> True, text "Hi there, Ada!"' <<<"$answer" || echo "$answer" >&2

echo "== uninstall"
check "registered before the uninstall" [ -n "$(registrations)" ]
wine "$plugins/Uninstall Tessarin.exe" /S >/dev/null 2>&1 || true
flush
left=$(registrations)
check "no class, interface, ProgID, type library or installer key left" [ -z "$left" ] || echo "$left" >&2
check "the DLL and the uninstaller are gone" test ! -e "$plugins/Tessarin.dll" -a ! -e "$plugins/Uninstall Tessarin.exe"
check "the unchanged example is gone with its empty folder" test ! -e "$plugins/jscripts"
check "the edited example is kept" cmp -s "$plugins/vbscripts/greetings.vbs" "$work/edited-$arch.vbs"
check "the user's own scripts are kept" test -f "$plugins/vbscripts/mine.vbs" -a -f "$plugins/perlscripts/mine.pl"
check "the host's plug-in folder and PluginDir stay" \
    reg_has 'HKLM\SOFTWARE\Quendal\Vantro2' PluginDir
check "the log keeps the edited example" log_has "example kept, it was changed: vbscripts\\greetings.vbs"

echo "== the prerequisites, once more: engines present, the Script Control gone"
# The host tool registered the stand-in PerlScript and Python engines above.
wine reg delete 'HKCR\CLSID\{0E59F1D5-1FBE-11D0-8FF2-00A0D10038BC}\InprocServer32' /f /reg:32 >/dev/null 2>&1
: >"$log"
check "exit code 0" [ "$(run "$setup" /S /NOEXAMPLES)" = 0 ]
check "the missing Script Control is named" log_has "missing: the Microsoft Script Control (msscript.ocx)"
check "the engines found are not named" log_lacks "missing: the P"

wineserver -k 2>/dev/null || true
if [ "$failures" -ne 0 ]; then
    echo "installer-test $arch: $failures check(s) failed; log: $log" >&2
    exit 1
fi
echo "installer-test $arch: all checks passed"
