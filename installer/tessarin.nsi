; Tessarin's setup: puts Tessarin.dll into the messenger plug-in folder that Vantro 3 records in
; the registry, registers it and creates the four script folders; optionally adds the examples
; and a Tessarin folder with the host tool, the scripting guide and the templates. The
; uninstaller reverses that and keeps the user's scripts. Always the 32-bit registry view: the
; plug-in and its host are 32-bit, so on 64-bit Windows their keys are under WOW6432Node.
;
; Built by installer/CMakeLists.txt with these defines:
;   VERSION (1.2.3), VERSION_NUMBERS (1.2.3.0), COMPANY, COPYRIGHT, DLL (the file to install),
;   STARTER (the uninstall starter), TOOL (tessarin-host.exe), GUIDE (the guide as HTML), LICENSE (the licence, CRLF),
;   STAGE_DIR (the examples and templates with CRLF line ends), EXAMPLES_NSH (the generated list
;   of example scripts and templates), IDENTITIES_NSH (the registry identities of the DLL),
;   OUTFILE.
;
; Options besides /S and /D=: /NOEXAMPLES leaves the example scripts out; /NOTOOLS leaves out
; the Tessarin folder's tool, guide and templates; /ALLENGINES does not let Tessarin start
; without a missing script engine.
;
; Exit codes (also in the README): 0 installed; 1 cancelled by the user; 2 stopped by an error;
; 3 silent install, the host is not installed and no folder was given with /D=; 4 Tessarin is
; in use (the messenger is running); 5 not run as an administrator; 6 Tessarin.dll could not be
; registered; 7 Tessarin.dll is read-only; 8 the plug-in folder is not a full folder path;
; 9 the plug-in folder names a file. The uninstaller uses 0, 1, 2, 4, 5 and 7 alike. Every run
; appends what it did to %TEMP%\Tessarin-setup.log.

Unicode true
ManifestSupportedOS all
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!addincludedir "${__FILEDIR__}"
!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh
!include nsDialogs.nsh
!include Sections.nsh
!include x64.nsh
!include "${IDENTITIES_NSH}"
!include "${EXAMPLES_NSH}"

!define PRODUCT "Tessarin"
!define HOST_KEY "SOFTWARE\Quendal\Vantro2"
!define OWN_KEY "SOFTWARE\Tessarin"
!define EXAMPLES_KEY "SOFTWARE\Tessarin\Examples"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarin"
!define UNINSTALLER "Uninstall Tessarin.exe"   ; the starter, which waits for the uninstaller
!define REAL_UNINSTALLER "uninstall.exe"       ; in the Tessarin folder
!define OWN_FOLDER "Tessarin"
!define GUIDE_FILE "Scripting guide.html"
!define SCRIPT_CONTROL_CLSID "{0E59F1D5-1FBE-11D0-8FF2-00A0D10038BC}"
!define EXIT_NO_HOST 3
!define EXIT_IN_USE 4
!define EXIT_NOT_ADMIN 5
!define EXIT_NOT_REGISTERED 6
!define EXIT_READ_ONLY 7
!define EXIT_NOT_FULL_PATH 8
!define EXIT_NAMES_FILE 9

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
Var CreatedFrom    ; the highest folder setup made for the install folder, or empty
Var OldDir         ; the folder of an earlier installation elsewhere, or empty
Var AllEngines     ; 1 with /ALLENGINES
Var DirectoryText
Var Starter        ; uninstaller: the process id of the starter that waits for it, or empty

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${VERSION}, the scripting plug-in for \
    Vantro 3: your VBScript, JScript, PerlScript and Python scripts can then add chat commands \
    and tags.$\r$\n$\r$\nPlease close the messenger before you go on."
!insertmacro MUI_PAGE_WELCOME
Page custom PrerequisitesPage PrerequisitesPageLeave
!define MUI_LICENSEPAGE_TEXT_TOP "${PRODUCT} is free software under the MIT licence:"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "The licence asks nothing of you to use ${PRODUCT}. Click \
    I Agree to go on."
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_PRE DirectoryPagePre
!define MUI_PAGE_CUSTOMFUNCTION_SHOW DirectoryPageShow
!define MUI_DIRECTORYPAGE_TEXT_TOP "$DirectoryText"
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Tessarin goes into this folder"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!define MUI_FINISHPAGE_TEXT "${PRODUCT} is installed in $INSTDIR.$\r$\n$\r$\n\
    Start the messenger: the commands of your scripts are then there (with the examples, type \
    /hello in a conversation). Your scripts go in the vbscripts, jscripts, perlscripts and python \
    folders there; restart the messenger after a change."
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\${OWN_FOLDER}\${GUIDE_FILE}"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the scripting guide"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Check the setup with the host tool (tessarin-host --doctor)"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!define MUI_FINISHPAGE_RUN_FUNCTION RunDoctor
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "${PRODUCT} will be removed from the folder below: \
    Tessarin.dll, its registration, the Tessarin folder and the examples you never changed. \
    The messenger's other plug-ins stay, and so do your scripts in the vbscripts, jscripts, \
    perlscripts and python folders."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

