; Tessarin's setup: puts Tessarin.dll into the messenger plug-in folder that Vantro 3 records in
; the registry, registers it and creates the four script folders; the uninstaller reverses that
; and keeps the user's scripts. Always the 32-bit registry view: the plug-in and its host are
; 32-bit, so on 64-bit Windows their keys are under WOW6432Node.
;
; Built by installer/CMakeLists.txt with these defines:
;   VERSION (1.2.3), VERSION_NUMBERS (1.2.3.0), COMPANY, COPYRIGHT, DLL (the file to install),
;   EXAMPLES_NSH (the generated list of example scripts), OUTFILE.
;
; Options besides /S and /D=: /NOEXAMPLES leaves the example scripts out.
;
; Exit codes (also in the README): 0 installed; 1 cancelled by the user; 2 stopped by an error;
; 3 silent install, the host is not installed and no folder was given with /D=; 4 Tessarin is
; in use (the messenger is running); 5 not run as an administrator; 6 Tessarin.dll could not be
; registered. Every run appends what it did to %TEMP%\Tessarin-setup.log.

Unicode true
ManifestSupportedOS all
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh
!include Sections.nsh

!define PRODUCT "Tessarin"
!define HOST_KEY "SOFTWARE\Quendal\Vantro2"
!define OWN_KEY "SOFTWARE\Tessarin"
!define EXAMPLES_KEY "SOFTWARE\Tessarin\Examples"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarin"
!define UNINSTALLER "Uninstall Tessarin.exe"
!define SCRIPT_CONTROL_CLSID "{0E59F1D5-1FBE-11D0-8FF2-00A0D10038BC}"
!define EXIT_NO_HOST 3
!define EXIT_IN_USE 4
!define EXIT_NOT_ADMIN 5
!define EXIT_NOT_REGISTERED 6

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; No default folder: the host's plug-in folder, the one given with /D=, or the user's choice.
InstallDir ""
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion ${VERSION_NUMBERS}
VIFileVersion ${VERSION_NUMBERS}
VIAddVersionKey /LANG=1033 ProductName "${PRODUCT}"
VIAddVersionKey /LANG=1033 CompanyName "${COMPANY}"
VIAddVersionKey /LANG=1033 LegalCopyright "${COPYRIGHT}"
VIAddVersionKey /LANG=1033 FileDescription "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 FileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 ProductVersion "${VERSION}"

Var HostDir        ; the host's PluginDir, or empty
Var GivenDir       ; the folder of /D=, or empty
Var CreatedDir     ; 1 when setup made the install folder itself

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${VERSION}, the scripting plug-in for Vantro 3: \
    your VBScript, JScript, PerlScript and Python scripts can then add chat commands and tags.$\r$\n$\r$\n\
    Please close the messenger before you go on."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_PRE DirectoryPagePre
!define MUI_DIRECTORYPAGE_TEXT_TOP "Vantro 3 was not found on this computer, so setup cannot tell \
    where its plug-ins go. Choose the folder for ${PRODUCT}. ${PRODUCT} will look for your scripts \
    in the vbscripts, jscripts, perlscripts and python folders inside it."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} is installed in $INSTDIR.$\r$\n$\r$\n\
    Start the messenger: the commands of your scripts are then there (with the examples, type \
    /hello in a conversation). Your scripts go in the vbscripts, jscripts, perlscripts and python \
    folders there; restart the messenger after a change."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; --- helpers shared by setup and the uninstaller ---------------------------------------------

