# The interactive setup and uninstaller (sourced by installer-test.sh), walked page by page with
# the default button as a user would: the pages' order and their texts, the button that starts
# installing, the read-only folder of the host, and the choice the prerequisites page offers.
fresh_prefix pages
set_plugin_dir "$plugins_win"
pages=$work/pages.txt
timeout "$bound" wine "$pages_tool" --uncheck "Open the scripting guide" "$setup" 2>&1 | tr -d '\r' >"$pages"
flush
# page_has N TEXT: the Nth block (page or box) of the walk shows a line with TEXT
page_has() {
    awk -v n="$1" '/^(page|box)$/ {i++} i == n' "$pages" | grep -qF -- "$2"
}
step "the setup's pages, in order"
check "setup ends with exit code 0" grep -qx "exit 0" "$pages"
check "1 Welcome" page_has 1 "text: This installs Tessarin"
check "2 the prerequisites" page_has 2 "text: Before Tessarin can run your scripts"
check "   naming PerlScript" page_has 2 "PerlScript is not installed"
check "   and Python with what to do" page_has 2 "python -m pywin32_postinstall -install"
check "   with a link to Python's downloads" page_has 2 "button: 32-bit Python for Windows"
check "   offering the choice, checked" page_has 2 "checked: Start Tessarin with the script languages that are installed"
check "3 the licence" page_has 3 "licence: MIT License"
check "   with I Agree" page_has 3 "button: I &Agree"
check "4 the components" page_has 4 "text: Choose Components"
check "5 the folder" page_has 5 "read-only field: $plugins_win"
check "   which cannot be changed" page_has 5 "disabled button: B&rowse..."
check "   with the Install button" page_has 5 "button: &Install"
check "   saying why" page_has 5 "so this folder cannot be changed here"
check "6 installing" page_has 6 "text: Installing"
check "7 Finish, offering the guide" page_has 7 "checked: Open the scripting guide"
check "   and the tool's check, unchecked" page_has 7 "unchecked: Check the setup with the host tool"
check "no message box on the way" [ -z "$(grep -x box "$pages")" ]
check "the choice is written" [ "$(reg_value "$own_key" StartWithInstalledEngines)" = 0x1 ]
check "installed" test -f "$(plugins_dir)/Tessarin.dll"
[ "$failures" = 0 ] || { echo "--- the pages seen:" >&2; cat "$pages" >&2; }

step "the uninstaller's pages"
timeout "$bound" wine "$pages_tool" "$plugins_win\\Uninstall Tessarin.exe" 2>&1 | tr -d '\r' >"$pages"
flush
check "it ends with exit code 0" grep -qx "exit 0" "$pages"
check "1 the confirmation, with the folder" page_has 1 "read-only field: $plugins_win"
check "   saying what stays" page_has 1 "The messenger's other plug-ins stay, and so do your scripts"
check "   with the Uninstall button" page_has 1 "button: &Uninstall"
check "2 uninstalling" page_has 2 "text: Uninstalling"
check "nothing of Tessarin's left" nothing_registered
check "the DLL is gone" test ! -e "$(plugins_dir)/Tessarin.dll"
[ "$failures" = 0 ] || { echo "--- the pages seen:" >&2; cat "$pages" >&2; }
rm -f "$pages"