!include helpers.nsh
!insertmacro DefineHelpers ""
!insertmacro DefineHelpers "un."
!include prerequisites.nsh

; --- setup --------------------------------------------------------------------------------

; Push FOLDER: stops the run, before anything changes, when FOLDER is not a full folder path
; (C:\... or \\server\share\...) or names a file.
Function CheckFolderPath
    Exch $R9
    Push $R8
    StrCpy $R8 $R9 2 1
    ${If} $R8 != ":\"
        StrCpy $R8 $R9 2
        ${If} $R8 != "\\"
            ${IfNot} ${Silent}
                MessageBox MB_OK|MB_ICONSTOP "The plug-in folder $\"$R9$\" is not a full folder \
                    path such as C:\Program Files\Vantro\Plugins, so setup cannot tell where it \
                    is.$\r$\n$\r$\nNothing was changed. Give a full folder path, or install \
                    Vantro 3 again so that it records its plug-in folder anew."
            ${EndIf}
            Push "error: the plug-in folder $\"$R9$\" is not a full folder path; nothing was changed"
            Push ${EXIT_NOT_FULL_PATH}
            Call Fail
        ${EndIf}
    ${EndIf}
    ${If} ${FileExists} "$R9"
    ${AndIfNot} ${FileExists} "$R9\*.*"
        ${IfNot} ${Silent}
            MessageBox MB_OK|MB_ICONSTOP "The plug-in folder $\"$R9$\" is a file, not a \
                folder.$\r$\n$\r$\nNothing was changed. Give the folder that is meant, or \
                install Vantro 3 again so that it records its plug-in folder anew."
        ${EndIf}
        Push "error: the plug-in folder $\"$R9$\" names a file, not a folder; nothing was changed"
        Push ${EXIT_NAMES_FILE}
        Call Fail
    ${EndIf}
    Pop $R8
    Pop $R9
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
        Push $INSTDIR
        Call CheckFolderPath
    ${ElseIf} $GivenDir != ""
        Push "the host is not installed; installing into the folder given: $GivenDir"
        Call Log
        Push $INSTDIR
        Call CheckFolderPath
    ${ElseIf} ${Silent}
        Push "error: the host (Vantro 3) is not installed: HKLM\${HOST_KEY} has no PluginDir; \
            give a folder with /D=FOLDER to install anyway"
        Push ${EXIT_NO_HOST}
        Call Fail
    ${Else}
        Push "the host is not installed; asking for a folder"
        Call Log
        ReadRegStr $INSTDIR HKLM "${OWN_KEY}" "InstallDir"
        ${If} $INSTDIR == ""
            StrCpy $INSTDIR "$PROGRAMFILES\${PRODUCT}"
        ${EndIf}
    ${EndIf}
    Call ReadOptions
    Call CheckPrerequisites
    ${If} ${Silent}
        Call ChooseEngineStartSilently
    ${Else}
        Call ChooseEngineStartInteractively
    ${EndIf}
FunctionEnd

; The folder page comes last before installing, so its button is "Install". The host's own
; folder is shown but cannot be changed.
Function DirectoryPagePre
    ${If} $HostDir != ""
        StrCpy $DirectoryText "${PRODUCT} goes into the messenger's plug-in folder, below. \
            Vantro 3 loads its plug-ins only from the folder it recorded when it was installed, \
            so this folder cannot be changed here. Your scripts go in its vbscripts, jscripts, \
            perlscripts and python folders.$\r$\n$\r$\nClick Install to install ${PRODUCT}."
    ${Else}
        StrCpy $DirectoryText "Vantro 3 was not found on this computer, so setup cannot tell \
            where its plug-ins go. Choose the folder for ${PRODUCT}: it will look for your \
            scripts in the vbscripts, jscripts, perlscripts and python folders inside \
            it.$\r$\n$\r$\nClick Install to install ${PRODUCT}."
    ${EndIf}