!macro DefineHelpers prefix
    ; Appends a line to %TEMP%\Tessarin-setup.log and to the details list.
    Function ${prefix}Log
        Exch $R9
        Push $R8
        DetailPrint $R9
        ClearErrors
        FileOpen $R8 "$TEMP\Tessarin-setup.log" a
        ${IfNot} ${Errors}
            FileSeek $R8 0 END
            FileWrite $R8 "$R9$\r$\n"
            FileClose $R8
        ${EndIf}
        Pop $R8
        Pop $R9
    FunctionEnd

    ; Ends the run with an exit code, after a last line in the log.
    Function ${prefix}Fail
        Exch $R9       ; the exit code
        Exch
        Exch $R8       ; the log line
        Push $R8
        Call ${prefix}Log
        SetErrorLevel $R9
        Quit
    FunctionEnd

    ; Setup and the uninstaller change HKEY_LOCAL_MACHINE and register a COM server: both need
    ; an administrator (Windows Vista and later ask through the elevation prompt).
    Function ${prefix}CheckAdmin
        UserInfo::GetAccountType
        Pop $R9
        ${If} $R9 != "Admin"
            ${IfNot} ${Silent}
                MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} can only be installed or removed by an \
                    administrator of this computer.$\r$\n$\r$\nLog on as an administrator, or \
                    right-click the program and choose $\"Run as administrator$\"."
            ${EndIf}
            Push "error: not run as an administrator"
            Push ${EXIT_NOT_ADMIN}
            Call ${prefix}Fail
        ${EndIf}
    FunctionEnd

    ; A running messenger holds Tessarin.dll loaded; Windows then refuses to replace or delete
    ; it. Asks the user to close the messenger until the file is free, before anything changes.
    Function ${prefix}CheckNotInUse
        Push $R9
        ${DoWhile} ${FileExists} "$INSTDIR\Tessarin.dll"
            ClearErrors
            FileOpen $R9 "$INSTDIR\Tessarin.dll" a
            ${IfNot} ${Errors}
                FileClose $R9
                ${Break}
            ${EndIf}
            ${If} ${Silent}
                Push "error: $INSTDIR\Tessarin.dll is in use; close the messenger and run again"
                Push ${EXIT_IN_USE}
                Call ${prefix}Fail
            ${EndIf}
            ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is in use by \
                the messenger.$\r$\n$\r$\nClose the messenger (also from the notification area \
                next to the clock), then click Retry.$\r$\nCancel stops here and changes \
                nothing." IDCANCEL`
                Push "cancelled: $INSTDIR\Tessarin.dll is in use"
                Push ${EXIT_IN_USE}
                Call ${prefix}Fail
            ${EndIf}
        ${Loop}
        Pop $R9
    FunctionEnd
!macroend
!insertmacro DefineHelpers ""
!insertmacro DefineHelpers "un."

; --- setup --------------------------------------------------------------------------------

; Says what is missing for the scripts to run, in words a user can act on. Interactively the
; user may go on or stop; a silent install logs it and goes on.
Function CheckPrerequisites
    StrCpy $R0 ""
    StrCpy $R1 ""
    ReadRegStr $R2 HKCR "CLSID\${SCRIPT_CONTROL_CLSID}\InprocServer32" ""
    ${If} $R2 == ""
        Push "missing: the Microsoft Script Control (msscript.ocx)"
        Call Log
        StrCpy $R0 "$R0- The Microsoft Script Control (msscript.ocx) is not installed. ${PRODUCT} \
            runs every script through it: without it no script runs at all. Install the Script \
            Control from Microsoft, then start the messenger again.$\r$\n$\r$\n"
    ${EndIf}
    ReadRegStr $R2 HKCR "Perlscript\CLSID" ""
    ${If} $R2 == ""
        Push "missing: the PerlScript script engine"
        Call Log
        StrCpy $R1 "$R1- the PerlScript engine (install a Perl for Windows that includes PerlScript)$\r$\n"
    ${EndIf}
    ReadRegStr $R2 HKCR "Python\CLSID" ""
    ${If} $R2 == ""
        Push "missing: the Python script engine"
        Call Log
        StrCpy $R1 "$R1- the Python script engine (install Python for Windows with its Windows \
            scripting (ActiveScript) support)$\r$\n"
    ${EndIf}
    ${If} $R1 != ""
        Push "without the PerlScript or the Python engine Tessarin shows an error box at start-up and loads no script"
        Call Log
        StrCpy $R0 "$R0- Script engines that are not installed:$\r$\n$R1${PRODUCT} starts all \
            four languages every time the messenger starts. Without these engines it shows an \
            error box at start-up and loads no script at all, not even your VBScript and \
            JScript ones. Install them, then start the messenger again.$\r$\n$\r$\n"
    ${EndIf}
    ${If} $R0 != ""
    ${AndIfNot} ${Silent}
        ${If} ${Cmd} `MessageBox MB_YESNO|MB_ICONEXCLAMATION "Before ${PRODUCT} can run your \
            scripts:$\r$\n$\r$\n$R0You can install ${PRODUCT} now and add what is missing \
            later.$\r$\nInstall ${PRODUCT} now?" IDNO`
            Push "cancelled at the prerequisites"
            Push 1
            Call Fail
        ${EndIf}
    ${EndIf}
