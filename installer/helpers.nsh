; Functions shared by setup and the uninstaller (each gets its own copy, the uninstaller's with
; the "un." prefix): the log, the end of a run with an exit code, the checks made before
; anything changes, and the removal of a registration and of the folders setup made.
; Needs identities.nsh (the registry identities of Tessarin.dll) and the defines of tessarin.nsi.

; The files setup puts into FOLDER besides the examples and the templates, each as COMMAND "FILE"
; (Delete, say, or "!insertmacro NAME" for a macro that takes the file).
!macro InstalledFiles command folder
    ${command} "${folder}\Tessarin.dll"
    ${command} "${folder}\${UNINSTALLER}"
    ${command} "${folder}\${OWN_FOLDER}\${REAL_UNINSTALLER}"
    ${command} "${folder}\${OWN_FOLDER}\LICENSE.txt"
    ${command} "${folder}\${OWN_FOLDER}\tessarin-host.exe"
    ${command} "${folder}\${OWN_FOLDER}\${GUIDE_FILE}"
!macroend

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

    ; Push FOLDER: stops the run unless Tessarin.dll in FOLDER can be replaced or deleted. A
    ; file marked read-only is named as such; otherwise a running messenger holds it loaded and
    ; Windows refuses to change it: the user is asked to close the messenger until it is free.
    Function ${prefix}CheckNotInUse
        Exch $R7
        Push $R9
        ${If} ${FileExists} "$R7\Tessarin.dll"
            ${GetFileAttributes} "$R7\Tessarin.dll" "READONLY" $R9
            ${If} $R9 == 1
                ${IfNot} ${Silent}
                    MessageBox MB_OK|MB_ICONSTOP "$R7\Tessarin.dll is marked read-only, so it \
                        cannot be replaced or removed.$\r$\n$\r$\nRight-click the file, choose \
                        Properties, clear $\"Read-only$\", then run this program again. Nothing \
                        was changed."
                ${EndIf}
                Push "error: $R7\Tessarin.dll is read-only; clear its read-only attribute and run again"
                Push ${EXIT_READ_ONLY}
                Call ${prefix}Fail
            ${EndIf}
        ${EndIf}
        ${DoWhile} ${FileExists} "$R7\Tessarin.dll"
            ClearErrors
            FileOpen $R9 "$R7\Tessarin.dll" a
            ${IfNot} ${Errors}
                FileClose $R9
                ${Break}
            ${EndIf}
            ${If} ${Silent}
                Push "error: $R7\Tessarin.dll is in use; close the messenger and run again"
                Push ${EXIT_IN_USE}
                Call ${prefix}Fail
            ${EndIf}
            ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is in use by \
                the messenger.$\r$\n$\r$\nClose the messenger (also from the notification area \
                next to the clock), then click Retry.$\r$\nCancel stops here and changes \
                nothing." IDCANCEL`
                Push "cancelled: $R7\Tessarin.dll is in use"
                Push ${EXIT_IN_USE}
                Call ${prefix}Fail
            ${EndIf}
        ${Loop}
        Pop $R9
        Pop $R7
    FunctionEnd

    ; Push DLL: 1 when Tessarin's class is registered to DLL or to no file at all, 0 when its
    ; InprocServer32 names another file (another installation's, left alone).
    Function ${prefix}RegisteredHere
        Exch $R9
        Push $R8
        Push $R7
        Push $R6
        ReadRegStr $R8 HKCR "CLSID\${CLASS_ID}\InprocServer32" ""
        ${If} $R8 == ""
        ${OrIf} $R8 == $R9
            StrCpy $R9 1
        ${Else}
            GetFullPathName /SHORT $R7 $R8
            GetFullPathName /SHORT $R6 $R9
            ${If} $R7 != ""
            ${AndIf} $R7 == $R6
                StrCpy $R9 1
            ${Else}
                StrCpy $R9 0
            ${EndIf}
        ${EndIf}
        Pop $R6
        Pop $R7
        Pop $R8
        Exch $R9
    FunctionEnd

    ; Push DLL: removes Tessarin's registration, through DLL when it can, else key by key from
    ; the identities it registers. Leaves a registration that names another file alone.
    Function ${prefix}Unregister
        Exch $R5
        Push $R4
        Push $R5
        Call ${prefix}RegisteredHere
        Pop $R4
        ${If} $R4 == 0
            ReadRegStr $R4 HKCR "CLSID\${CLASS_ID}\InprocServer32" ""
            Push "the registration names $R4, another installation: left as it is"
            Call ${prefix}Log
        ${Else}
            ClearErrors
            ${If} ${FileExists} "$R5"
                UnRegDLL "$R5"
            ${Else}
                SetErrors
            ${EndIf}
            ${If} ${Errors}
                !insertmacro RemoveIdentities
                Push "$R5 could not unregister itself: its registry keys were removed one by one"
            ${Else}
                Push "unregistered $R5"
            ${EndIf}
            Call ${prefix}Log
        ${EndIf}
        Pop $R4
        Pop $R5
    FunctionEnd

    ; Push FOLDER: removes what setup put into FOLDER besides the examples: Tessarin.dll, the
    ; uninstaller, the licence, the tool, the guide and the templates, and each of their
    ; folders that is then empty. The user's scripts and the examples stay.
    Function ${prefix}RemoveInstalledFiles
        Exch $R9
        !insertmacro InstalledFiles Delete "$R9"
        !insertmacro TemplateFiles Delete "$R9\${OWN_FOLDER}\templates"
        RMDir "$R9\${OWN_FOLDER}\templates"
        RMDir "$R9\${OWN_FOLDER}"
        Pop $R9
    FunctionEnd

    ; Push FOLDER, the installation the registry records: the highest folder setup made for it
    ; (empty: none). An older setup recorded only CreatedDir=1 when it made FOLDER itself.
    Function ${prefix}ReadCreatedFrom
        Exch $R9
        Push $R8
        ReadRegStr $R8 HKLM "${OWN_KEY}" "CreatedFrom"
        ${If} $R8 == ""
            ReadRegStr $R8 HKLM "${OWN_KEY}" "CreatedDir"
            ${If} $R8 == 1
                StrCpy $R8 $R9
            ${Else}
                StrCpy $R8 ""
            ${EndIf}
        ${EndIf}
        StrCpy $R9 $R8
        Pop $R8
        Exch $R9
    FunctionEnd

    ; Push FOLDER, push TOP: removes the empty script folders of FOLDER, then FOLDER and each
    ; parent up to TOP, the highest folder setup made (empty: none), while they are empty.
    Function ${prefix}RemoveMadeFolders
        Exch $R9       ; TOP
        Exch
        Exch $R8       ; FOLDER
        RMDir "$R8\vbscripts"
        RMDir "$R8\jscripts"
        RMDir "$R8\perlscripts"
        RMDir "$R8\python"
        ${DoWhile} $R9 != ""
            RMDir "$R8"
            ${If} ${FileExists} "$R8\*.*"
            ${OrIf} $R8 == $R9
                ${Break}
            ${EndIf}
            ${GetParent} "$R8" $R8
            ${If} $R8 == ""
                ${Break}
            ${EndIf}
        ${Loop}
        Pop $R8
        Pop $R9
    FunctionEnd
!macroend