FunctionEnd

Function DirectoryPageShow
    ${If} $HostDir != ""
        FindWindow $R0 "#32770" "" $HWNDPARENT
        GetDlgItem $R1 $R0 1019   ; the folder's text box
        SendMessage $R1 ${EM_SETREADONLY} 1 0
        GetDlgItem $R1 $R0 1001   ; Browse...
        EnableWindow $R1 0
    ${EndIf}
FunctionEnd

; A folder typed on the folder page is used only when it is a full path and no file.
Function .onVerifyInstDir
    StrCpy $R8 $INSTDIR 2 1
    StrCpy $R9 $INSTDIR 2
    ${If} $R8 != ":\"
    ${AndIf} $R9 != "\\"
        Abort
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR"
    ${AndIfNot} ${FileExists} "$INSTDIR\*.*"
        Abort
    ${EndIf}
FunctionEnd

; The Finish page offers the guide and the tool only when they were installed.
Function FinishPageShow
    ${IfNot} ${FileExists} "$INSTDIR\${OWN_FOLDER}\${GUIDE_FILE}"
        ShowWindow $mui.FinishPage.ShowReadme ${SW_HIDE}
    ${EndIf}
    ${IfNot} ${FileExists} "$INSTDIR\${OWN_FOLDER}\tessarin-host.exe"
        ShowWindow $mui.FinishPage.Run ${SW_HIDE}
    ${EndIf}
FunctionEnd

Function RunDoctor
    ${If} ${FileExists} "$INSTDIR\${OWN_FOLDER}\tessarin-host.exe"
        Exec '"$SYSDIR\cmd.exe" /k ""$INSTDIR\${OWN_FOLDER}\tessarin-host.exe" --doctor"'
    ${EndIf}
FunctionEnd

; The highest folder of $INSTDIR's path that does not exist yet (empty when $INSTDIR exists).
Function FindFoldersToMake
    StrCpy $CreatedFrom ""
    StrCpy $R0 $INSTDIR
    ${DoWhile} $R0 != ""
        ${If} ${FileExists} "$R0\*.*"
            ${Break}
        ${EndIf}
        StrCpy $CreatedFrom $R0
        ${GetParent} "$R0" $R0
    ${Loop}
FunctionEnd

; An earlier installation in another folder is moved out before this one goes in: its
; registration, DLL, uninstaller, tool, guide and templates go, its scripts and examples stay.
Function MoveOldOut
    Push "moving the installation in $OldDir out: this one goes into $INSTDIR"
    Call Log
    Push "$OldDir\Tessarin.dll"
    Call Unregister
    Push $OldDir
    Call RemoveInstalledFiles
    Push $OldDir
    Call ReadCreatedFrom
    Pop $R0
    Push $OldDir
    Push $R0
    Call RemoveMadeFolders
    ; the examples record is of the old folder's files
    DeleteRegKey HKLM "${EXAMPLES_KEY}"
    Push "the scripts in $OldDir are kept"
    Call Log
FunctionEnd

