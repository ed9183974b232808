# The main path of installer-test.sh (sourced by it): without the host, into /D=, the host's
# folder, the installed DLL answering, the messenger holding the DLL, an upgrade, the uninstall
# and the prerequisites.
fresh_prefix main

step "silent install without the host"
check "exit code 3 without the host" [ "$(run "$setup" /S)" = 3 ]
check "the log says the host is missing" log_has "the host (Vantro 3) is not installed"
check "nothing registered" nothing_registered

step "silent install without the host into a folder given with /D="
# (/D= takes no quotes, and wine quotes an argument with a blank: a folder without one)
check "exit code 0 with /NOEXAMPLES /NOTOOLS /D=" \
    [ "$(run "$setup" /S /NOEXAMPLES /NOTOOLS '/D=C:\TessarinScripts')" = 0 ]
own=$drive_c/TessarinScripts
check "the DLL and the four folders in the given folder" \
    test -f "$own/Tessarin.dll" -a -d "$own/vbscripts" -a -d "$own/jscripts" -a -d "$own/perlscripts" -a -d "$own/python"
check "the licence, even without the tool" test -f "$own/Tessarin/LICENSE.txt"
check "no example with /NOEXAMPLES" test ! -e "$own/vbscripts/greetings.vbs" -a ! -e "$own/jscripts/services.js"
check "no tool with /NOTOOLS" test ! -e "$own/Tessarin/tessarin-host.exe"
check "the uninstaller gives 0" [ "$(uninstall_done "$own")" = 0 ]
check "the folder setup made is gone after uninstall" test ! -e "$own"
check "nothing registered after that uninstall" nothing_registered

step "silent install of the earlier version with the host's PluginDir (32-bit registry view)"
set_plugin_dir "$plugins_win"
clear_log
check "exit code 0" [ "$(run "$earlier" /S)" = 0 ]
p=$(plugins_dir)
check "the DLL in the plug-in folder" test -f "$p/Tessarin.dll"
for folder in vbscripts jscripts perlscripts python; do
    check "the $folder folder" test -d "$p/$folder"
done
check "the examples" test -f "$p/vbscripts/greetings.vbs" -a -f "$p/jscripts/services.js"
check "not the example that fails on purpose" test ! -e "$p/jscripts/oops.js"
check "the uninstaller" test -f "$p/Uninstall Tessarin.exe"
check "the licence, the tool, the guide and the templates in the Tessarin folder" \
    test -f "$p/Tessarin/LICENSE.txt" -a -f "$p/Tessarin/tessarin-host.exe" \
    -a -f "$p/Tessarin/Scripting guide.html" -a -f "$p/Tessarin/templates/template.vbs"
