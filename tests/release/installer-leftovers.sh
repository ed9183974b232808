# What setup and the uninstaller leave behind in the cases beside the main path (sourced by
# installer-test.sh), each in a fresh prefix: the registry afterwards holds nothing of
# Tessarin's that was not there before.

step "the DLL deleted by hand, then uninstall"
fresh_prefix deleted
set_plugin_dir "$plugins_win"
check "nothing of Tessarin's before" nothing_registered
check "installed" [ "$(run "$setup" /S)" = 0 ]
p=$(plugins_dir)
rm -f "$p/Tessarin.dll"
check "the uninstaller gives 0" [ "$(uninstall_done "$p")" = 0 ]
check "the log says the keys were removed one by one" log_has "could not unregister itself"
check "nothing of Tessarin's after" nothing_registered

step "an install into a new plug-in folder moves the old one out"
fresh_prefix moved
old_win='C:\Vantro\Old plug-ins'
new_win='C:\Vantro\New plug-ins'
old=$drive_c/Vantro/'Old plug-ins'
new=$drive_c/Vantro/'New plug-ins'
set_plugin_dir "$old_win"
check "installed into the old folder" [ "$(run "$setup" /S)" = 0 ]
printf 'Sub ParseTag(sTag)\r\nEnd Sub\r\n' >"$old/vbscripts/mine.vbs"
cp "$old/Uninstall Tessarin.exe" "$work/old-starter.exe"
cp "$old/Tessarin/uninstall.exe" "$work/old-uninstaller.exe"
set_plugin_dir "$new_win"
clear_log
check "installed into the new folder" [ "$(run "$setup" /S)" = 0 ]
check "the log names the move" log_has "moving the installation in $old_win out"
check "the old DLL, uninstaller and Tessarin folder are gone" \
    test ! -e "$old/Tessarin.dll" -a ! -e "$old/Uninstall Tessarin.exe" -a ! -e "$old/Tessarin"
check "the old folder's scripts and examples stay" \
    test -f "$old/vbscripts/mine.vbs" -a -f "$old/vbscripts/greetings.vbs"
check "the class is registered to the new DLL" registered_to "$new_win\\Tessarin.dll"
check "the entry names the new folder" [ "$(reg_value "$entry" InstallLocation)" = "$new_win" ]
# An old uninstaller put back by hand must not touch the new installation.
cp "$work/old-starter.exe" "$old/Uninstall Tessarin.exe"
mkdir -p "$old/Tessarin"
cp "$work/old-uninstaller.exe" "$old/Tessarin/uninstall.exe"
clear_log
check "the old uninstaller gives 0" [ "$(uninstall_done "$old")" = 0 ]
check "it leaves the other installation's registration" registered_to "$new_win\\Tessarin.dll"
check "and says so" log_has "another installation: left as it is"
check "the entry stays" [ "$(reg_value "$entry" InstallLocation)" = "$new_win" ]
check "the new DLL is there" test -f "$new/Tessarin.dll"
check "the new uninstaller gives 0" [ "$(uninstall_done "$new")" = 0 ]
check "nothing of Tessarin's after both" nothing_registered
rm -f "$work/old-uninstaller.exe" "$work/old-starter.exe"

step "plug-in folders setup refuses before changing anything, and a read-only DLL"
fresh_prefix refused
mkdir -p "$drive_c/Vantro"
printf 'not a folder\r\n' >"$drive_c/Vantro/Plugins.txt"
# A read-only Tessarin.dll, with no messenger running.
set_plugin_dir 'C:\Vantro\Read-only'
check "installed" [ "$(run "$setup" /S /NOEXAMPLES)" = 0 ]
cp "$drive_c/Vantro/Read-only/Tessarin.dll" "$work/read-only.dll"
timeout "$bound" wine cmd /c attrib +r 'C:\Vantro\Read-only\Tessarin.dll' >/dev/null 2>&1
flush
clear_log
check "exit code 7 for a read-only DLL" [ "$(run "$setup" /S /NOEXAMPLES)" = 7 ]
check "the log names the read-only file" log_has "Tessarin.dll is read-only"
clear_log
check "the uninstaller gives 7 too" [ "$(uninstall_done "$drive_c/Vantro/Read-only")" = 7 ]
check "naming it" log_has "Tessarin.dll is read-only"
check "the DLL is untouched" cmp -s "$drive_c/Vantro/Read-only/Tessarin.dll" "$work/read-only.dll"
timeout "$bound" wine cmd /c attrib -r 'C:\Vantro\Read-only\Tessarin.dll' >/dev/null 2>&1
check "uninstalled once writable" [ "$(uninstall_done "$drive_c/Vantro/Read-only")" = 0 ]
rm -f "$work/read-only.dll"
check "nothing of Tessarin's after it" nothing_registered
before=$(find "$drive_c" -newer "$drive_c/Vantro/Plugins.txt" 2>/dev/null | grep -v '/windows/' | sort)
for case in 'relative|Vantro\Plugins|8|is not a full folder path' \
            'file|C:\Vantro\Plugins.txt|9|names a file, not a folder'; do
    IFS='|' read -r what folder code words <<<"$case"
    set_plugin_dir "$folder"
    clear_log
    # (run from C:\, where a relative folder would be made)
    check "exit code $code for a $what PluginDir" [ "$(cd "$drive_c" && run "$setup" /S)" = "$code" ]
    check "the log says it $words" log_has "$words"
    check "nothing registered" nothing_registered
done
after=$(find "$drive_c" -newer "$drive_c/Vantro/Plugins.txt" 2>/dev/null | grep -v '/windows/' | sort)
check "no file or folder made or changed" [ "$before" = "$after" ] || diff <(echo "$before") <(echo "$after") >&2

step "the folders setup made for a missing PluginDir go with the uninstall when empty"
fresh_prefix made
set_plugin_dir 'C:\Made\By\Setup\Plugins'
check "installed" [ "$(run "$setup" /S)" = 0 ]
check "the uninstaller gives 0" [ "$(uninstall_done "$drive_c/Made/By/Setup/Plugins")" = 0 ]
check "every folder setup made is gone" test ! -e "$drive_c/Made"
check "installed again" [ "$(run "$setup" /S)" = 0 ]
printf 'mine\r\n' >"$drive_c/Made/By/notes.txt"
check "the uninstaller gives 0" [ "$(uninstall_done "$drive_c/Made/By/Setup/Plugins")" = 0 ]
check "the folders emptied are gone" test ! -e "$drive_c/Made/By/Setup"
check "the folder with the user's file stays" test -f "$drive_c/Made/By/notes.txt"
check "nothing of Tessarin's after it" nothing_registered

step "/ALLENGINES: engines missing, every language must start"
set_plugin_dir "$plugins_win"
clear_log
check "installed with /ALLENGINES" [ "$(run "$setup" /S /ALLENGINES)" = 0 ]
check "the log names the choice" log_has "every language must start (/ALLENGINES)"
check "no StartWithInstalledEngines" [ -z "$(reg_value "$own_key" StartWithInstalledEngines)" ]
answer=$(as_messenger -e '/hello Ada')
check "so the installed plug-in does not start without PerlScript and Python" \
    grep -qF "Initialize -> False" <<<"$answer" || echo "$answer" >&2
