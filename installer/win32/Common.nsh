; What the installer and the uninstaller share: where the program is
; registered, and how a running copy is closed.
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SYNCHRONIZE 0x00100000

Var WasRunning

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
    ; It still runs: nothing to start again when this install fails. A
    ; silent run ends with status 2 (as NSIS ends an aborted one).
    StrCpy $WasRunning 0
    SetErrorLevel 2
    Abort "${PRODUCT} is still running."
FunctionEnd
!macroend