FunctionEnd

Function .onInit
    SetRegView 32
    SetShellVarContext all
    StrCpy $GivenDir $INSTDIR
    Push "${PRODUCT} ${VERSION} setup"
    Call Log
    Call CheckAdmin

    ReadRegStr $HostDir HKLM "${HOST_KEY}" "PluginDir"
    ${If} $HostDir != ""
        ${If} $GivenDir != ""
        ${AndIf} $GivenDir != $HostDir
            Push "the host's plug-in folder is $HostDir: /D=$GivenDir is not used"
            Call Log
        ${EndIf}
        StrCpy $INSTDIR $HostDir
        Push "the host's plug-in folder: $HostDir"
        Call Log
    ${ElseIf} $GivenDir != ""
        Push "the host is not installed; installing into the folder given: $GivenDir"
        Call Log
    ${ElseIf} ${Silent}
        Push "error: the host (Vantro 3) is not installed: HKLM\${HOST_KEY} has no PluginDir; \
            give a folder with /D=FOLDER to install anyway"
        Push ${EXIT_NO_HOST}
        Call Fail
    ${Else}
        Push "the host is not installed; asking for a folder"
        Call Log
        ${If} ${Cmd} `MessageBox MB_OKCANCEL|MB_ICONINFORMATION "Vantro 3 does not seem to be \
            installed on this computer: setup cannot find its plug-in folder.$\r$\n$\r$\nYou \
            can still install ${PRODUCT} into a folder you choose; it then looks for your \
            scripts in that folder. Click OK to choose a folder, or Cancel to stop." IDCANCEL`
            Push "cancelled: the host is not installed"
            Push 1
            Call Fail
        ${EndIf}
        ReadRegStr $INSTDIR HKLM "${OWN_KEY}" "InstallDir"
        ${If} $INSTDIR == ""
            StrCpy $INSTDIR "$PROGRAMFILES\${PRODUCT}"
        ${EndIf}
    ${EndIf}
    Call CheckPrerequisites
    Call ReadOptions
FunctionEnd

; The folder is the host's own: nothing to choose then.
Function DirectoryPagePre
    ${If} $HostDir != ""
        Abort
    ${EndIf}
FunctionEnd

Section "${PRODUCT} plug-in" SecPlugin
    SectionIn RO
    Call CheckNotInUse
    StrCpy $CreatedDir 0
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
        StrCpy $CreatedDir 1
    ${EndIf}
    ReadRegStr $R0 HKLM "${OWN_KEY}" "CreatedDir"
    ${If} $R0 == 1
        StrCpy $CreatedDir 1
    ${EndIf}
    ReadRegStr $R0 HKLM "${OWN_KEY}" "Version"
    ${If} $R0 != ""
        Push "upgrading from ${PRODUCT} $R0"
        Call Log
    ${EndIf}

    SetOutPath "$INSTDIR"
    SetOverwrite on
    File "/oname=Tessarin.dll" "${DLL}"
    CreateDirectory "$INSTDIR\vbscripts"
    CreateDirectory "$INSTDIR\jscripts"
    CreateDirectory "$INSTDIR\perlscripts"
    CreateDirectory "$INSTDIR\python"
    ClearErrors
    RegDLL "$INSTDIR\Tessarin.dll"
    ${If} ${Errors}
        ${IfNot} ${Silent}
            MessageBox MB_OK|MB_ICONSTOP "Tessarin.dll was copied but could not be registered, so \
                the messenger cannot load it. Run setup again as an administrator."
        ${EndIf}
        Push "error: $INSTDIR\Tessarin.dll could not be registered"
        Push ${EXIT_NOT_REGISTERED}
        Call Fail
    ${EndIf}
    Push "installed and registered $INSTDIR\Tessarin.dll"
    Call Log

    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    WriteRegStr HKLM "${OWN_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${OWN_KEY}" "Version" "${VERSION}"
    WriteRegStr HKLM "${OWN_KEY}" "CreatedDir" "$CreatedDir"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION} (scripting plug-in for Vantro 3)"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\${UNINSTALLER}$\""
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\${UNINSTALLER}$\" /S"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; One example script: copied only where the user has no file of that name, and remembered
; with its time stamp so that the uninstaller removes it only while it is unchanged.
!macro Example folder name
    ${IfNot} ${FileExists} "$INSTDIR\${folder}\${name}"
        SetOutPath "$INSTDIR\${folder}"
        File "${EXAMPLES_DIR}\${folder}\${name}"
        GetFileTime "$INSTDIR\${folder}\${name}" $R0 $R1
        WriteRegStr HKLM "${EXAMPLES_KEY}" "${folder}\${name}" "$R0 $R1"
        Push "example added: ${folder}\${name}"
    ${Else}
        Push "example kept as it is: ${folder}\${name}"
    ${EndIf}
    Call Log
