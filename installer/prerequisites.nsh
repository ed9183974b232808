; What Tessarin needs besides itself: the Script Control and the four 32-bit script engines,
; each followed from its ProgID to its class id to the file of its server, in the 32-bit
; registry view that the messenger sees. Setup names each missing part with what the user can
; do about it, on a page after Welcome, and offers to start Tessarin with the languages that are
; installed (the StartWithInstalledEngines value).

Var Missing            ; the text of the prerequisites page, one paragraph per missing part
Var MissingEngines     ; how many of the four engines are missing
Var StartInstalled     ; 1: write StartWithInstalledEngines=1; 0: not; "" keep what is there
Var StartCheckbox
Var PythonMissing  ; 1 when the Python engine is missing (the page links to its downloads)

; Push the class key below HKCR (CLSID\{...}): the file of its in-process server when it is
; registered and the file exists, else "".
Function ServerFile
    Exch $R9
    Push $R8
    ReadRegStr $R8 HKCR "$R9\InprocServer32" ""
    ExpandEnvStrings $R8 $R8
    ${If} $R8 == ""
    ${OrIfNot} ${FileExists} $R8
        ; a bare file name is searched in the system folder, as Windows does
        ${If} $R8 != ""
        ${AndIf} ${FileExists} "$SYSDIR\$R8"
            StrCpy $R8 "$SYSDIR\$R8"
        ${Else}
            StrCpy $R8 ""
        ${EndIf}
    ${EndIf}
    StrCpy $R9 $R8
    Pop $R8
    Exch $R9
FunctionEnd

; Push the ProgID of a script engine: the file of its server, or "" when one link is missing.
Function EngineFile
    Exch $R9
    ReadRegStr $R9 HKCR "$R9\CLSID" ""
    ${If} $R9 != ""
        Push "CLSID\$R9"
        Call ServerFile
        Pop $R9
    ${EndIf}
    Exch $R9
FunctionEnd

; Checks one engine: logs it as found or missing, and for a missing one adds WHAT TO DO to the
; page's text and counts it.
!macro CheckEngine progId name whatToDo
    Push "${progId}"
    Call EngineFile
    Pop $R0
    ${If} $R0 == ""
        Push "missing: the ${name} script engine"
        Call Log
        StrCpy $Missing "$Missing${name} is not installed. ${whatToDo}$\r$\n$\r$\n"
        IntOp $MissingEngines $MissingEngines + 1
    ${Else}
        Push "found: the ${name} script engine ($R0)"
        Call Log
    ${EndIf}
!macroend

Function CheckPrerequisites
    StrCpy $Missing ""
    StrCpy $MissingEngines 0
    Push "CLSID\${SCRIPT_CONTROL_CLSID}"
    Call ServerFile
    Pop $R0
    ${If} $R0 == ""
        Push "missing: the Microsoft Script Control (msscript.ocx)"
        Call Log
        StrCpy $Missing "The Microsoft Script Control (msscript.ocx) is not installed. Tessarin \
            runs every script through it: without it no script runs. It is part of Windows; on \
            64-bit Windows it is the 32-bit one in the SysWOW64 folder.$\r$\n$\r$\n"
    ${Else}
        Push "found: the Microsoft Script Control ($R0)"
        Call Log
    ${EndIf}
    !insertmacro CheckEngine "VBScript" "VBScript" "On Windows 11 it is an optional feature: \
        Settings > System > Optional features > View features > VBSCRIPT (or, as an \
        administrator: DISM /Online /Add-Capability /CapabilityName:VBSCRIPT~~~~)."
    !insertmacro CheckEngine "JScript" "JScript" "It is part of Windows: ask whoever looks \
        after this computer, it was probably removed on purpose."
    !insertmacro CheckEngine "PerlScript" "PerlScript" "It came only with older 32-bit Perl \
        builds (the last around 2018); no current Perl for Windows includes it, so it may not \
        be obtainable."
    !insertmacro CheckEngine "Python" "Python" "Install a 32-bit Python and pywin32 (links \
        below), then run, as an administrator: python -m pywin32_postinstall -install"
    StrCpy $PythonMissing 0
    ${If} $R0 == ""
        StrCpy $PythonMissing 1
    ${EndIf}
    ${If} $MissingEngines > 0
        StrCpy $Missing "$MissingThe script engines must be 32-bit, like the messenger: a \
            64-bit Perl or Python does not count."
    ${EndIf}
FunctionEnd

