; The uninstaller, Uninstall.exe in the install folder. NSIS's own
; uninstaller, run from that folder, copies itself away and ends with 0 at
; once, whatever the copy then does; so Uninstall.exe is a small program of
; its own that holds the uninstaller. Silent, it first closes a running
; VelkTime and ends with status 2 when one does not close (a reminder
; waiting for its OK), having changed nothing; then, or at once when a user
; clicks through, it writes the uninstaller to a temporary folder and starts
; it on the install folder, which it may then empty, Uninstall.exe too.
; Built before the installer, which carries it:
;   makensis -DIDENTITY=.../Identity.nsh -DICON=... -DOUTFILE=.../Uninstall.exe Uninstall.nsi
; Silent: /S; /REMOVESETTINGS takes the intervals too (else a checkbox).

Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user
SilentInstall silent

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include WinMessages.nsh

!include "${IDENTITY}"

; Signed builds: the uninstaller before it is packed, and this program.
!ifdef SIGN
    !uninstfinalize '${SIGN}' = 0
    !finalize '${SIGN}' = 0
!endif

!include "${__FILEDIR__}\Common.nsh"
; The components page's "Space required" line.
!define IDC_SPACEREQUIRED 1023

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
!define MUI_ICON "${ICON}"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Uninstall"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) ${PUBLISHER}"
VIAddVersionKey /LANG=1033 "OriginalFilename" "Uninstall.exe"

!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_UNPAGE_CONFIRM
; Uninstalling frees space rather than taking any: no "Space required" line.
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ComponentsShow
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

!insertmacro CLOSE_RUNNING ""
!insertmacro CLOSE_RUNNING "un."

Section
SectionEnd

Function .onInit
    SetShellVarContext current
    ${GetParameters} $0
    ; Silent: a copy that does not close ends this here, with status 2.
    ${If} ${Silent}
        Call CloseRunning
    ${EndIf}
    GetTempFileName $1
    Delete "$1"
    ClearErrors
    CreateDirectory "$1"
    WriteUninstaller "$1\Un.exe"
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "The uninstaller could not be written to $1." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    ; _?= runs it where it is, on this folder.
    Exec '"$1\Un.exe" $0 _?=$EXEDIR'
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "The uninstaller could not be started." /SD IDOK
        SetErrorLevel 2
    ${Else}
        SetErrorLevel 0
    ${EndIf}
    Quit
FunctionEnd

Function un.ComponentsShow
    FindWindow $0 "#32770" "" $HWNDPARENT
    GetDlgItem $0 $0 ${IDC_SPACEREQUIRED}
    ShowWindow $0 ${SW_HIDE}
FunctionEnd

Section "un.${PRODUCT}" SecUnProgram
    SectionIn RO
    SetShellVarContext current
    Call un.CloseRunning
    Delete "$INSTDIR\VelkTime.exe"
    ; Uninstall.exe, which started this copy, ends as soon as it has; a
    ; busy machine may take some seconds to let it go. One that still holds
    ; on goes, with its folder, at the next restart.
    StrCpy $R1 0
    ${DoWhile} ${FileExists} "$INSTDIR\Uninstall.exe"
        Delete "$INSTDIR\Uninstall.exe"
        IntOp $R1 $R1 + 1
        ${If} $R1 >= 300
            Delete /REBOOTOK "$INSTDIR\Uninstall.exe"
            ${Break}
        ${EndIf}
        Sleep 50
    ${Loop}
    RMDir /REBOOTOK "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
    DeleteRegKey HKCU "${UNINST_KEY}"
    ; This copy, in the temporary folder, goes at the next restart.
    Delete /REBOOTOK "$EXEPATH"
    RMDir /REBOOTOK "$EXEDIR"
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
