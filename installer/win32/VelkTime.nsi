; The Windows installer: per user, without administrator rights, into
; %LOCALAPPDATA%\Programs\VelkTime. Built by the project's build with
;   makensis -DIDENTITY=.../Identity.nsh -DEXE=... -DUNINSTALLER=... -DICON=... -DOUTFILE=... VelkTime.nsi
; where Identity.nsh (names and version) is generated from Identity.nsh.in
; and the uninstaller is made first, from Uninstall.nsi.
; Silent: /S. Start at sign-in is on for a first install; an upgrade keeps
; the choice the last install made (kept in the uninstall entry, so an
; uninstall forgets it); /NOAUTOSTART and /AUTOSTART override either.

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
; installer once it is written (the uninstaller comes signed).
!ifdef SIGN
    !finalize '${SIGN}' = 0
!endif
!include "${__FILEDIR__}\Common.nsh"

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
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

Var CreatedDir

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\VelkTime.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_LANGUAGE "English"

!insertmacro CLOSE_RUNNING ""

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
    File "/oname=Uninstall.exe" "${UNINSTALLER}"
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


; The copy that was running has been started again already.
Function FinishShow
    ${If} $WasRunning = 1
        ${NSD_Uncheck} $mui.FinishPage.Run
        ShowWindow $mui.FinishPage.Run ${SW_HIDE}
        ${NSD_SetText} $mui.FinishPage.Text "${PRODUCT} has been installed on your computer and started again.$\r$\n$\r$\nClick Finish to close Setup."
    ${EndIf}
FunctionEnd

