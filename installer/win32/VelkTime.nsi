; The Windows installer: per user, without administrator rights, into
; %LOCALAPPDATA%\Programs\VelkTime. Built by the project's build with
;   makensis -DIDENTITY=.../Identity.nsh -DEXE=... -DICON=... -DOUTFILE=... VelkTime.nsi
; where Identity.nsh (names and version) is generated from Identity.nsh.in.
; Silent: /S. Start at sign-in is on for a first install; an upgrade keeps
; the choice the last install made (kept in the uninstall entry, so an
; uninstall forgets it); /NOAUTOSTART and /AUTOSTART override either. The
; uninstaller keeps the settings unless asked (a checkbox; /REMOVESETTINGS
; when silent).

Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user
; A file that cannot be written ends the install: there is nothing to skip.
AllowSkipFiles off

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include WinMessages.nsh

!include "${IDENTITY}"

; Signed builds: the command (MakeInstaller.cmake's) that signs the
; uninstaller before it is packed, and the installer once it is written.
!ifdef SIGN
    !uninstfinalize '${SIGN}' = 0
    !finalize '${SIGN}' = 0
!endif
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SYNCHRONIZE 0x00100000
; The components page's "Space required" line.
!define IDC_SPACEREQUIRED 1023

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) ${PUBLISHER}"
VIAddVersionKey /LANG=1033 "OriginalFilename" "VelkTime-${VERSION}-setup.exe"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

Var WasRunning
Var CreatedDir

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\VelkTime.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
; Uninstalling frees space rather than taking any: no "Space required" line.
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ComponentsShow
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Closes every running copy as a user would close its window (the Close of
; its taskbar entry), then waits until each has ended: the program saves
; nothing at exit, so nothing is lost. A copy that does not end (a reminder
; box waiting for its OK, say) is left to the user: Retry, or Cancel.
!macro CLOSE_RUNNING un
Function ${un}CloseRunning
    StrCpy $WasRunning 0
  again:
    StrCpy $R1 0
  wait:
    System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${APP_MUTEX}") p.R0'
    ${If} $R0 P= 0
        Return
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p R0)'
    StrCpy $WasRunning 1
    ${If} $R1 = 0
        DetailPrint "Closing the running ${PRODUCT}"
        FindWindow $R2 "${APP_CLASS}" ""
        ${DoWhile} $R2 <> 0
            System::Call 'user32::PostMessageW(p R2, i ${WM_CLOSE}, p 0, p 0)'
            FindWindow $R2 "${APP_CLASS}" "" "" $R2
        ${Loop}
    ${EndIf}
    Sleep 100
    IntOp $R1 $R1 + 1
    ${If} $R1 < 150
        Goto wait
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is still running: it closes once its reminder is answered.$\r$\n$\r$\nPress OK on the ${PRODUCT} reminder, then choose Retry." /SD IDCANCEL IDRETRY again
    ; It still runs: nothing to start again when this install fails.
    StrCpy $WasRunning 0
    Abort "${PRODUCT} is still running."
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING ""
!insertmacro CLOSE_RUNNING "un."

Section "${PRODUCT}" SecProgram
    SectionIn RO
    SetShellVarContext current
    Call CloseRunning
    ; Nothing is registered before the program and its uninstaller are in
    ; place: a folder that cannot be written (read-only, a full disk) ends
    ; the install here with an error, and .onInstFailed undoes the rest.
    StrCpy $CreatedDir 0
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
        StrCpy $CreatedDir 1
    ${EndIf}
    ClearErrors
    SetOutPath "$INSTDIR"
    File "/oname=VelkTime.exe" "${EXE}"
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} could not be written to $INSTDIR.$\r$\n$\r$\nChoose a folder you may write to." /SD IDOK
        Abort "${PRODUCT} could not be written to $INSTDIR."
    ${EndIf}
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "The uninstaller could not be written to $INSTDIR." /SD IDOK
        Abort "The uninstaller could not be written to $INSTDIR."
    ${EndIf}
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\VelkTime.exe" "" "$INSTDIR\VelkTime.exe" 0

    WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\VelkTime.exe"
    WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