Section "${PRODUCT} plug-in" SecPlugin
    SectionIn RO
    Push $INSTDIR
    Call CheckNotInUse
    ReadRegStr $OldDir HKLM "${OWN_KEY}" "InstallDir"
    ${If} $OldDir == $INSTDIR
    ${OrIfNot} ${FileExists} "$OldDir\*.*"
        StrCpy $OldDir ""
    ${EndIf}
    ${If} $OldDir != ""
        Push $OldDir
        Call CheckNotInUse
    ${EndIf}

    ReadRegStr $R0 HKLM "${OWN_KEY}" "Version"
    ${If} $R0 != ""
        Push "upgrading from ${PRODUCT} $R0"
        Call Log
    ${EndIf}
    ReadRegStr $R0 HKLM "${OWN_KEY}" "InstallDir"
    ${If} $R0 == $INSTDIR
        ; the same folder again: what setup made for it the first time
        Push $INSTDIR
        Call ReadCreatedFrom
        Pop $CreatedFrom
    ${Else}
        Call FindFoldersToMake
    ${EndIf}
    ${If} $OldDir != ""
        Call MoveOldOut
    ${EndIf}

    SetOutPath "$INSTDIR"
    SetOverwrite on
    File "/oname=Tessarin.dll" "${DLL}"
    CreateDirectory "$INSTDIR\vbscripts"
    CreateDirectory "$INSTDIR\jscripts"
    CreateDirectory "$INSTDIR\perlscripts"
    CreateDirectory "$INSTDIR\python"
    SetOutPath "$INSTDIR\${OWN_FOLDER}"
    File "/oname=LICENSE.txt" "${LICENSE}"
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
    Call WriteEngineStart

    WriteUninstaller "$INSTDIR\${OWN_FOLDER}\${REAL_UNINSTALLER}"
    SetOutPath "$INSTDIR"
    File "/oname=${UNINSTALLER}" "${STARTER}"
    WriteRegStr HKLM "${OWN_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${OWN_KEY}" "Version" "${VERSION}"
    WriteRegStr HKLM "${OWN_KEY}" "CreatedFrom" "$CreatedFrom"
    DeleteRegValue HKLM "${OWN_KEY}" "CreatedDir"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} (scripting plug-in for Vantro 3)"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\${UNINSTALLER}$\",0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\${UNINSTALLER}$\""
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\${UNINSTALLER}$\" /S"
    ${GetTime} "" "L" $R0 $R1 $R2 $R3 $R4 $R5 $R6
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallDate" "$R2$R1$R0"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; One example script: copied only where the user has no file of that name and has not removed
; it after an earlier setup added it; remembered with its time stamp, so that the uninstaller
; removes it only while it is unchanged.
!macro Example folder name
    ClearErrors
    ReadRegStr $R2 HKLM "${EXAMPLES_KEY}" "${folder}\${name}"
    ${If} ${FileExists} "$INSTDIR\${folder}\${name}"
        Push "example kept as it is: ${folder}\${name}"
    ${ElseIfNot} ${Errors}
        Push "example not added again, it was removed: ${folder}\${name}"
    ${Else}
        SetOutPath "$INSTDIR\${folder}"
        File "${STAGE_DIR}\${folder}\${name}"
        GetFileTime "$INSTDIR\${folder}\${name}" $R0 $R1
        WriteRegStr HKLM "${EXAMPLES_KEY}" "${folder}\${name}" "$R0 $R1"
        Push "example added: ${folder}\${name}"
    ${EndIf}
    Call Log
!macroend

Section "Example scripts" SecExamples
    SetOverwrite off
    !insertmacro ExampleFiles
SectionEnd

Section "Host tool, scripting guide and templates" SecTools
    SetOverwrite on
    SetOutPath "$INSTDIR\${OWN_FOLDER}"
    File "/oname=tessarin-host.exe" "${TOOL}"
    File "/oname=${GUIDE_FILE}" "${GUIDE}"
    SetOutPath "$INSTDIR\${OWN_FOLDER}\templates"
    !insertmacro TemplateFiles File "${STAGE_DIR}\templates"
    Push "installed the host tool, the guide and the templates in $INSTDIR\${OWN_FOLDER}"
    Call Log
SectionEnd

; Adds the size of FILE in bytes to $R0.
!macro AddFileSize file
    ClearErrors
    FileOpen $R1 "${file}" r
    ${IfNot} ${Errors}
        FileSeek $R1 0 END $R2
        FileClose $R1
        IntOp $R0 $R0 + $R2
    ${EndIf}
!macroend

; What setup put in the plug-in folder besides the examples, in KB, for Add or Remove Programs.
Section "-size"
    StrCpy $R0 0
    !insertmacro InstalledFiles "!insertmacro AddFileSize" "$INSTDIR"
    IntOp $R0 $R0 + 1023
    IntOp $R0 $R0 / 1024
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $R0
SectionEnd

; /NOEXAMPLES and /NOTOOLS: leave those parts out (the same as clearing the component);
; /ALLENGINES: every language must start, as without the StartWithInstalledEngines value.
Function ReadOptions
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/NOEXAMPLES" $R1
    ${IfNot} ${Errors}
        !insertmacro UnselectSection ${SecExamples}
        Push "the example scripts are left out (/NOEXAMPLES)"
        Call Log
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/NOTOOLS" $R1
    ${IfNot} ${Errors}
        !insertmacro UnselectSection ${SecTools}
        Push "the host tool, the guide and the templates are left out (/NOTOOLS)"
        Call Log
    ${EndIf}
    StrCpy $AllEngines 0
    ClearErrors
    ${GetOptions} $R0 "/ALLENGINES" $R1
    ${IfNot} ${Errors}
        StrCpy $AllEngines 1
    ${EndIf}
FunctionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecPlugin} "Tessarin.dll and the four script folders in \
        the plug-in folder."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecExamples} "A VBScript and a JScript example with a \
        few commands. Files you already have are never replaced, and an example you removed is \
        not added again."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecTools} "A Tessarin folder beside Tessarin.dll with \
        tessarin-host.exe (tries your scripts without the messenger), the scripting guide and \
        templates for new scripts."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; --- uninstaller ------------------------------------------------------------------------------

; The uninstaller runs from a copy in the temporary folder, started by "Uninstall Tessarin.exe"
; (/STARTER=its process id, which waits for it), or by Windows' own hand-over when
; Tessarin\uninstall.exe is run directly; /CLEANUP= is its last step, run by itself.
Function un.onInit
    SetRegView 32
    SetShellVarContext all
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/CLEANUP=" $R1
    ${IfNot} ${Errors}
        ${GetOptions} $R0 "/TOP=" $R2
        Call un.CleanUp
        Quit
    ${EndIf}
    StrCpy $Starter ""
    ClearErrors
    ${GetOptions} $R0 "/STARTER=" $R1
    ${IfNot} ${Errors}
        StrCpy $Starter $R1
    ${EndIf}
    ; run directly from the Tessarin folder: the installation is the folder above
    ${GetFileName} "$INSTDIR" $R1
    ${If} $R1 == "${OWN_FOLDER}"
    ${AndIf} ${FileExists} "$INSTDIR\${REAL_UNINSTALLER}"
        ${GetParent} "$INSTDIR" $R1
        ${If} ${FileExists} "$R1\Tessarin.dll"
        ${OrIf} ${FileExists} "$R1\${UNINSTALLER}"
            StrCpy $INSTDIR $R1
        ${EndIf}
    ${EndIf}
    Push "${PRODUCT} ${VERSION} uninstall from $INSTDIR"
    Call un.Log
    Call un.CheckAdmin
FunctionEnd

; The last step, once the starter has ended (process id $R1): its file, then the folders setup
; made up to $R2 while they are empty. A program's file is free a moment after it has ended,
; so the deletion is tried for up to a minute.
Function un.CleanUp
    System::Call "kernel32::OpenProcess(i 0x100000, i 0, i R1) i .R3"
    ${If} $R3 != 0
        System::Call "kernel32::WaitForSingleObject(i R3, i 300000) i .R4"
        System::Call "kernel32::CloseHandle(i R3)"
    ${EndIf}
    StrCpy $R4 0
    ${DoWhile} ${FileExists} "$INSTDIR\${UNINSTALLER}"
        ClearErrors
        Delete "$INSTDIR\${UNINSTALLER}"
        ${IfNot} ${Errors}
            ${Break}
        ${EndIf}
        IntOp $R4 $R4 + 1
        ${If} $R4 > 120
            ${Break}
        ${EndIf}
        Sleep 500
    ${Loop}
    Push $INSTDIR
    Push $R2
    Call un.RemoveMadeFolders
    ; this copy goes with the next restart (a running program cannot delete itself)
    Delete /REBOOTOK "$EXEPATH"
    RMDir /REBOOTOK "$EXEDIR"
FunctionEnd

Section "Uninstall"
    Push $INSTDIR
    Call un.CheckNotInUse
    Push "$INSTDIR\Tessarin.dll"
    Call un.Unregister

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

    Push $INSTDIR
    Call un.RemoveInstalledFiles
    ; The record of this installation, unless it is of another folder's (then that one's
    ; uninstaller and Add or Remove Programs entry are still needed).
    ReadRegStr $R0 HKLM "${OWN_KEY}" "InstallDir"
    StrCpy $R1 ""
    ${If} $R0 == ""
    ${OrIf} $R0 == $INSTDIR
        Push $INSTDIR
        Call un.ReadCreatedFrom
        Pop $R1
        Push $INSTDIR
        Push $R1
        Call un.RemoveMadeFolders
        DeleteRegKey HKLM "${OWN_KEY}"
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${Else}
        Push $INSTDIR
        Push ""
        Call un.RemoveMadeFolders
        Push "Tessarin is installed in $R0 too: its record and entry stay"
        Call un.Log
    ${EndIf}
    ${If} $Starter != ""
        ; the starter is still waiting: it and its folder go once it has ended
        Exec '"$EXEPATH" /CLEANUP=$Starter /TOP="$R1" _?=$INSTDIR'
    ${EndIf}
    Push "uninstalled; scripts in $INSTDIR are kept"
    Call un.Log
SectionEnd
