; The Windows installer of Kymora: for the current user, without asking for
; administrator rights, into the user's own programs folder
; (%LOCALAPPDATA%\Programs\Kymora): the program (64-bit on 64-bit Windows,
; else 32-bit), its help and licence, a Start-menu shortcut, an uninstaller
; and an entry in Apps & features.  A running Kymora is closed, or the
; player asked, before a file is replaced or removed; the entry goes only
; when every file has.  Built by scripts/windows_release.sh, which defines
; VERSION, DISPLAY_VERSION, COMPANY, COPYRIGHT, URL, STAGE (the folder with
; the files, Kymora.exe 32-bit and Kymora64.exe 64-bit) and OUTFILE.
; Reproducible: no file dates are stored.  /S installs and uninstalls
; silently.

Unicode true
SetCompressor /SOLID lzma
SetDateSave off
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include x64.nsh
!include Sections.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kymora"

Name "Kymora"
BrandingText "Kymora ${DISPLAY_VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kymora"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey "ProductName" "Kymora"
VIAddVersionKey "ProductVersion" "${DISPLAY_VERSION}"
VIAddVersionKey "FileVersion" "${DISPLAY_VERSION}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "FileDescription" "Kymora Setup"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"

!define MUI_ICON "${STAGE}\..\kymora.ico"
!define MUI_UNICON "${STAGE}\..\kymora.ico"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "Setup will install Kymora ${DISPLAY_VERSION} for you alone, in your own programs folder, without asking for administrator rights.$\r$\n$\r$\nIf Kymora is running, Setup closes it first.$\r$\n$\r$\nClick Next to continue."
!define MUI_FINISHPAGE_RUN "$INSTDIR\Kymora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run Kymora"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A running Kymora (its window's class) is closed: the player is asked
; first, or, installing silently, it is closed at once.  The game asks
; nothing when closed; it is waited for up to ten seconds.
!macro CloseKymora un
Function ${un}CloseKymora
    FindWindow $0 "KymoraMainform"
    ${If} $0 == 0
        Return
    ${EndIf}
    ${IfNot} ${Silent}
        MessageBox MB_OKCANCEL|MB_ICONINFORMATION "Kymora is running. Choose OK to close it and go on." IDOK close
        Abort
    ${EndIf}
    close:
    StrCpy $1 0
    ${Do}
        SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=2000
        Sleep 100
        FindWindow $0 "KymoraMainform"
        IntOp $1 $1 + 1
        ${IfThen} $1 >= 100 ${|} ${ExitDo} ${|}
    ${LoopWhile} $0 <> 0
    Sleep 300  ; the process ends after its window
FunctionEnd
!macroend
!insertmacro CloseKymora ""
!insertmacro CloseKymora "un."

Section "Kymora"
    SetShellVarContext current
    Call CloseKymora
    SetOutPath "$INSTDIR"
    File "${STAGE}\kymora-help.html"
    File "${STAGE}\LICENSE.txt"
SectionEnd

; One of the two programs, as .onInit chose: the space the folder page
; shows is that of the one installed.
Section "-64-bit program" Program64
    File "/oname=Kymora.exe" "${STAGE}\Kymora64.exe"
SectionEnd
Section "-32-bit program" Program32
    File "${STAGE}\Kymora.exe"
SectionEnd

Function .onInit
    ${If} ${RunningX64}
        !insertmacro UnselectSection ${Program32}
    ${Else}
        !insertmacro UnselectSection ${Program64}
    ${EndIf}
FunctionEnd

Section "-Entry"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Kymora.lnk" "$INSTDIR\Kymora.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kymora"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${DISPLAY_VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Kymora.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${URL}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "URLUpdateInfo" "${URL}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "HelpLink" "${URL}"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ; The folder as installed, the uninstaller included, in KB.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Call un.CloseKymora
    Delete "$SMPROGRAMS\Kymora.lnk"
    Delete "$INSTDIR\Kymora.exe"
    Delete "$INSTDIR\kymora-help.html"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$LOCALAPPDATA\Programs"  ; where it was made for Kymora alone, and is left empty
    ; The entry stays while anything is left, so that the uninstaller can
    ; still be found to remove it.
    ${If} ${FileExists} "$INSTDIR\*.*"
        SetErrorLevel 2
        IfSilent +2
        MessageBox MB_OK|MB_ICONEXCLAMATION "Kymora could not be removed from $INSTDIR completely. Close it and uninstall again."
        Abort
    ${EndIf}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
