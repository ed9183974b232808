; "Uninstall Tessarin.exe": starts the real uninstaller (Tessarin\uninstall.exe beside it) and
; waits for it, so that whoever started it, Add or Remove Programs or a script running it with
; /S, gets the uninstaller's exit code once the work is done. The uninstaller is run from a
; copy in the temporary folder with _?= naming this folder (the standard NSIS hand-over, here
; awaited); the copy removes this program too, right after it has ended. A running program's
; own file cannot be deleted, so that last file goes a moment after the exit code is given.
;
; Built by installer/CMakeLists.txt with: VERSION, VERSION_NUMBERS, COMPANY, COPYRIGHT, OUTFILE.

Unicode true
ManifestSupportedOS all
RequestExecutionLevel admin
SilentInstall silent
SetCompressor /SOLID lzma

!include FileFunc.nsh
!include LogicLib.nsh

Name "Tessarin ${VERSION} uninstall"
OutFile "${OUTFILE}"
Icon "${NSISDIR}\Contrib\Graphics\Icons\modern-uninstall.ico"

VIProductVersion ${VERSION_NUMBERS}
VIFileVersion ${VERSION_NUMBERS}
VIAddVersionKey /LANG=1033 ProductName "Tessarin"
VIAddVersionKey /LANG=1033 CompanyName "${COMPANY}"
VIAddVersionKey /LANG=1033 LegalCopyright "${COPYRIGHT}"
VIAddVersionKey /LANG=1033 FileDescription "Tessarin ${VERSION} uninstall"
VIAddVersionKey /LANG=1033 FileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 ProductVersion "${VERSION}"

Section
    StrCpy $0 "$EXEDIR\Tessarin\uninstall.exe"
    ${IfNot} ${FileExists} $0
        MessageBox MB_OK|MB_ICONSTOP "The uninstaller $0 is missing, so Tessarin cannot be \
            removed from here. Run the setup program again, then uninstall." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    ; a folder of its own in the temporary folder, for the copy
    GetTempFileName $1
    Delete $1
    CreateDirectory $1
    ClearErrors
    CopyFiles /SILENT $0 "$1\un.exe"
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "Tessarin cannot be removed: the uninstaller cannot be \
            copied to $1." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    System::Call "kernel32::GetCurrentProcessId() i .r2"
    ${GetParameters} $3
    ClearErrors
    ExecWait '"$1\un.exe" $3 /STARTER=$2 _?=$EXEDIR' $4
    ${If} ${Errors}
        SetErrorLevel 2
    ${Else}
        SetErrorLevel $4
    ${EndIf}
SectionEnd