Section "Start ${PRODUCT} when I sign in" SecAutostart
    WriteRegStr HKCU "${RUN_KEY}" "${PRODUCT}" '"$INSTDIR\VelkTime.exe"'
SectionEnd

; After the choices: an install without start-at-sign-in takes away what an
; earlier one set, and a copy that was running runs again, now the new one.
Section "-Finish"
    ${If} ${SectionIsSelected} ${SecAutostart}
        WriteRegDWORD HKCU "${UNINST_KEY}" "StartAtSignIn" 1
    ${Else}
        DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
        WriteRegDWORD HKCU "${UNINST_KEY}" "StartAtSignIn" 0
    ${EndIf}
    ${If} $WasRunning = 1
        Exec '"$INSTDIR\VelkTime.exe"'
    ${EndIf}
SectionEnd

; Start at sign-in: what the command line says, else what the last install
; chose, else (a first install) on.
Function .onInit
    SetShellVarContext current
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/NOAUTOSTART" $1
    ${IfNot} ${Errors}
        !insertmacro UnselectSection ${SecAutostart}
        Return
    ${EndIf}
    ClearErrors
    ${GetOptions} $0 "/AUTOSTART" $1
    ${IfNot} ${Errors}
        Return
    ${EndIf}
    ClearErrors
    ReadRegDWORD $1 HKCU "${UNINST_KEY}" "StartAtSignIn"
    ${If} ${Errors}
        ; An install from before the choice was kept: the Run value tells.
        ClearErrors
        ReadRegStr $1 HKCU "${UNINST_KEY}" "UninstallString"
        ${If} ${Errors}
            Return
        ${EndIf}
        ClearErrors
        ReadRegStr $1 HKCU "${RUN_KEY}" "${PRODUCT}"
        ${IfNot} ${Errors}
            StrCpy $1 1
        ${Else}
            StrCpy $1 0
        ${EndIf}
    ${EndIf}
    ${If} $1 = 0
        !insertmacro UnselectSection ${SecAutostart}
    ${EndIf}
FunctionEnd

; A failed install leaves what was there: a folder it made goes (when
; empty), and a copy it closed runs again.
Function .onInstFailed
    ${If} $CreatedDir = 1
        RMDir "$INSTDIR"
    ${EndIf}
    ${If} $WasRunning = 1
    ${AndIf} ${FileExists} "$INSTDIR\VelkTime.exe"
        Exec '"$INSTDIR\VelkTime.exe"'
    ${EndIf}
FunctionEnd

Function un.ComponentsShow
    FindWindow $0 "#32770" "" $HWNDPARENT
    GetDlgItem $0 $0 ${IDC_SPACEREQUIRED}
    ShowWindow $0 ${SW_HIDE}
FunctionEnd

; The copy that was running has been started again already.
Function FinishShow
    ${If} $WasRunning = 1
        ${NSD_Uncheck} $mui.FinishPage.Run
        ShowWindow $mui.FinishPage.Run ${SW_HIDE}
        ${NSD_SetText} $mui.FinishPage.Text "${PRODUCT} has been installed on your computer and started again.$\r$\n$\r$\nClick Finish to close Setup."
    ${EndIf}
FunctionEnd

Section "un.${PRODUCT}" SecUnProgram
    SectionIn RO
    SetShellVarContext current
    Call un.CloseRunning
    Delete "$INSTDIR\VelkTime.exe"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
    DeleteRegKey HKCU "${UNINST_KEY}"
SectionEnd

Section /o "un.Remove my settings (the intervals)" SecUnSettings
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "Software\${PUBLISHER}"
SectionEnd

Function un.onInit
    SetShellVarContext current
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/REMOVESETTINGS" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecUnSettings}
    ${EndIf}
FunctionEnd
