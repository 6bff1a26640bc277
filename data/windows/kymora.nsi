; The Windows installer of Kymora: the program, its help and licence in one
; folder under Program Files, a Start-menu shortcut, an uninstaller and an
; entry in Apps & features.  Built by scripts/windows_release.sh, which
; defines VERSION, DISPLAY_VERSION, COMPANY, STAGE (the folder with the
; three files) and OUTFILE.  Reproducible: no file dates are stored.

Unicode true
SetCompressor /SOLID lzma
SetDateSave off
RequestExecutionLevel admin
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kymora"

Name "Kymora"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Kymora"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
Icon "${STAGE}\..\kymora.ico"
UninstallIcon "${STAGE}\..\kymora.ico"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey "ProductName" "Kymora"
VIAddVersionKey "ProductVersion" "${DISPLAY_VERSION}"
VIAddVersionKey "FileVersion" "${DISPLAY_VERSION}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "FileDescription" "Kymora installer"
VIAddVersionKey "LegalCopyright" "MIT License"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles
LicenseData "${STAGE}\LICENSE.txt"

Section "Kymora"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${STAGE}\Kymora.exe"
    File "${STAGE}\kymora-help.html"
    File "${STAGE}\LICENSE.txt"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateDirectory "$SMPROGRAMS\Kymora"
    CreateShortcut "$SMPROGRAMS\Kymora\Kymora.lnk" "$INSTDIR\Kymora.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kymora"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${DISPLAY_VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Kymora.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Kymora\Kymora.lnk"
    RMDir "$SMPROGRAMS\Kymora"
    Delete "$INSTDIR\Kymora.exe"
    Delete "$INSTDIR\kymora-help.html"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