check "CRLF in every text file setup installed" crlf_only "$p/Tessarin/LICENSE.txt" \
    "$p/Tessarin/Scripting guide.html" "$p"/Tessarin/templates/* "$p/vbscripts/greetings.vbs" \
    "$p/jscripts/services.js"
check "the guide has its tables" grep -q '<table>' "$p/Tessarin/Scripting guide.html"
for engine in VBScript JScript; do
    check "the $engine engine is found" log_has "found: the $engine script engine ("
done
check "the missing PerlScript engine is named" log_has "missing: the PerlScript script engine"
check "the missing Python engine is named" log_has "missing: the Python script engine"
check "the choice is logged" log_has "chosen: start with the script languages that are installed"
check "StartWithInstalledEngines=1 written" [ "$(reg_value "$own_key" StartWithInstalledEngines)" = 0x1 ]
check "the class is registered to the installed DLL" registered_to "$plugins_win\\Tessarin.dll"
flush
if [ "$arch" = win64 ]; then
    check "nothing in the 64-bit view" not_in_64bit_view "$class_key"
    check "the installer key under WOW6432Node" grep -qi '^\[Software\\\\Wow6432Node\\\\Tessarin\]' "$prefix/system.reg"
fi
check "the entry's UninstallString" reg_has "$entry" UninstallString
check "the entry's DisplayName has no version" [ "$(reg_value "$entry" DisplayName)" = "Tessarin (scripting plug-in for Vantro 3)" ]
check "the entry's DisplayVersion" [ "$(reg_value "$entry" DisplayVersion)" = 0.9.0 ]
check "the entry's DisplayIcon" [ "$(reg_value "$entry" DisplayIcon)" = "\"$plugins_win\\Uninstall Tessarin.exe\",0" ]
check "the entry's InstallLocation" [ "$(reg_value "$entry" InstallLocation)" = "$plugins_win" ]
check "the entry's InstallDate" grep -qE '^20[0-9]{2}(0[1-9]|1[0-2])(0[1-9]|[12][0-9]|3[01])$' <<<"$(reg_value "$entry" InstallDate)"
size=$(reg_value "$entry" EstimatedSize)
check "the entry's EstimatedSize ($size) in KB, at least the DLL's" \
    [ $((size)) -ge $(($(stat -c %s "$p/Tessarin.dll") / 1024)) ]

step "the installed plug-in answers without PerlScript and Python (StartWithInstalledEngines=1)"
# The host tool as the messenger, without the stand-in engines: this prefix has neither.
answer=$(as_messenger -e '/hello Ada')
check "VBScript and JScript run, PerlScript and Python are left out" \
    grep -qF "Languages that run: VBScript, JScript; left out" <<<"$answer" || echo "$answer" >&2
check "/hello Ada gives Hello, Ada!" grep -qF -- '-> True, text "Hello, Ada!"' <<<"$answer"

step "the installed DLL answers an example's command through the host tool"
check "/hello Ada gives Hello, Ada! (stand-in engines)" answers_hello "Hello, Ada!"

step "upgrade while the messenger holds the DLL"
cp "$p/Tessarin.dll" "$work/held.dll"
fifo=$work/hold.fifo
rm -f "$fifo"
mkfifo "$fifo"
wine "$tool" --plugin-dir "$plugins_win" --stand-in-engines <"$fifo" >"$work/hold.out" 2>&1 &
holder=$!
exec 7>"$fifo"
holding() {
    kill -0 "$holder" 2>/dev/null || { echo "the host tool ended early:" >&2; cat "$work/hold.out" >&2; return 2; }
    grep -q "Initialize -> True" "$work/hold.out"
}
if wait_for "the host tool to load the installed DLL (Initialize -> True)" "$bound" holding; then
    clear_log
    check "exit code 4 while in use" [ "$(run "$setup" /S)" = 4 ]
    check "the log asks to close the messenger" log_has "is in use; close the messenger"
    check "the DLL is untouched" cmp -s "$p/Tessarin.dll" "$work/held.dll"
    clear_log
    check "the uninstaller stops too, with exit code 4" [ "$(uninstall "$p")" = 4 ]
    check "its log asks to close the messenger" log_has "is in use; close the messenger"
    check "and leaves the DLL" cmp -s "$p/Tessarin.dll" "$work/held.dll"
    check "and its registration" reg_has "$class_key\\InprocServer32" ThreadingModel
else
    fail "the host tool did not hold the DLL"
fi
echo quit >&7
exec 7>&-
wait "$holder" || true
rm -f "$fifo"
flush

step "upgrade to this version keeps the user's scripts, a removed example and the engines' value"
sed -i 's/"Hello, " & sCommandArg/"Hi there, " \& sCommandArg/' "$p/vbscripts/greetings.vbs"
cp "$p/vbscripts/greetings.vbs" "$work/edited.vbs"
printf 'Sub ParseTag(sTag)\r\nEnd Sub\r\n' >"$p/vbscripts/mine.vbs"
printf '# mine\n' >"$p/perlscripts/mine.pl"
rm "$p/jscripts/services.js"
reg add "$own_key" /v StartWithInstalledEngines /t REG_DWORD /d 0 /f /reg:32 >/dev/null
clear_log
check "exit code 0" [ "$(run "$setup" /S)" = 0 ]
check "the log names the upgrade" log_has "upgrading from Tessarin 0.9.0"
check "the installer key holds $version" [ "$(reg_value "$own_key" Version)" = "$version" ]
check "Add or remove programs shows $version" [ "$(reg_value "$entry" DisplayVersion)" = "$version" ]
check "the edited example is kept" cmp -s "$p/vbscripts/greetings.vbs" "$work/edited.vbs"
check "the user's own scripts are kept" test -f "$p/vbscripts/mine.vbs" -a -f "$p/perlscripts/mine.pl"
check "the removed example does not come back" test ! -e "$p/jscripts/services.js"
check "the log says why" log_has "example not added again, it was removed: jscripts\\services.js"
check "the existing StartWithInstalledEngines=0 is kept" [ "$(reg_value "$own_key" StartWithInstalledEngines)" = 0x0 ]
check "the edited script answers: Hi there, Ada!" answers_hello "Hi there, Ada!"

step "uninstall"
check "registered before the uninstall" [ -n "$(registrations)" ]
check "the uninstaller gives 0" [ "$(uninstall "$p")" = 0 ]
# What is there when the uninstaller returns, before its last step has had time to run.
check "on return: the DLL, the examples and the Tessarin folder are gone" \
    test ! -e "$p/Tessarin.dll" -a ! -e "$p/Tessarin" -a ! -e "$p/jscripts"
check "on return: the class is unregistered" not_registered_now
check "on return: the log's last line says uninstalled" [ "$(tail -n 1 "$(log_file)" | tr -d '\r')" = "uninstalled; scripts in $plugins_win are kept" ]
flush
check "no class, interface, ProgID, type library, value or installer key left" nothing_registered
check "the uninstaller itself is gone once it has ended" test ! -e "$p/Uninstall Tessarin.exe"
check "the edited example is kept" cmp -s "$p/vbscripts/greetings.vbs" "$work/edited.vbs"
check "the user's own scripts are kept" test -f "$p/vbscripts/mine.vbs" -a -f "$p/perlscripts/mine.pl"
check "the host's plug-in folder and PluginDir stay" reg_has 'HKLM\SOFTWARE\Quendal\Vantro2' PluginDir
check "the log keeps the edited example" log_has "example kept, it was changed: vbscripts\\greetings.vbs"

step "the prerequisites, once more: engines present, the Script Control gone"
# The host tool registered the stand-in PerlScript and Python engines above.
reg delete 'HKCR\CLSID\{0E59F1D5-1FBE-11D0-8FF2-00A0D10038BC}\InprocServer32' /f /reg:32 >/dev/null
clear_log
check "exit code 0" [ "$(run "$setup" /S /NOEXAMPLES)" = 0 ]
check "the missing Script Control is named" log_has "missing: the Microsoft Script Control (msscript.ocx)"
check "the engines found are not named" log_lacks "missing: the P"
check "no StartWithInstalledEngines with every engine there" [ -z "$(reg_value "$own_key" StartWithInstalledEngines)" ]