!macroend

Section "Example scripts" SecExamples
    SetOverwrite off
    !include "${EXAMPLES_NSH}"
SectionEnd

; /NOEXAMPLES: leave the example scripts out (the same as clearing the component).
Function ReadOptions
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/NOEXAMPLES" $R1
    ${IfNot} ${Errors}
        !insertmacro UnselectSection ${SecExamples}
        Push "the example scripts are left out (/NOEXAMPLES)"
        Call Log
    ${EndIf}
FunctionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecPlugin} "Tessarin.dll and the four script folders in the plug-in folder."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecExamples} "A VBScript and a JScript example with a few commands. Files you already have are never replaced."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; --- uninstaller ------------------------------------------------------------------------------

Function un.onInit
    SetRegView 32
    SetShellVarContext all
    Push "${PRODUCT} ${VERSION} uninstall from $INSTDIR"
    Call un.Log
    Call un.CheckAdmin
FunctionEnd

Section "Uninstall"
    Call un.CheckNotInUse
    ClearErrors
    UnRegDLL "$INSTDIR\Tessarin.dll"
    ${If} ${Errors}
        Push "warning: $INSTDIR\Tessarin.dll could not be unregistered"
    ${Else}
        Push "unregistered $INSTDIR\Tessarin.dll"
    ${EndIf}
    Call un.Log
    Delete "$INSTDIR\Tessarin.dll"

    ; The examples setup added and the user has not changed since.
    StrCpy $R2 0
    ${Do}
        EnumRegValue $R3 HKLM "${EXAMPLES_KEY}" $R2
        ${If} $R3 == ""
            ${Break}
        ${EndIf}
        IntOp $R2 $R2 + 1
        ReadRegStr $R4 HKLM "${EXAMPLES_KEY}" $R3
        ClearErrors
        GetFileTime "$INSTDIR\$R3" $R0 $R1
        ${If} ${Errors}
            ${Continue}
        ${EndIf}
        ${If} "$R0 $R1" == $R4
            Delete "$INSTDIR\$R3"
            Push "example removed: $R3"
        ${Else}
            Push "example kept, it was changed: $R3"
        ${EndIf}
        Call un.Log
    ${Loop}

    ; Script folders go only when empty: the user's scripts stay.
    RMDir "$INSTDIR\vbscripts"
    RMDir "$INSTDIR\jscripts"
    RMDir "$INSTDIR\perlscripts"
    RMDir "$INSTDIR\python"
    Delete "$INSTDIR\${UNINSTALLER}"
    ReadRegStr $R0 HKLM "${OWN_KEY}" "CreatedDir"
    ${If} $R0 == 1
        RMDir "$INSTDIR"
    ${EndIf}
    DeleteRegKey HKLM "${OWN_KEY}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    Push "uninstalled; scripts in $INSTDIR are kept"
    Call un.Log
SectionEnd