; The value's choice for a silent run: an existing value stays; without one, 1 when an engine
; is missing, unless /ALLENGINES asks that every language start as before.
Function ChooseEngineStartSilently
    StrCpy $StartInstalled ""
    ClearErrors
    ReadRegDWORD $R0 HKLM "${OWN_KEY}" "StartWithInstalledEngines"
    ${IfNot} ${Errors}
        Push "chosen: StartWithInstalledEngines=$R0 is kept as it is"
    ${ElseIf} $MissingEngines == 0
        Push "chosen: every language starts (all four engines are installed)"
    ${ElseIf} $AllEngines == 1
        StrCpy $StartInstalled 0
        Push "chosen: every language must start (/ALLENGINES); without the missing engines Tessarin loads no script"
    ${Else}
        StrCpy $StartInstalled 1
        Push "chosen: start with the script languages that are installed (StartWithInstalledEngines=1)"
    ${EndIf}
    Call Log
FunctionEnd

; Writes the choice, after Tessarin.dll is in place.
Function WriteEngineStart
    ${If} $StartInstalled == 1
        WriteRegDWORD HKLM "${OWN_KEY}" "StartWithInstalledEngines" 1
        Push "wrote StartWithInstalledEngines=1"
        Call Log
    ${ElseIf} $StartInstalled == 0
        ClearErrors
        ReadRegDWORD $R0 HKLM "${OWN_KEY}" "StartWithInstalledEngines"
        ${IfNot} ${Errors}
            DeleteRegValue HKLM "${OWN_KEY}" "StartWithInstalledEngines"
            Push "removed StartWithInstalledEngines"
            Call Log
        ${EndIf}
    ${EndIf}
FunctionEnd

; The prerequisites page: shown only when something is missing. The text scrolls when all
; is missing; where a download exists, a link to it follows.

Function OpenPythonDownloads
    ExecShell "open" "https://www.python.org/downloads/windows/"
FunctionEnd

Function OpenPywin32Downloads
    ExecShell "open" "https://github.com/mhammond/pywin32/releases"
FunctionEnd

Function PrerequisitesPage
    ${If} $Missing == ""
        Abort
    ${EndIf}
    !insertmacro MUI_HEADER_TEXT "Before ${PRODUCT} can run your scripts" \
        "Some parts that ${PRODUCT} uses are not on this computer."
    nsDialogs::Create 1018
    Pop $R0
    ${If} $MissingEngines > 0
        StrCpy $R1 84u
    ${Else}
        StrCpy $R1 140u
    ${EndIf}
    nsDialogs::CreateControl EDIT ${DEFAULT_STYLES}|${WS_TABSTOP}|${WS_VSCROLL}|${ES_MULTILINE}|${ES_READONLY} \
        ${__NSD_Text_EXSTYLE} 0 0 100% $R1 "$Missing"
    Pop $R0
    StrCpy $StartCheckbox ""
    ${If} $MissingEngines > 0
        ${If} $PythonMissing == 1
            ${NSD_CreateLink} 0 88u 45% 10u "32-bit Python for Windows"
            Pop $R0
            ${NSD_OnClick} $R0 OpenPythonDownloads
            ${NSD_CreateLink} 50% 88u 45% 10u "pywin32"
            Pop $R0
            ${NSD_OnClick} $R0 OpenPywin32Downloads
        ${EndIf}
        ${NSD_CreateCheckbox} 0 102u 100% 12u "Start Tessarin with the script languages that are installed"
        Pop $StartCheckbox
        ${If} $StartInstalled != 0
            ${NSD_Check} $StartCheckbox
        ${EndIf}
        ${NSD_CreateLabel} 12u 116u 95% 24u "Otherwise Tessarin starts only when all four \
            languages are installed, and loads no script at all while one is missing. You can \
            install Tessarin now and add what is missing later."
        Pop $R0
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function PrerequisitesPageLeave
    ${If} $StartCheckbox != ""
        ${NSD_GetState} $StartCheckbox $R0
        ${If} $R0 == ${BST_CHECKED}
            StrCpy $StartInstalled 1
        ${Else}
            StrCpy $StartInstalled 0
        ${EndIf}
        Push "chosen on the page: StartWithInstalledEngines=$StartInstalled"
        Call Log
    ${EndIf}
FunctionEnd

; The choice's starting point for an interactive run. With every engine installed there is
; nothing to choose and an existing value stays; else the existing value when there is one,
; else checked, unless /ALLENGINES.
Function ChooseEngineStartInteractively
    StrCpy $StartInstalled ""
    ${If} $MissingEngines > 0
        ClearErrors
        ReadRegDWORD $R0 HKLM "${OWN_KEY}" "StartWithInstalledEngines"
        ${IfNot} ${Errors}
            ${If} $R0 == 1
                StrCpy $StartInstalled 1
            ${Else}
                StrCpy $StartInstalled 0
            ${EndIf}
        ${ElseIf} $AllEngines == 1
            StrCpy $StartInstalled 0
        ${Else}
            StrCpy $StartInstalled 1
        ${EndIf}
    ${EndIf}
FunctionEnd
